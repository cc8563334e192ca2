// Binding: texture units, the per-unit cache of bound textures, a layer's
// texture slot with its procedure or pending lightmap change.
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "Shared/Util/Text.h"

namespace
{
SGLLightmapHooks gLightmapHooks;
void SetProcedureTexture(CTexProcedure* procedure, STexture* tex, float frameTime)
{
  procedure->mfSetTexture(tex, frameTime);
}

TfnTexProcSetTexture gfnTexProcedure = SetProcedureTexture;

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

namespace
{
// The entry of a unit whose binding the cache does not know (a new context,
// or a bind made by OpenGL name): its name matches no texture, so the next
// bind on that unit is made.
STexture MakeUnknownBound()
{
  STexture unknown{};
  unknown.mnGLId = -1;
  return unknown;
}
STexture gUnknownBound = MakeUnknownBound();

// The cache entry of the current unit: the unit number is the driver's unit
// and the index of every per-unit cache.
STexture*& BoundOnUnit(CRender3D* renderer)
{
  return renderer->mpCurTexture[renderer->mnCurUnit];
}

void SelectUnitNow(CRender3D* renderer, int unit)
{
  renderer->mnCurUnit = unit;
  const GLenum name = GLenum(GL_TEXTURE0_ARB + unit);
  gGL.glActiveTextureARB(name);
  gGL.glClientActiveTextureARB(name);
}

// The white texture when it is loaded, without loading it: binding happens
// while drawing, where a load would disturb the bound state.
STexture* LoadedWhite()
{
  for (int i = 0; i < gnTextures; i++)
  {
    STexture* tex = gTextures[i];
    if (tex && tex->mbLoaded && tex->mnMode != kTexModeBump && TextEqualNoCase(TexKey(tex), kTexWhite))
      return tex;
  }
  return nullptr;
}

// A record that is not loaded has lost its OpenGL name (deleted, or another
// texture's by now): it draws as the white texture, or untextured before the
// white texture exists.
STexture* DrawnTexture(STexture* tex)
{
  return !tex || tex->mbLoaded ? tex : LoadedWhite();
}
}  // namespace

int GLTexUnitCount(const CRender3D* renderer)
{
  if (!gGL.glActiveTextureARB || !gGL.glClientActiveTextureARB)
    return 1;
  const int units = static_cast<const CRender3DOpenGL*>(renderer)->mGLC.mnMaxActiveTextures;
  return units < 1 ? 1 : units > kTextureUnits ? kTextureUnits : units;
}

bool GLTexSelectUnit(CRender3D* renderer, int unit)
{
  if (unit < 0 || unit == renderer->mnCurUnit)
    return true;
  const int units = GLTexUnitCount(renderer);
  if (unit >= units)
  {
    HostLog(eLogWarning, "Texture unit %d is not available (%d units)\n", unit, units);
    return false;
  }
  SelectUnitNow(renderer, unit);
  return true;
}

void GLTexResetUnits(CRender3D* renderer)
{
  for (STexture*& bound : renderer->mpCurTexture)
    bound = &gUnknownBound;
  renderer->mnCurUnit = 0;
}

void GLTexForceUnit(CRender3D* renderer, int unit)
{
  if (unit >= 0 && unit < GLTexUnitCount(renderer))
    SelectUnitNow(renderer, unit);
}

bool GLTexBoundOnUnit(CRender3D* renderer, STexture*& bound)
{
  bound = BoundOnUnit(renderer);
  if (bound != &gUnknownBound)
    return true;
  bound = nullptr;
  return false;
}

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

void GLTexBindName(CRender3D* renderer, GLuint name)
{
  if (!gGL.glBindTexture)
    return;
  gGL.glBindTexture(GL_TEXTURE_2D, name);
  BoundOnUnit(renderer) = name ? &gUnknownBound : nullptr;
}

void GLTexForgetBound(CRender3D* renderer, const STexture* tex)
{
  for (STexture*& bound : renderer->mpCurTexture)
    if (bound == tex)
      bound = nullptr;
}

void CRender3DOpenGL::mfBindTexture(STexture* tex, int unit)
{
  if (GLTexSelectUnit(this, unit) && tex)
    GLTexBind(this, DrawnTexture(tex));
}

int SEfTexSlot::mfSet(int unit)
{
  // A unit the driver does not have binds nothing rather than another
  // unit's texture.
  if (!GLTexSelectUnit(gRenderer, unit) || !mpTexture)
    return 0;
  if (!mpTexture->mbLoaded)
  {
    GLTexBind(gRenderer, DrawnTexture(mpTexture));
    return 1;
  }
  if (mpProcedure && CV_r_TexProcedures.mnValue && gfnTexProcedure)
  {
    gfnTexProcedure(mpProcedure, mpTexture, gRenderer->mfFrameTime);
    BoundOnUnit(gRenderer) = &gUnknownBound;  // whatever the procedure bound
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
