// tavroview: the program a person runs first. It loads a renderer plug-in by
// name through the host, as the game would, reports what the plug-in handed
// back, then opens it and draws the demo.
#include <cstdio>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "host/viewer/ViewerOptions.h"
#include "host/viewer/ViewerSession.h"

namespace
{
void ReportTable(const SPackageInterface& table, CRender3D* renderer)
{
  printf("renderer object      %p (kind %d)\n", (void*)renderer, renderer ? renderer->mfGetRendererKind() : 0);
  printf("model list           %p, %d models\n", table.mppModels ? (void*)*table.mppModels : nullptr,
         table.mpnModels ? *table.mpnModels : -1);
  printf("texture table        %p\n", (void*)table.mpTextures);
  printf("effector list        %p, %d effectors\n", table.mppEffectors ? (void*)*table.mppEffectors : nullptr,
         table.mpnEffectors ? *table.mpnEffectors : -1);
}

// What the renderer still holds of the host's memory, by allocation tag.
void ReportMemory(const CHostMemoryImpl& memory, const char* when)
{
  printf("host memory %-22s %zu blocks, %zu bytes live; %llu allocations\n", when, memory.mfLiveBlocks(),
         memory.mfLiveBytes(), (unsigned long long)memory.mnAllocs);
  for (const auto& [tag, total] : memory.mfLiveByTag())
    printf("  %-32s %6zu blocks %10zu bytes\n", tag.c_str(), total.mnBlocks, total.mnBytes);
}
}  // namespace

int main(int argc, char** argv)
{
  SViewerOptions options;
  if (!ViewerParseOptions(argc, argv, options))
    return 2;
  CHost host;
  host.mLog.mfSetPrintLevel(options.mnLogLevel);
  ViewerPrepareHost(host, options);
  std::string path = CHost::mfPluginPath(options.mRenderer);
  printf("loading %s\n", path.c_str());
  CRender3D* renderer = host.mfLoadPlugin(path);
  if (!renderer)
  {
    fprintf(stderr, "tavroview: no renderer from %s\n", path.c_str());
    return 1;
  }
  ReportTable(host.mTable, renderer);
  int result = options.mbInfoOnly ? 0 : ViewerRun(host, renderer, options);
  ReportMemory(host.mMemory, options.mbInfoOnly ? "after construction" : "after close");
  host.mfUnloadPlugin();
  ReportMemory(host.mMemory, "after destruction");
  return result;
}
