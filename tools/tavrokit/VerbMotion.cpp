// tavrokit motion: motion models from skinned models that modellers export.
//   motion import IN OUT.tmd      the skeleton and its skin as a motion pack
//   motion info FILE              every member and bone, then the problems found
//   motion shape figure OUT.gltf  a jointed figure drawn by code, as glTF text
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/common/ToolFail.h"
#include "tools/motion/MotionTool.h"

namespace
{
constexpr const char* kVerb = "motion";

int Usage(FILE* out, int code)
{
  fprintf(out,
          "usage: tavrokit motion import IN OUT.tmd       import a skinned model (glTF, ...) as a motion pack: each\n"
          "                                             vertex goes to its strongest bone, with a joint toward the\n"
          "                                             second; at most %d bones, %d vertices per bone\n"
          "       tavrokit motion info FILE             list every member and bone and check the file\n"
          "       tavrokit motion shape figure OUT.gltf write a jointed figure drawn by code as glTF text\n",
          motiontool::kMaxBones, motiontool::kMaxBoneVerts);
  return code;
}

struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbMotion(int argc, char** argv)
{
  SCloseAll closeAll;
  if (argc >= 1 && (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0))
    return Usage(stdout, 0);
  std::string report, error;
  if (argc == 3 && strcmp(argv[0], "import") == 0)
  {
    if (!motiontool::ImportMotionFile(argv[1], argv[2], report, error))
      return ToolFail(kVerb, error);
    fputs(report.c_str(), stdout);
    return 0;
  }
  if (argc == 3 && strcmp(argv[0], "shape") == 0)
    return motiontool::WriteFigureGltf(argv[1], argv[2], error) ? 0 : ToolFail(kVerb, error);
  if (argc == 2 && strcmp(argv[0], "info") == 0)
    return motiontool::MotionInfoCommand(argv[1], stdout);
  return Usage(stderr, 2);
}
