// tavroview: the program a person runs first. It loads a renderer plug-in by
// name through the host, as the game would, and reports what it handed back.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"

namespace
{
// The defaults hold for a run without arguments; ParseOptions overwrites just the fields whose
// flags are given, and a repeated flag keeps its last value.
struct SOptions
{
  std::string mRenderer = "Lumex";
  int mnLogLevel = 5;
};

// Each flag takes the argument after it. A flag that comes last, as in "tavroview --log", fails
// the i + 1 < argc test and drops to the usage branch like an unknown word.
bool ParseOptions(int argc, char** argv, SOptions& options)
{
  for (int i = 1; i < argc; i++)
  {
    if (!strcmp(argv[i], "--renderer") && i + 1 < argc)
      options.mRenderer = argv[++i];
    else if (!strcmp(argv[i], "--log") && i + 1 < argc)
      options.mnLogLevel = atoi(argv[++i]);
    else
    {
      fprintf(stderr, "usage: tavroview [--renderer Lumex] [--log level]\n");
      return false;
    }
  }
  return true;
}

// Absent table entries print as a null pointer, a count of -1 or a model number of -1, so a real
// count of 0 can be told from a missing one.
void ReportTable(const SPackageInterface& table, CRender3D* renderer)
{
  printf("renderer object      %p (kind %d)\n", (void*)renderer, renderer ? renderer->mfGetRendererKind() : 0);
  printf("model list           %p, %d models\n", table.mppModels ? (void*)*table.mppModels : nullptr,
         table.mpnModels ? *table.mpnModels : -1);
  printf("texture table        %p\n", (void*)table.mpTextures);
  printf("effector list        %p, %d effectors\n", table.mppEffectors ? (void*)*table.mppEffectors : nullptr,
         table.mpnEffectors ? *table.mpnEffectors : -1);
  printf("model number of 'x'  %d\n", table.mfnModelNumber ? table.mfnModelNumber("x") : -1);
}

void ReportMemory(const CHostMemoryImpl& memory)
{
  printf("host memory          %zu blocks, %zu bytes live; %llu allocations\n", memory.mfLiveBlocks(),
         memory.mfLiveBytes(), (unsigned long long)memory.mnAllocs);
}
}  // namespace

// Exit codes: 2 for bad arguments, 1 when no renderer comes back, 0 after both reports.
int main(int argc, char** argv)
{
  SOptions options;
  if (!ParseOptions(argc, argv, options))
    return 2;
  CHost host;
  host.mLog.mfSetPrintLevel(options.mnLogLevel);
  std::string path = CHost::mfPluginPath(options.mRenderer);
  printf("loading %s\n", path.c_str());
  CRender3D* renderer = host.mfLoadPlugin(path);
  if (!renderer)
  {
    fprintf(stderr, "tavroview: no renderer from %s\n", path.c_str());
    return 1;
  }
  // Both reports come before the unload, because the first one calls into the renderer and follows
  // the table's pointers.
  ReportTable(host.mTable, renderer);
  ReportMemory(host.mMemory);
  host.mfUnloadPlugin();
  return 0;
}
