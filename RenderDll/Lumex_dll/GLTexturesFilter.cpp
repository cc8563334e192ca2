// Texture filters: the names gl_TextureFilter takes, the filters of one
// texture, and applying a new filter to every texture it concerns.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Util/Text.h"

namespace
{
// Keeps the current minification and magnification filters and sets them on bound textures. A name
// from gl_TextureFilter is looked up in a table by GLTexSetFilter, which stores the pair in two
// file-level variables. GLTexApplyFilters reads that pair for whichever texture is bound at the
// time, so callers must bind first. mfSetTextureFilter joins the two: it stores the pair, then
// binds and updates the loaded textures that GLTexFilterConcerns accepts.
struct SFilter
{
  const char* mszName;
  GLenum mnMin;
  GLenum mnMag;
};

// The last column holds only GL_NEAREST or GL_LINEAR, because OpenGL takes no mipmap modes for
// magnification.
const SFilter kFilters[] = {
    {"GL_NEAREST", GL_NEAREST, GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
};

// The default of gl_TextureFilter until a name is applied.
GLenum gnMinFilter = GL_LINEAR_MIPMAP_NEAREST;
GLenum gnMagFilter = GL_LINEAR;

// A texture of one level drawn with a mipmap filter would draw untextured:
// it takes the filter's non-mipmap form.
GLenum SingleLevel(GLenum min)
{
  // Keeps the sampling within a level and drops the choice between levels, so
  // GL_NEAREST_MIPMAP_LINEAR becomes GL_NEAREST.
  if (min == GL_NEAREST_MIPMAP_NEAREST || min == GL_NEAREST_MIPMAP_LINEAR)
    return GL_NEAREST;
  if (min == GL_LINEAR_MIPMAP_NEAREST || min == GL_LINEAR_MIPMAP_LINEAR)
    return GL_LINEAR;
  return min;
}

void ReactTextureFilter(CRender3D* renderer)
{
  static_cast<CRender3DOpenGL*>(renderer)->mfSetTextureFilter(VarString(CV_gl_TextureFilter));
}
}  // namespace

GLenum GLTexMinFilter()
{
  return gnMinFilter;
}

GLenum GLTexMagFilter()
{
  return gnMagFilter;
}

void GLTexApplyFilters(const STexture* tex)
{
  // These textures stay linear whatever gl_TextureFilter says, which is why GLTexFilterConcerns
  // leaves them out of later filter changes.
  if (tex->mnFlags & FT_NOMIPS)
  {
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  else
  {
    // With the default GL_LINEAR_MIPMAP_NEAREST, a texture of one level gets GL_LINEAR.
    const GLenum min = tex->mnLevels > 1 ? gnMinFilter : SingleLevel(gnMinFilter);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(min));
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(gnMagFilter));
    if (static_cast<CRender3DOpenGL*>(gRenderer)->mGLC.mgl_Anisotropic)
      gGL.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                          CV_r_texture_filter_anisotropic.mfValue == 0 ? 1.0f : 2.0f);
  }
  // Without FT_CLAMP the wrap mode is left as it was; nothing here sets it back to repeat.
  if (tex->mnFlags & FT_CLAMP)
  {
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
}

bool GLTexFilterConcerns(const STexture* tex)
{
  return !(tex->mnFlags & (FT_NOMIPS | FT_LIGHTMAP));
}

void GLTexFilterBound(CRender3D* renderer)
{
  STexture* bound = nullptr;
  // When the lookup fails, texture 0 is bound so that the calls below act on a known target.
  if (!GLTexBoundOnUnit(renderer, bound))
    GLTexBind(renderer, nullptr);
  if (bound && !GLTexFilterConcerns(bound))
    return;
  if (bound)
  {
    GLTexApplyFilters(bound);
    return;
  }
  // With no texture record bound, the pair goes unchanged to texture 0.
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(gnMinFilter));
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(gnMagFilter));
}

bool GLTexSetFilter(const char* name)
{
  for (const SFilter& filter : kFilters)
  {
    // The comparison ignores case, and a null name is treated as empty, which matches no row.
    if (!TextEqualNoCase(filter.mszName, name ? name : ""))
      continue;
    gnMinFilter = filter.mnMin;
    gnMagFilter = filter.mnMag;
    return true;
  }
  // An unknown name leaves the previous pair in force.
  HostLog(eLogLoading, "Bad texture filter name <%s>\n", name ? name : "");
  return false;
}

void CRender3DOpenGL::mfSetTextureFilter(const char* name)
{
  // The name is stored before the driver is checked, so a filter chosen without a driver still
  // applies to textures uploaded later.
  if (!GLTexSetFilter(name) || !GLDriverBound())
    return;
  for (int i = 0; i < gnTextures; i++)
  {
    STexture* tex = gTextures[i];
    if (!tex || !tex->mbLoaded || !GLTexFilterConcerns(tex))
      continue;
    GLTexBind(this, tex);
    GLTexApplyFilters(tex);
  }
}

void CRender3DOpenGL::mfInitTextures()
{
  RenderSetReaction(eReactTextureFilter, ReactTextureFilter);
  // The reaction answers later changes only, so the present value is applied here once.
  mfSetTextureFilter(VarString(CV_gl_TextureFilter));
  // After a display reset every texture comes back once the lightmap
  // uploader exists (mfOpenDrv).
  if (!mbDisplayReset)
    GLTexBuildDefaults(gnTextures);
}
