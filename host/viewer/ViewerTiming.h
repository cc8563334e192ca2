// Frame statistics of a timed run (tavroview --timedemo): wall-clock and
// processor time per frame, and what the renderer drew in the last frame.
#pragma once

#include <vector>

struct SRenderStats;

class CViewerTiming
{
public:
  // Marks the start of a frame.
  void mfBegin();
  // Marks its end.
  void mfEnd();
  // Prints the figures; the first frame (which loads and uploads) is shown
  // apart from the mean of the others.
  void mfReport(const SRenderStats& lastFrame, int width, int height) const;

private:
  struct SFrame
  {
    double mdWall;
    double mdCpu;
  };
  std::vector<SFrame> mFrames;
  double mdWallStart = 0;
  double mdCpuStart = 0;
};
