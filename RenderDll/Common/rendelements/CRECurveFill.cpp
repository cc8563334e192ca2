// Filling the render buffer from a curved patch: the rows and columns the
// view's distance allows, written in strips sized to the room left in the
// batch, the batch drawn and started again only when not even two rows fit.
#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
// The most one batch takes from curves, unless the buffer holds less.
constexpr int kStripVerts = 1000;
constexpr int kStripIndices = 6000;

// A curve vertex is never on an edge of another effector: its mark is 0.
template <int Layout>
void CopyRow(const SCurveVert* row, const int* cols, int width, int at, SRenderBuffer& rb)
{
  for (int i = 0; i < width; i++)
    RBWriteVertex<Layout>(row[cols[i]], at + i, rb);
}

using TfnCopyRow = void (*)(const SCurveVert*, const int*, int, int, SRenderBuffer&);
constexpr TfnCopyRow kCopyRow[8] = {CopyRow<0>, CopyRow<1>, CopyRow<2>, CopyRow<3>,
                                    CopyRow<4>, CopyRow<5>, CopyRow<6>, CopyRow<7>};

// What a batch may hold: the strip budget, within the buffer's own room
// (whose overflow test keeps its last vertex and index free).
int VertBudget(const SRenderBuffer& rb)
{
  return rb.mnMaxVerts - 1 < kStripVerts ? rb.mnMaxVerts - 1 : kStripVerts;
}

int IndexBudget(const SRenderBuffer& rb)
{
  return 3 * rb.mnMaxTris - 1 < kStripIndices ? 3 * rb.mnMaxTris - 1 : kStripIndices;
}
}  // namespace

float CRECurve::mfAllowedError() const
{
  SVec3 centre = mDetailCentre;
  if (const SRenderObject* object = gRenderer->mpCurObject)
  {
    SVec3 world{object->mOrigin[0], object->mOrigin[1], object->mOrigin[2]};
    for (int a = 0; a < 3; a++)
      world += SVec3{object->mAxes[a][0], object->mAxes[a][1], object->mAxes[a][2]} * mDetailCentre[a];
    centre = world;
  }
  const SViewState& view = gRenderer->mView;
  float d = std::fabs(Dot(centre - view.mEye, view.mForward)) - mfDetailRadius;
  d = d < 1 ? 1 : d;
  return CV_r_CurveLodBias.mfValue / d;
}

int CRECurve::mfUsedLines(const float* errors, int count, float allowed, int* out)
{
  int n = 0;
  out[n++] = 0;
  for (int i = 1; i < count - 1; i++)
    if (!(errors[i] > allowed))
      out[n++] = i;
  out[n++] = count - 1;
  return n;
}

void CRECurve::mfWriteStrip(const int* rows, int count, const int* cols, int width)
{
  SRenderBuffer& rb = *gRenderer->mpRB;
  CEffector& ef = *rb.mpEffector;
  const int base = rb.mnVerts;
  const TfnCopyRow copy = kCopyRow[RBVertexLayout(ef)];
  for (int r = 0; r < count; r++)
    copy(&mpVerts[size_t(rows[r]) * size_t(mnWidth)], cols, width, base + r * width, rb);
  // The first element of a batch picks the frames of its animated slots.
  if (!base)
    ef.mfAdvanceFrames(gRenderer->mfFrameTime);
  uint32_t* out = rb.mpIndices + rb.mnIndices;
  for (int r = 0; r < count - 1; r++)
    for (int c = 0; c < width - 1; c++)
    {
      const uint32_t idx1 = uint32_t(base + r * width + c + 1), idx2 = idx1 - 1, idx3 = idx2 + uint32_t(width),
                     idx4 = idx3 + 1;
      const uint32_t quad[6] = {idx2, idx3, idx1, idx1, idx3, idx4};
      for (uint32_t i : quad)
        *out++ = i;
    }
  const int indices = 6 * (count - 1) * (width - 1);
  rb.mnIndices += indices;
  rb.mnVerts += count * width;
  gCurveStats.mnVerts += count * width;
  gRenderer->mRBStats.mnCurveVerts += count * width;
  gCurveStats.mnIndices += indices;
}

// The patch's lights join every batch a strip goes into, so a batch started
// again still draws them.
void CRECurve::mfFillRB()
{
  gCurveStats.mnFills++;
  SRenderBuffer& rb = *gRenderer->mpRB;
  const uint64_t lights = mnLitFrame == gRenderer->mPipe.mnRenderFrame ? mnLitMask : 0;
  const float allowed = mfAllowedError();
  int cols[kTessMaxSide], rows[kTessMaxSide];
  const int w = mfUsedLines(mpColErrors, mnWidth, allowed, cols);
  const int h = mfUsedLines(mpRowErrors, mnHeight, allowed, rows);
  int used = 0;
  while (used < h - 1)
  {
    int vrows = (VertBudget(rb) - rb.mnVerts) / w, irows = (IndexBudget(rb) - rb.mnIndices) / (6 * w);
    if (vrows < 2 || irows < 1)
    {
      // A batch too small for two rows even when empty never takes them.
      if (!rb.mnVerts && !rb.mnIndices)
      {
        HostLog(eLogWarning, "Curve patch of %d columns does not fit the render buffer\n", w);
        return;
      }
      gRenderer->mfRB_End();
      gRenderer->mfRB_Start(rb.mpEffector, rb.mpFog);
      continue;
    }
    rb.mnLightMask |= lights;
    // A strip of n rows has n - 1 rows of quads.
    int count = vrows < irows + 1 ? vrows : irows + 1;
    count = count < h - used ? count : h - used;
    mfWriteStrip(&rows[used], count, cols, w);
    used += count - 1;
  }
}
