// The sun-flare quads: added over the finished view, facing the eye.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// Added light: ONE, ONE, with no depth test and no depth writes.
constexpr int kStateSunFlares = 0x10022;
}  // namespace

void CRender3DOpenGL::mfDrawSunFlares(SFlareGroup* group)
{
  // Without a group, its flares or a bound driver nothing is drawn, and the cached state stays as
  // it was.
  if (!group || !group->mpFlares || !GLDriverBound())
    return;
  // State and culling go through the caches so that later draws compare against what the driver
  // really holds. Culling is off, so the quads show in mirror views too.
  mfState(kStateSunFlares);
  mfSetCull(kCullNone);
  GLTexSelectUnit(this, 0);
  // A group may count more flares than are drawn: the rest beyond kMaxFlares are skipped, and a
  // count of zero or less draws nothing.
  const int count = group->mnFlares < kMaxFlares ? group->mnFlares : kMaxFlares;
  for (int i = 0; i < count; i++)
  {
    const SFlare& flare = group->mpFlares[i];
    const SVec3 at = {flare.mScreen[0], flare.mScreen[1], flare.mScreen[2]};
    const SVec3 left = mView.mLeft * flare.mfHalfSize, up = mView.mUp * flare.mfHalfSize;
    if (flare.mpTexture)
      GLTexBind(this, flare.mpTexture);
    else
      GLRBBindWhite();
    gGL.glColor3f(flare.mColor[0], flare.mColor[1], flare.mColor[2]);
    // Corner k takes texture coordinate k, so both tables must keep the same order around the
    // quad.
    const SVec3 corners[4] = {at + left + up, at - left + up, at - left - up, at + left - up};
    static const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gGL.glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++)
    {
      gGL.glTexCoord2f(kTexCoords[k][0], kTexCoords[k][1]);
      gGL.glVertex3f(corners[k].x, corners[k].y, corners[k].z);
    }
    gGL.glEnd();
  }
}
