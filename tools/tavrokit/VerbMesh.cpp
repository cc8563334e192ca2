// tavrokit mesh: mesh models from what modellers export.
//   mesh import IN OUT.tmm [--lod N] [--skins DIR]
//                                      the model, N coarser levels beside it, and
//                                      its skins' textures and effectors in DIR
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

// The caller picks stream and exit code together: stdout with 0 when help was asked for, stderr
// with 2 for a command line that fits no form.
int Usage(FILE* out, int code)
{
  fprintf(out,
          "usage: tavrokit mesh import IN OUT.tmm [--lod N] [--skins DIR]\n"
          "                                                   import a model (glTF, OBJ, ...) as a mesh pack,\n"
          "                                                   with N coarser levels OUT_1.tmm ... OUT_N.tmm;\n"
          "                                                   --skins writes the pictures its materials name\n"
          "                                                   into texture packs in DIR, and DIR/OUT_skins.tes\n"
          "       tavrokit mesh info FILE                     list every member and check the file\n"
          "       tavrokit mesh shape urn OUT.gltf            write a model drawn by code as glTF text\n"
          "Stored st are the skin coordinates times %d: a skin's effector scales them by 1/%d.\n",
          meshtool::kStScale, meshtool::kStScale);
  return code;
}

// ImportMeshFile hands back text through report on success and through error on failure. The
// report is printed with fputs, so a percent sign in it is not taken as a format.
int Import(const char* in, const char* out, int lods, const char* skinsDir)
{
  std::string report, error;
  if (!meshtool::ImportMeshFile(in, out, lods, report, error, skinsDir))
    return ToolFail(kVerb, error);
  fputs(report.c_str(), stdout);
  return 0;
}

// "import IN OUT [--lod N] [--skins DIR]", options in any order.
int ImportCommand(int argc, char** argv)
{
  // Without options there are no coarser levels and the skins folder stays an empty string. An
  // empty DIR on the command line is refused with the usage text.
  long lods = 0;
  const char* skinsDir = "";
  // Options start after "import", IN and OUT and come in pairs of name and value, hence the step
  // of 2. When one is repeated, the last value wins.
  for (int i = 3; i < argc; i += 2)
  {
    if (i + 1 >= argc)
      return Usage(stderr, 2);
    if (strcmp(argv[i], "--lod") == 0)
    {
      char* end = nullptr;
      lods = strtol(argv[i + 1], &end, 10);
      // "3x" stops strtol at the x, so *end is not zero. An empty value leaves *end zero and needs
      // its own test. A number too big for long is clamped to the limit of long and fails the
      // range test, which also makes the later cast to int lossless.
      if (!*argv[i + 1] || *end || lods < 0 || lods > meshtool::kMaxLods)
        return ToolFail(kVerb, "--lod takes 0 to %d levels, not '%s'", meshtool::kMaxLods, argv[i + 1]);
    }
    else if (strcmp(argv[i], "--skins") == 0 && *argv[i + 1])
      skinsDir = argv[i + 1];
    else
      return Usage(stderr, 2);
  }
  return Import(argv[1], argv[2], int(lods), skinsDir);
}

struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbMesh(int argc, char** argv)
{
  // Must outlive the subcommand calls: ResCloseAll runs as this leaves scope, on each return path.
  SCloseAll closeAll;
  if (argc >= 1 && (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0))
    return Usage(stdout, 0);
  // Only import accepts more than three arguments, because ImportCommand parses the options
  // itself; the other forms need an exact count, and anything else falls through to the usage
  // text.
  if (argc >= 3 && strcmp(argv[0], "import") == 0)
    return ImportCommand(argc, argv);
  if (argc == 3 && strcmp(argv[0], "shape") == 0)
  {
    std::string error;
    return meshtool::WriteShapeGltf(argv[1], argv[2], error) ? 0 : ToolFail(kVerb, error);
  }
  if (argc == 2 && strcmp(argv[0], "info") == 0)
    return meshtool::MeshInfoCommand(argv[1], stdout);
  return Usage(stderr, 2);
}
