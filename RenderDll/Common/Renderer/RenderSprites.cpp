// Sprites and beams of a view: view-facing quads added to the 2D/3D polygon
// list, which the view then queues like any other polygon.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
struct SSpriteAxes
{
  SVec3 mSide;
  SVec3 mUp;
};

// A corner: the centre plus the side and up axes with their signs.
struct SCorner
{
  float mfSide, mfUp, mfS, mfT;
};

// Around the centre, texture from the top left: (+S +U), (-S +U), (-S -U), (+S -U).
constexpr SCorner kQuad[4] = {{1, 1, 0, 0}, {-1, 1, 1, 0}, {-1, -1, 1, 1}, {1, -1, 0, 1}};
// The end quad of a beam: (-S -U), (+S -U), (+S +U), (-S +U).
constexpr SCorner kEndQuad[4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};

void SetVert(SPolyVert& v, const SVec3& p, const uint8_t* color, float s, float t)
{
  v.mfX = p.x;
  v.mfY = p.y;
  v.mfZ = p.z;
  for (int c = 0; c < 4; c++)
    v.mColor[c] = color[c];
  v.mfS = s;
  v.mfT = t;
}

void MakeQuad(SPolyVert* quad, const SCorner* corners, const SVec3& o, const SSpriteAxes& axes, const uint8_t* color)
{
  for (int c = 0; c < 4; c++)
  {
    const SCorner& k = corners[c];
    SetVert(quad[c], o + axes.mSide * k.mfSide + axes.mUp * k.mfUp, color, k.mfS, k.mfT);
  }
}

// The height of the first texture found in the effector's layers, 0 when
// none has one.
int FirstTextureHeight(const CEffector* ef)
{
  if (!ef)
    return 0;
  for (int l = 0; l < ef->mLayers.Num(); l++)
    for (const SEfTexSlot& slot : ef->mLayers[l].mSlots)
      if (slot.mpTexture && slot.mpTexture->mnHeight > 0)
        return slot.mpTexture->mnHeight;
  return 0;
}

SSpriteAxes SpriteAxes(const SViewState& view, const SSprite& sprite)
{
  SSpriteAxes axes{view.mLeft, view.mUp};
  if (sprite.mfRotation != 0.0f)
  {
    MathRotateAroundAxis(axes.mUp, view.mForward, view.mUp, sprite.mfRotation);
    axes.mSide = Cross(view.mForward, axes.mUp);
  }
  axes.mSide *= sprite.mfSize;
  axes.mUp *= sprite.mfSize;
  return axes;
}

// The repeat length of a beam is its length over the texture's height; an
// effector without any texture has none, and the texture is stretched once.
float BeamRepeat(const SSprite& sprite, const SVec3& o, const SVec3& q)
{
  if (!(sprite.mnFlags & kSpriteRepeat))
    return 1.0f;
  const int height = FirstTextureHeight(EffectorForNum(sprite.mnEffector));
  if (height <= 0)
    return 1.0f;
  return Length(q - o) / (float)height;
}
}  // namespace

void CRender3D::mfOccludeSprites()
{
  const SRenderView& view = mPipe.mHostView;
  if (!view.mpSprites)
    return;
  for (int i = 0; i < view.mnSprites; i++)
  {
    const SSprite* sprite = view.mpSprites[i];
    if (!sprite)
      continue;
    const SSpriteAxes axes = SpriteAxes(mView, *sprite);
    const SVec3 o = {sprite->mOrigin[0], sprite->mOrigin[1], sprite->mOrigin[2]};
    SPolyVert quad[4];
    if (!sprite->mnBeam)
    {
      MakeQuad(quad, kQuad, o, axes, sprite->mColor);
      mfAddPoly(sprite->mnEffector, 4, quad);
      continue;
    }
    const SVec3 q = {sprite->mEnd[0], sprite->mEnd[1], sprite->mEnd[2]};
    const float t = BeamRepeat(*sprite, o, q);
    for (const SVec3& across : {axes.mSide, axes.mUp})
    {
      SetVert(quad[0], o - across, sprite->mColor, 0, 0);
      SetVert(quad[1], o + across, sprite->mColor, 1, 0);
      SetVert(quad[2], q + across, sprite->mEndColor, 1, t);
      SetVert(quad[3], q - across, sprite->mEndColor, 0, t);
      mfAddPoly(sprite->mnEffector, 4, quad);
    }
    MakeQuad(quad, kEndQuad, o, axes, sprite->mColor);
    mfAddPoly(sprite->mnEndEffector, 4, quad);
  }
}
