#include "host/viewer/ViewerSession.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "host/viewer/ViewerDemo.h"
#include "host/viewer/ViewerTiming.h"
#include "tools/common/PngFile.h"

namespace
{
// Frames advance by a fixed step, so the same frame number always shows the
// same picture whatever the machine's speed.
constexpr float kFrameStep = 1.0f / 30.0f;

bool WriteFrame(CRender3D* renderer, const std::string& path)
{
  std::vector<uint8_t> rgba((size_t)renderer->mnWidth * renderer->mnHeight * 4);
  renderer->mfReadPixels(rgba.data());
  std::string error;
  if (!PngWriteFile(path, rgba.data(), renderer->mnWidth, renderer->mnHeight, 4, error))
  {
    fprintf(stderr, "tavroview: cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  printf("wrote %s (%dx%d)\n", path.c_str(), renderer->mnWidth, renderer->mnHeight);
  return true;
}

// Draws every frame; false when the last one could not be written.
bool DrawFrames(CHost& host, CRender3D* renderer, const SViewerOptions& options)
{
  CViewerDemo demo;
  demo.mfInit(host, renderer);
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  bool written = true;
  CViewerTiming timing;
  for (int frame = 0; frame < options.mnFrames; frame++)
  {
    timing.mfBegin();
    renderer->mfLock(frame, 0.0f, (float)frame * kFrameStep);
    demo.mfDraw((float)frame * kFrameStep);
    const bool last = frame == options.mnFrames - 1;
    if (last && !options.mOut.empty())
      written = WriteFrame(renderer, options.mOut);
    renderer->mfUnLock();
    if (!last || options.mOut.empty())
      timing.mfEnd();
  }
  if (options.mbTimeDemo)
    timing.mfReport(renderer->mRBStats, renderer->mnWidth, renderer->mnHeight);
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  printf("%d frames in %.3f s: %.1f frames per second\n", options.mnFrames, seconds,
         seconds > 0 ? options.mnFrames / seconds : 0.0);
  return written;
}
}  // namespace

void ViewerPrepareHost(CHost& host, const SViewerOptions& options)
{
  if (!options.mDataDir.empty())
    host.mEffectorsPath = host.mTexturesPath = host.mSystemPath = host.mModelsPath = host.mMapsPath =
        options.mDataDir;
  snprintf(host.mszDeviceName, sizeof host.mszDeviceName, "%s.%s", options.mRenderer.c_str(),
           options.mDevice.c_str());
  host.mConsole.mfSet("vid_fullscreen", "0");
  host.mConsole.mfSet("vid_width", std::to_string(options.mnWidth).c_str());
  host.mConsole.mfSet("vid_height", std::to_string(options.mnHeight).c_str());
}

int ViewerRun(CHost& host, CRender3D* renderer, const SViewerOptions& options)
{
  try
  {
    // Before the open: effectors and the render buffer draw random numbers too.
    if (options.mbSeed)
      renderer->mfSetRandomSeed(options.mnSeed);
    if (!renderer->mfOpen("Tavro viewer"))
    {
      fprintf(stderr, "tavroview: the renderer did not open on %s\n", host.mszDeviceName);
      return 1;
    }
    printf("opened %s at %dx%d\n", renderer->mfGetDeviceName(), renderer->mnWidth, renderer->mnHeight);
    bool written = DrawFrames(host, renderer, options);
    renderer->mfClose(0);
    return written ? 0 : 1;
  }
  catch (const CHostError& error)
  {
    fprintf(stderr, "tavroview: %s\n", error.what());
    return 1;
  }
}
