// Drawing a spray: camera-facing quads written straight into the render
// buffer (flushed when full), and points and lines handed to the back-end.
// Particles move in the world's directions; the batch is drawn with its
// object's matrix, so positions and the view's axes are brought into the
// object's space here.
#include <cmath>

#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"
#include "RenderDll/Common/rendelements/REQuad.h"
#include "Shared/Interface/DebugLine.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// Segments handed to the back-end in one call.
constexpr int kLineChunk = 512;

// Where the batch draws: p in the spray's space is drawn at mInv (p + mShift).
struct SDrawSpace
{
  float mInv[3][3];
  SVec3 mShift;
  SVec3 mLeft, mUp;  // the view's axes in the object's space
  SVec3 mNormal;     // towards the eye, in the object's space
};

SVec3 Apply(const float m[3][3], const SVec3& v)
{
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

SDrawSpace DrawSpace(const CREParticleSpray& spray, const SRenderObject* object, const SViewState& view)
{
  SDrawSpace space{};
  SMatrix44 axes = SMatrix44::mfIdentity(), inverse;
  if (object)
    for (int c = 0; c < 3; c++)
      for (int r = 0; r < 3; r++)
        axes.mElem[c * 4 + r] = object->mAxes[c][r];
  // An object whose axes are not set inverts to the identity.
  MathMatInverse44(axes, inverse);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      space.mInv[r][c] = inverse.mElem[c * 4 + r];
  if (object && !(spray.mnFlags & kPartRelative))
    space.mShift = -SVec3{object->mOrigin[0], object->mOrigin[1], object->mOrigin[2]};
  space.mLeft = Apply(space.mInv, view.mLeft);
  space.mUp = Apply(space.mInv, view.mUp);
  space.mNormal = Apply(space.mInv, -view.mForward);
  return space;
}

SVec3 Drawn(const SDrawSpace& space, const SVec3& p)
{
  return Apply(space.mInv, p + space.mShift);
}

void ToBytes(const float* color, uint8_t* out)
{
  for (int c = 0; c < 4; c++)
    out[c] = ToByte(color[c] * 255.0f);
}

// One quad around c with half-axes l and u: corners top-left, top-right,
// bottom-right, bottom-left as the view sees them, facing the eye (lit
// layers read the normals).
void PutQuad(const SVec3& c, const SVec3& l, const SVec3& u, const SVec3& normal, const uint8_t* color)
{
  gRenderer->mfRB_CheckOverflow(4, 2);
  const SVec3 corners[4] = {c + l + u, c - l + u, c - l - u, c + l - u};
  REWriteQuad(*gRenderer->mpRB, corners, normal, color);
}

// Quads along a trail segment from its oldest kept position to the
// particle: one when the segment is empty, else one every SegmOffs sizes
// (SegmsMax at most).
int SegmentQuads(const SParticleInfo& info, float length, float size)
{
  if (!(length > 0.0f))
    return 1;
  const float spacing = info.mfSegmOffs * size;
  long long count = info.mnSegmsMax > 0 ? info.mnSegmsMax : 1;
  if (spacing > 0.0f)
  {
    const float quads = length / spacing;
    count = quads < float(kPartMaxSegmQuads) ? (long long)quads : kPartMaxSegmQuads;
    if (info.mnSegmsMax > 0 && count > info.mnSegmsMax)
      count = info.mnSegmsMax;
  }
  count = count < 1 ? 1 : count;
  return int(count < kPartMaxSegmQuads ? count : kPartMaxSegmQuads);
}

// The quads of one particle; the number written.
int ParticleQuads(const SParticle& p, const SParticleInfo& info, const SDrawSpace& space)
{
  uint8_t color[4];
  ToBytes(p.mColor, color);
  const float half = p.mfSize * 0.5f;
  const SVec3 l = space.mLeft * half, u = space.mUp * half;
  const SVec3 at = Drawn(space, p.mPos);
  if (info.mePrimitive == ePP_Polygons)
  {
    PutQuad(at, l, u, space.mNormal, color);
    return 1;
  }
  const SVec3& oldest = p.mpTrail[info.mnStackSize - 1];
  const int count = SegmentQuads(info, Length(p.mPos - oldest), p.mfSize);
  const SVec3 back = Drawn(space, oldest) - at;
  for (int i = 0; i < count; i++)
    PutQuad(at + back * (float(i) / float(count)), l, u, space.mNormal, color);
  return count;
}

// Points and lines collected for the back-end, one list per kind, handed
// over whenever a list is full and at the end.
class CLineOut
{
public:
  CLineOut(CEffector* ef, float pointSize) : mpEffector(ef), mfPointSize(pointSize) {}

  void mfAdd(const SParticle& p, int kind, const SDrawSpace& space)
  {
    SDebugSegment& s = mSegments[kind][mnCount[kind]++];
    ToBytes(p.mPrevColor, s.mStartColor);
    ToBytes(p.mColor, s.mEndColor);
    const SVec3 start = Drawn(space, p.mpTrail[0]), end = Drawn(space, p.mPos);
    for (int a = 0; a < 3; a++)
    {
      s.mStart[a] = start[a];
      s.mEnd[a] = end[a];
    }
    if (mnCount[kind] == kLineChunk)
      mfFlush(kind);
  }

  void mfFlush(int kind)
  {
    if (!mnCount[kind])
      return;
    SDebugLine line{mpEffector, kind, kind == eDebugPoints ? mfPointSize : 0.0f, mnCount[kind], mSegments[kind]};
    gRenderer->mfDrawLine(&line, kDebugLineSmooth);
    mnCount[kind] = 0;
  }

private:
  CEffector* mpEffector;
  float mfPointSize;
  int mnCount[2] = {0, 0};
  SDebugSegment mSegments[2][kLineChunk];
};

// Sequences of the batch's effector move on to the object's frame.
void AdvanceAnimations(CEffector* ef, SRenderObject* object)
{
  if (!ef)
    return;
  for (int i = 0; i < ef->mLayers.Num(); i++)
    for (SEfTexSlot& slot : ef->mLayers[i].mSlots)
      if (slot.mpFirstFrame && slot.mnFrames > 0)
        slot.mfSetFrame(object, 0);
}

bool IsQuadKind(int primitive)
{
  return primitive != ePP_Points && primitive != ePP_Lines;
}
}  // namespace

void CREParticleSpray::mfFillRB()
{
  if (!gRenderer || !gRenderer->mpRB)
    return;
  SParticleStats& stats = ParticleStatsForFrame();
  stats.mnRenderSprays++;
  SRenderObject* object = gRenderer->mpCurObject;
  CEffector* ef = gRenderer->mpRB->mpEffector;
  const SDrawSpace space = DrawSpace(*this, object, gRenderer->mView);
  if (IsQuadKind(mParams.mParticle.mePrimitive) || IsQuadKind(mParams.mSparks.mePrimitive))
  {
    gEval.mfTime = gRenderer->mfFrameTime;
    AdvanceAnimations(ef, object);
  }
  CLineOut lines(ef, mParams.mParticle.mfStartSize);
  int quads = 0;
  for (const SParticle* p = mpFirst; p; p = p->mpNext)
  {
    const SParticleInfo& info = p->mbSpark ? mParams.mSparks : mParams.mParticle;
    stats.mnRenderParticles++;
    if (IsQuadKind(info.mePrimitive))
      quads += ParticleQuads(*p, info, space);
    else
      lines.mfAdd(*p, info.mePrimitive == ePP_Lines ? eDebugLines : eDebugPoints, space);
  }
  lines.mfFlush(eDebugPoints);
  lines.mfFlush(eDebugLines);
  mfCheckEnd(object);
  stats.mnVerts += quads * 4;
  stats.mnIndices += quads * 6;
}
