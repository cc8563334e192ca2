/*
 * Collects wall and processor time per frame and prints a summary. mfBegin stores the start
 * readings and mfEnd appends the differences to the list, so a begin without an end records
 * nothing and the next begin overwrites it. DrawFrames uses this to leave out frames it writes to
 * a file.
 */
#include "host/viewer/ViewerTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Platform/Platform.h"

namespace
{
double WallSeconds()
{
  // The clock's zero point is arbitrary, so only differences between two readings mean something.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void CViewerTiming::mfBegin()
{
  mdWallStart = WallSeconds();
  mdCpuStart = PlatProcessSeconds();
}

void CViewerTiming::mfEnd()
{
  mFrames.push_back({WallSeconds() - mdWallStart, PlatProcessSeconds() - mdCpuStart});
}

void CViewerTiming::mfReport(const SRenderStats& lastFrame, int width, int height) const
{
  if (mFrames.empty())
    return;
  printf("timedemo: %zu frames at %dx%d\n", mFrames.size(), width, height);
  printf("  first frame: wall %.2f ms, cpu %.2f ms\n", mFrames[0].mdWall * 1e3, mFrames[0].mdCpu * 1e3);
  if (mFrames.size() > 1)
  {
    // Starts from the second frame, as the sums do. Frames of 50, 10 and 20 ms give a mean of 15,
    // a minimum of 10 and a maximum of 20.
    double wall = 0, cpu = 0, least = mFrames[1].mdWall, most = mFrames[1].mdWall;
    for (size_t i = 1; i < mFrames.size(); i++)
    {
      wall += mFrames[i].mdWall;
      cpu += mFrames[i].mdCpu;
      least = std::min(least, mFrames[i].mdWall);
      most = std::max(most, mFrames[i].mdWall);
    }
    const double n = (double)(mFrames.size() - 1);
    printf("  wall per frame: %.3f ms (min %.3f, max %.3f), %.1f frames per second\n", wall / n * 1e3,
           least * 1e3, most * 1e3, wall > 0 ? n / wall : 0.0);
    printf("  cpu per frame: %.3f ms\n", cpu / n * 1e3);
  }
  printf("  last frame: %d batches, %d elements, %d vertices, %d triangles (%d by pass)\n", lastFrame.mnEffectors,
         lastFrame.mnElements, lastFrame.mnVerts, lastFrame.mnIndices / 3, lastFrame.mnIndicesByPass / 3);
}
