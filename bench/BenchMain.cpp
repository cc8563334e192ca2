// Runs every benchmark with a host installed for the core, then prints one
// row per figure: our time, the anchor's time and their ratio, and below it a
// row for each peer library timed on the same input ("<Figure>/<peer>").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "RenderDll/Common/Package/HostServices.h"
#include "host/Host.h"

namespace
{
struct SFigure
{
  double mdOurs = -1;
  double mdAnchor = -1;
  std::map<std::string, double> mPeers;
  std::string mUnit;
};

class CTableReporter : public benchmark::ConsoleReporter
{
public:
  std::map<std::string, SFigure> mFigures;

  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      if (run.run_type != Run::RT_Iteration || run.error_occurred)
        continue;
      std::string name = run.benchmark_name();
      size_t slash = name.find('/');
      if (slash == std::string::npos)
        continue;
      std::string figure = name.substr(0, slash);
      std::string side = name.substr(slash + 1);
      std::string rest;
      size_t next = side.find('/');
      if (next != std::string::npos)
      {
        rest = side.substr(next);
        side = side.substr(0, next);
      }
      SFigure& entry = mFigures[figure + rest];
      double time = run.GetAdjustedRealTime();
      entry.mUnit = benchmark::GetTimeUnitString(run.time_unit);
      if (side == "ours")
        entry.mdOurs = time;
      else if (side == "anchor")
        entry.mdAnchor = time;
      else
        entry.mPeers[side] = time;
    }
  }
};
}  // namespace

int main(int argc, char** argv)
{
  // The core's process-wide tables free their blocks after main returns, so
  // the host outlives everything.
  CHost& host = *new CHost;
  host.mLog.mfSetPrintLevel(-1);
  // Figures measure the renderer, not the test host's fill of new blocks.
  host.mMemory.mnFillByte = -1;
  gHost = host.mfMakeTable();

  benchmark::Initialize(&argc, argv);
  CTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  printf("\n%-36s %14s %14s %8s\n", "figure", "ours", "anchor", "ratio");
  for (const auto& [name, figure] : reporter.mFigures)
  {
    if (figure.mdOurs < 0 || figure.mdAnchor <= 0)
      continue;
    printf("%-36s %11.1f %-2s %11.1f %-2s %8.2f\n", name.c_str(), figure.mdOurs, figure.mUnit.c_str(),
           figure.mdAnchor, figure.mUnit.c_str(), figure.mdOurs / figure.mdAnchor);
    for (const auto& [peer, time] : figure.mPeers)
      if (time > 0)
        printf("  %-34s %11.1f %-2s %11.1f %-2s %8.2f\n", ("vs " + peer).c_str(), figure.mdOurs,
               figure.mUnit.c_str(), time, figure.mUnit.c_str(), figure.mdOurs / time);
  }
  benchmark::Shutdown();
  return 0;
}
