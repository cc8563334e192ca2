// tavrokit anim: the animations of skinned models that modellers export.
//   anim import IN STEM [--fps N]   STEM.tms, STEM.tma and the model script STEM.txt
//   anim info FILE.tma              every action and bone, then the problems found
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/common/ToolFail.h"
#include "tools/motion/AnimTool.h"

namespace
{
constexpr const char* kVerb = "anim";
constexpr double kDefaultFps = 10.0;

int Usage(FILE* out, int code)
{
  fprintf(out,
          "usage: tavrokit anim import IN STEM [--fps N]  sample every animation of a skinned model (glTF, ...) N\n"
          "                                             times a second (default %g) into STEM.tms (text) and\n"
          "                                             STEM.tma (compiled), and write STEM.txt naming them: beside\n"
          "                                             STEM.tmd from \"motion import\" the model plays them\n"
          "       tavrokit anim info FILE.tma          list every action and bone and check the file\n",
          kDefaultFps);
  return code;
}

struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbAnim(int argc, char** argv)
{
  SCloseAll closeAll;
  if (argc >= 1 && (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0))
    return Usage(stdout, 0);
  if ((argc == 3 || (argc == 5 && strcmp(argv[3], "--fps") == 0)) && strcmp(argv[0], "import") == 0)
  {
    std::string report, error;
    const double fps = argc == 5 ? atof(argv[4]) : kDefaultFps;
    if (!motiontool::ImportAnimFile(argv[1], argv[2], fps, report, error))
      return ToolFail(kVerb, error);
    fputs(report.c_str(), stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[0], "info") == 0)
    return motiontool::AnimInfoCommand(argv[1], stdout);
  return Usage(stderr, 2);
}
