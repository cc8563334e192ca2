// Binding: texture units, the per-unit cache of bound textures, a layer's
// texture slot with its procedure or pending lightmap change.
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
SGLLightmapHooks gLightmapHooks;
TfnTexProcSetTexture gfnTexProcedure;

// The cache holds the unit's record; a different record under the same
// OpenGL name (a missing texture reloaded, a lightmap record) needs no call.
bool BoundAlready(const STexture* bound, const STexture* tex)
{
  if (bound == tex)
    return true;
  return bound && tex && bound->mnGLId == tex->mnGLId;
}

bool HasPendingLightmap(const SEfTexSlot& slot)
{
  return slot.mbLightmap && slot.mpTexture->mnLightmap >= 0 && gLightmapHooks.mfnPending &&
         gLightmapHooks.mfnPending(slot.mpTexture->mnLightmap);
}
}  // namespace

void GLSetLightmapHooks(const SGLLightmapHooks* hooks)
{
  gLightmapHooks = hooks ? *hooks : SGLLightmapHooks{};
}

const SGLLightmapHooks& GLLightmapHooks()
{
  return gLightmapHooks;
}

void GLSetTexProcedureHook(TfnTexProcSetTexture hook)
{
  gfnTexProcedure = hook;
}

TfnTexProcSetTexture GLTexProcedureHook()
{
  return gfnTexProcedure;
}

void GLTexSelectUnit(CRender3D* renderer, int unit)
{
  if (unit < 0 || !gGL.glActiveTextureARB || unit == renderer->mnCurUnit)
    return;
  renderer->mnCurUnit = unit;
  const GLenum name = unit == 0 ? GL_TEXTURE0_ARB : GL_TEXTURE1_ARB;
  gGL.glActiveTextureARB(name);
  gGL.glClientActiveTextureARB(name);
}

namespace
{
STexture*& BoundOnUnit(CRender3D* renderer)
{
  return renderer->mpCurTexture[renderer->mnCurUnit > 0 ? 1 : 0];
}
}  // namespace

void GLTexBind(CRender3D* renderer, STexture* tex)
{
  if (!gGL.glBindTexture)
    return;
  STexture*& bound = BoundOnUnit(renderer);
  if (BoundAlready(bound, tex))
  {
    bound = tex;
    return;
  }
  bound = tex;
  gGL.glBindTexture(GL_TEXTURE_2D, tex ? GLuint(tex->mnGLId) : 0);
}

void GLTexForgetBound(CRender3D* renderer, const STexture* tex)
{
  for (STexture*& bound : renderer->mpCurTexture)
    if (bound == tex)
      bound = nullptr;
}

void CRender3DOpenGL::mfBindTexture(STexture* tex, int unit)
{
  GLTexSelectUnit(this, unit);
  if (tex)
    GLTexBind(this, tex);
}

int SEfTexSlot::mfSet(int unit)
{
  GLTexSelectUnit(gRenderer, unit);
  if (!mpTexture)
    return 0;
  if (mpProcedure && CV_r_TexProcedures.mnValue && gfnTexProcedure)
  {
    gfnTexProcedure(mpProcedure, gRenderer->mfFrameTime);
    BoundOnUnit(gRenderer) = nullptr;  // whatever the procedure bound
    return 1;
  }
  if (HasPendingLightmap(*this))
  {
    const int lightmap = mpTexture->mnLightmap;
    if (gLightmapHooks.mfnUpdate &&
        gLightmapHooks.mfnUpdate(lightmap, mpTexture->mnGLId, gLightmapHooks.mfnPending(lightmap)))
      BoundOnUnit(gRenderer) = mpTexture;  // the uploader bound it
    else
      GLTexBind(gRenderer, mpTexture);
    if (gLightmapHooks.mfnClearPending)
      gLightmapHooks.mfnClearPending(lightmap);
    return 1;
  }
  GLTexBind(gRenderer, mpTexture);
  return 1;
}
