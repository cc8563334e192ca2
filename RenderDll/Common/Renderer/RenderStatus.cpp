// The render status report: the frame rate, one page of counters chosen by
// the host's "scr_printrenderstatus", the effector the host's trace hit and
// the leaf the eye is in, stacked upwards from the bottom of the screen.
#include "RenderDll/Common/Renderer/RenderStatus.h"

#include <cstdarg>
#include <cstdio>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "RenderDll/Common/rendelements/REPoly.h"
#include "RenderDll/Platform/Platform.h"

// Every line is formatted into the same buffer, so `print` has to use or copy the text before it
// returns.
void PrintStatusLines(const SStatusLine* lines, int count, const char* heading, TfnStatusLine print, void* context)
{
  char line[kStatusLineSize];
  for (int i = 0; i < count; i++)
  {
    snprintf(line, sizeof line, lines[i].mszFormat, lines[i].mnValue);
    print(context, line);
  }
  if (heading)
    print(context, heading);
}

namespace
{
constexpr int kReadingEvery = 10;
constexpr int kReportX = 4;
// Includes bit 2, which mfPrintText takes as upwards: it raises the cursor by the text's height
// before drawing and leaves it there, so the next call lands above.
constexpr int kPrintUpwards = 3;

// The pages by the variable's value; a missing page prints nothing.
TfnStatusPage StatusPage(int value)
{
  // Page 9 is missing here because mfPrintRenderStatus sends it to PrintTexturePage before asking.
  switch (value)
  {
  case 2:
    return FlatSurfStatusLines;
  case 3:
    return CurveStatusLines;
  case 4:
    return ModelStatusLines;
  case 5:
    return PolyListStatusLines;
  case 6:
    return PolyBlendStatusLines;
  case 7:
    return ParticleStatusLines;
  case 8:
    return TriSurfStatusLines;
  case 10:
    return TreeStatusLines;
  }
  return nullptr;
}

// Has the TfnStatusLine shape so pages can call it; `context` must be the CRender3D. X is set
// again for each line because mfPrintText leaves it at the end of the text it drew. With a screen
// 600 high and lines of 16, two single lines start at Y 584 and 568.
void PrintUp(void* context, const char* line)
{
  *gHost.mpTextX = kReportX;
  static_cast<CRender3D*>(context)->mfPrintText(line, kPrintUpwards, 1);
}

void PrintUpf(CRender3D& renderer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintUpf(CRender3D& renderer, const char* format, ...)
{
  char line[kStatusLineSize];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  PrintUp(&renderer, line);
}

// The texture statistics read top-down like the host's own call prints them,
// so they are stacked last line first.
void PrintTexturePage(CRender3D& renderer)
{
  // Holds copies of the first eight lines, since they can only be printed in reverse once all have
  // arrived; later ones are dropped.
  struct SLines
  {
    char mText[8][kStatusLineSize];
    int mnCount;
  } lines{};
  renderer.mfTextureStatusLines(
      [](void* context, const char* line) {
        SLines& l = *static_cast<SLines*>(context);
        if (l.mnCount < 8)
          snprintf(l.mText[l.mnCount++], kStatusLineSize, "%s", line);
      },
      &lines);
  for (int i = lines.mnCount - 1; i >= 0; i--)
    PrintUp(&renderer, lines.mText[i]);
}

// The index of the leaf holding the point, or -1 when there is no world, the model is not a level,
// or no leaf is found.
int LeafOfPoint(CModel* world, const float* point)
{
  if (!world || world->meKind != eMK_Level)
    return -1;
  CModelBsp& level = *static_cast<CModelBsp*>(world);
  const SLevelLeaf* leaf = level.mLeaves.Num() ? level.mfPointInLeaf(point) : nullptr;
  // Leaves lie in one array, so the pointer's distance from the first is the index: the third leaf
  // gives 2.
  return leaf ? int(leaf - &level.mLeaves[0]) : -1;
}
}  // namespace

// Every tenth call reads the processor's clock, so the rate is the mean of
// the last ten frames; nothing shows until two readings exist.
float CRender3D::mfStatusFrameTime()
{
  SStatusReport& s = mStatus;
  // A reading leaves 9 here; nine calls bring it to 0 and the tenth to -1, which triggers the next
  // reading.
  if (--s.mnCountdown < 0)
  {
    const uint64_t now = PlatCycles();
    // The first reading has nothing to subtract from and only stores its ticks. Later, ten frames
    // spanning 0.2 seconds give 0.02, shown as 50 fps.
    if (s.mnTicks)
      s.mfFrameTime = float(double(now - s.mnTicks) * gHost.mdSecondsPerCycle / kReadingEvery);
    s.mnTicks = now;
    s.mnCountdown = kReadingEvery - 1;
  }
  return s.mfFrameTime;
}

void CRender3D::mfPrintGeneralStatus()
{
  const SRenderStats& s = mRBStats;
  const SStatusLine lines[] = {{"Render Elements: %i\n", s.mnElements},
                               {"Render Effectors: %i\n", s.mnEffectors},
                               {"Render vertexes: %i\n", s.mnVerts},
                               {"Render triangles: %i\n", s.mnIndicesByPass / 3},
                               {"Render triangles by pass: %i\n", s.mnIndices / 3}};
  for (const SStatusLine& line : lines)
    PrintUpf(*this, line.mszFormat, line.mnValue);
  if (mfRBFastMemory())
  {
    PrintUpf(*this, "Num non finished fences: %i\n", s.mnFenceWaits);
    PrintUpf(*this, "Num fences: %i\n", s.mnFences);
  }
  // The mean number of writes per pixel: 1572864 counted on a 1024 by 768 screen prints 2.00. The
  // size checks keep the divisor above zero.
  if (CV_r_MeasureOverdraw.mnValue && mnWidth > 0 && mnHeight > 0)
    PrintUpf(*this, "Overdraw: %.2f\n", double(mPipe.mnOverdraw) / (double(mnWidth) * mnHeight));
  PrintUp(this, "\nGeneral status info:\n");
}

void CRender3D::mfPrintRenderStatus(SRenderView* view)
{
  SStatusReport& s = mStatus;
  // The lookup repeats on each call until the host knows the variable, then the pointer is kept.
  if (!s.mpVar)
    s.mpVar = HostVar("scr_printrenderstatus");
  if (!s.mpVar || !gHost.mpTextX || !gHost.mpTextY)
    return;
  // Runs before the early return so that every call reaching it counts towards the next reading;
  // the test below also keeps 1.0 / frameTime from dividing by zero.
  const float frameTime = mfStatusFrameTime();
  if (frameTime <= 0)
    return;
  // Printing changes the font and the host's cursor, so all three are saved here and put back at
  // the end.
  const int font = mnCurFont, x = *gHost.mpTextX, y = *gHost.mpTextY;
  mfSetFont(0);
  *gHost.mpTextY = mnHeight;
  PrintUpf(*this, "Game fps: %f\n", 1.0 / frameTime);
  const int page = s.mpVar->mnValue;
  // Values outside 2 to 10, such as 0, 1 or 11, fall through to the general page.
  if (page == 9)
    PrintTexturePage(*this);
  else if (page >= 2 && page <= 10)
  {
    if (TfnStatusPage lines = StatusPage(page))
      lines(PrintUp, this);
  }
  else
    mfPrintGeneralStatus();
  const SHitSurface* hit = gHost.mppHitSurface ? static_cast<const SHitSurface*>(*gHost.mppHitSurface) : nullptr;
  if (const CEffector* ef = hit ? static_cast<const CEffector*>(hit->mpEffector) : nullptr)
    PrintUpf(*this, "Hit Effector: %s,     Material: %s\n\n", ef->mName,
             ef->mpLightMaterial ? ef->mpLightMaterial->mName : "NULL");
  // Without a view from the caller, the renderer's current eye position is used.
  const float* eye = view ? view->mEye : &mView.mEye.x;
  PrintUpf(*this, "Leaf Occlude: %d\n", LeafOfPoint(mPipe.mpWorldModel, eye));
  mnCurFont = font;
  *gHost.mpTextX = x;
  *gHost.mpTextY = y;
}
