// tavrokit, the content tool: "tavrokit <verb> ...". Each verb lives in its
// own source file; this table is the only place that names them.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "host/Host.h"

// A verb gets the arguments after its own name and returns the exit code.
using TfnVerb = int (*)(int argc, char** argv);

int VerbPack(int argc, char** argv);
int VerbTtx(int argc, char** argv);
int VerbImage(int argc, char** argv);
int VerbLint(int argc, char** argv);
int VerbLevel(int argc, char** argv);
#ifdef TAVRO_KIT_FONT
int VerbFont(int argc, char** argv);
#endif
#ifdef TAVRO_KIT_MESH
int VerbMesh(int argc, char** argv);
int VerbMotion(int argc, char** argv);
int VerbAnim(int argc, char** argv);
#endif

namespace
{
struct SVerb
{
  const char* mszName;
  TfnVerb mfnRun;
  const char* mszSummary;
};

const SVerb kVerbs[] = {
    {"pack", VerbPack, "create, list, extract and add to resource packs"},
    {"ttx", VerbTtx, "texture packs from PNG, TGA and JPEG images, with optional DXT members"},
    {"image", VerbImage, "a picture drawn by code (checker, rings, flare, ...) as PNG"},
    {"lint", VerbLint, "compile every effector script under a folder and print every message"},
    {"level", VerbLevel, "compile a scene description into a level (.tlv); list or check a level"},
#ifdef TAVRO_KIT_FONT
    {"font", VerbFont, "a bitmap font and its offset file from an outline font"},
#endif
#ifdef TAVRO_KIT_MESH
    {"mesh", VerbMesh, "import a model as a mesh pack (.tmm) with levels of detail; list or check one"},
    {"motion", VerbMotion, "import a skinned model as a motion pack (.tmd); list or check one"},
    {"anim", VerbAnim, "a skinned model's animations as a script (.tms) and compiled (.tma); check one"},
#endif
};

int Usage(FILE* out, int code)
{
  fprintf(out, "usage: tavrokit <verb> [arguments]\n");
  for (const SVerb& verb : kVerbs)
    fprintf(out, "  %-10s %s\n", verb.mszName, verb.mszSummary);
  return code;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
    return Usage(stderr, 2);
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)
    return Usage(stdout, 0);
  const SVerb* chosen = nullptr;
  for (const SVerb& verb : kVerbs)
    if (strcmp(verb.mszName, argv[1]) == 0)
      chosen = &verb;
  if (!chosen)
  {
    fprintf(stderr, "tavrokit: unknown verb '%s'\n", argv[1]);
    return Usage(stderr, 2);
  }
  // The core reaches memory and the log through a host, as in the game.
  CHost host;
  host.mLog.mfSetPrintLevel(eLogWarning);
  gHost = host.mfMakeTable();
  try
  {
    return chosen->mfnRun(argc - 2, argv + 2);
  }
  catch (const CHostError& error)
  {
    fprintf(stderr, "tavrokit %s: %s\n", chosen->mszName, error.what());
    return 1;
  }
}
