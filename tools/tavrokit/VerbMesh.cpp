// tavrokit mesh: mesh models from what modellers export.
//   mesh import IN OUT.tmm [--lod N]   the model, and N coarser levels beside it
//   mesh info FILE                     every member, then the problems found
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/common/ToolFail.h"
#include "tools/mesh/MeshTool.h"

namespace
{
constexpr const char* kVerb = "mesh";

int Usage(FILE* out, int code)
{
  fprintf(out,
          "usage: tavrokit mesh import IN OUT.tmm [--lod N]   import a model (glTF, OBJ, ...) as a mesh pack,\n"
          "                                                   with N coarser levels OUT_1.tmm ... OUT_N.tmm\n"
          "       tavrokit mesh info FILE                     list every member and check the file\n"
          "       tavrokit mesh shape urn OUT.gltf            write a model drawn by code as glTF text\n"
          "Stored st are the skin coordinates times %d: a skin's effector scales them by 1/%d.\n",
          meshtool::kStScale, meshtool::kStScale);
  return code;
}

int Import(const char* in, const char* out, int lods)
{
  std::string report, error;
  if (!meshtool::ImportMeshFile(in, out, lods, report, error))
    return ToolFail(kVerb, error);
  fputs(report.c_str(), stdout);
  return 0;
}

struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbMesh(int argc, char** argv)
{
  SCloseAll closeAll;
  if (argc >= 1 && (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0))
    return Usage(stdout, 0);
  if (argc == 3 && strcmp(argv[0], "import") == 0)
    return Import(argv[1], argv[2], 0);
  if (argc == 5 && strcmp(argv[0], "import") == 0 && strcmp(argv[3], "--lod") == 0)
  {
    char* end = nullptr;
    const long lods = strtol(argv[4], &end, 10);
    if (!*argv[4] || *end || lods < 0 || lods > meshtool::kMaxLods)
      return ToolFail(kVerb, "--lod takes 0 to %d levels, not '%s'", meshtool::kMaxLods, argv[4]);
    return Import(argv[1], argv[2], int(lods));
  }
  if (argc == 3 && strcmp(argv[0], "shape") == 0)
  {
    std::string error;
    return meshtool::WriteShapeGltf(argv[1], argv[2], error) ? 0 : ToolFail(kVerb, error);
  }
  if (argc == 2 && strcmp(argv[0], "info") == 0)
    return meshtool::MeshInfoCommand(argv[1], stdout);
  return Usage(stderr, 2);
}
