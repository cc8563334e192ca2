#include "host/viewer/ViewerSession.h"

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "host/viewer/ViewerDemo.h"
#include "host/viewer/ViewerInput.h"
#include "host/viewer/ViewerLevel.h"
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

// The file of shot `shot` (1-based): the name's first "%d" becomes the
// number. The name is never used as a format.
std::string ShotPath(const SViewerOptions& options, int shot)
{
  std::string path = options.mOut;
  const size_t at = path.find("%d");
  if (options.mnShots > 1 && at != std::string::npos)
    path.replace(at, 2, std::to_string(shot));
  return path;
}

// Which shot frame `frame` is (1-based), or 0 when it is not written.
int ShotOf(const SViewerOptions& options, int frame)
{
  if (options.mOut.empty() || options.mbFly)
    return 0;
  const int shots = options.mnShots < options.mnFrames ? options.mnShots : options.mnFrames;
  for (int shot = 1; shot <= shots; shot++)
    if (frame == (int)((long long)shot * options.mnFrames / shots) - 1)
      return shot;
  return 0;
}

std::unique_ptr<CViewerScene> MakeScene(const SViewerOptions& options)
{
  if (options.mLevel.empty())
    return std::make_unique<CViewerDemo>();
  return std::make_unique<CViewerLevel>(options.mLevel);
}

// A window's keys and mouse take the level's camera off its path; false
// once the person asked to stop.
bool TakeInput(CViewerScene& scene, SViewerOptions& options)
{
  const SViewerInput input = ViewerPollInput(kFrameStep);
  if (input.mnStatusPage >= 0)
    options.mnStatus = input.mnStatusPage;
  auto* level = dynamic_cast<CViewerLevel*>(&scene);
  if (level && input.mbMoved)
    level->mfFly(input.mfForward, input.mfSide, input.mfUp, input.mfYaw, input.mfPitch);
  return !(options.mbFly && input.mbQuit);
}

// The renderer's status report over the frame, on the page asked for.
void PrintStatus(CHost& host, CRender3D* renderer, int page)
{
  if (page < 0)
    return;
  host.mConsole.mfSet("scr_printrenderstatus", std::to_string(page).c_str());
  renderer->mfPrintRenderStatus(nullptr);
}

// Draws every frame; false when a frame could not be written.
bool DrawFrames(CHost& host, CRender3D* renderer, SViewerOptions options)
{
  std::unique_ptr<CViewerScene> scene = MakeScene(options);
  if (!scene->mfInit(host, renderer))
    return false;
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  bool written = true;
  CViewerTiming timing;
  int frame = 0;
  for (; options.mbFly || frame < options.mnFrames; frame++)
  {
    if (!TakeInput(*scene, options))
      break;
    timing.mfBegin();
    renderer->mfLock(frame, 0.0f, (float)frame * kFrameStep);
    scene->mfDraw((float)frame * kFrameStep);
    PrintStatus(host, renderer, options.mnStatus);
    const int shot = ShotOf(options, frame);
    if (shot)
      written = WriteFrame(renderer, ShotPath(options, shot)) && written;
    renderer->mfUnLock();
    if (!shot)
      timing.mfEnd();
  }
  if (options.mbTimeDemo)
    timing.mfReport(renderer->mRBStats, renderer->mnWidth, renderer->mnHeight);
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  printf("%d frames in %.3f s: %.1f frames per second\n", frame, seconds, seconds > 0 ? frame / seconds : 0.0);
  return written;
}
}  // namespace

void ViewerPrepareHost(CHost& host, const SViewerOptions& options)
{
  if (!options.mDataDir.empty())
    host.mEffectorsPath = host.mTexturesPath = host.mSystemPath = host.mModelsPath = host.mMapsPath =
        options.mDataDir;
  if (!options.mLevel.empty())
    host.mMapsPath = ViewerLevelFolder(options.mLevel);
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
