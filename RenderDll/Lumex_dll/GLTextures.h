// The OpenGL texture manager: finding textures by name, loading them from
// texture packs or image files, converting, sizing, uploading with their
// mipmaps, filters, procedural and lightmap records, reload and statistics.
// Files: GLTexturesLoad (lookup, image files), GLTexturesPack (pack
// members), GLTexturesUpload (sizing, upload, mipmaps, normal maps),
// GLTexturesFilter (filters and anisotropy), GLTexturesReload (free,
// defaults, reload, lightmaps, procedures), GLTexturesSlots (the renderer's
// texture operations), GLTexSlot (binding a layer's texture slot).
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLDefs.h"

class CImageFile;
class CRender3D;
class CTexProcedure;

// OpenGL names: ordinary textures take number + 256, lightmaps 4352 + n.
inline constexpr int kGLTexNameBase = 256;
inline constexpr int kGLLightmapNameBase = 4352;
// The normalisation cube map of bump mapping, below every texture's name.
inline constexpr unsigned int kGLNormCubeMapName = 128;
inline constexpr int kGLMaxLightmaps = 512;

// The default textures, built by mfBuildDefault.
inline constexpr const char* kTexNotFound = "T00/notex";
inline constexpr const char* kTexWhite = "T00/white";
inline constexpr const char* kTexFlareDot = "Lens/dot_r";
// The radial fall-off of dynamic lights and of the detail fade: white at
// the centre, black at the rim and beyond.
inline constexpr const char* kTexDynLight = "T00/dynlight";

// Pictures (2D drawing, mfGetTexNumForName) are default textures without
// mipmaps.
inline constexpr uint32_t kTexPictureFlags = FT_DEFAULT | FT_NOMIPS | FT_NOMIPLEVELS;

// Decoded pixels on their way to the driver: uncompressed sources as 32-bit
// pixels in the upload byte order (a host block), compressed ones as the
// pack's mip chain (not owned).
struct STexSource
{
  uint8_t* mpPixels;
  const uint8_t* mpCompressed;
  int mnCompressedSize;
  int mnLevels;
  int mnWidth;
  int mnHeight;
  int meKind;
  float mAvgColor[3];
  uint32_t mnAddFlags;  // flags the source gives the texture (alpha, compression)
  bool mbKeepAlpha;     // a copy of the alpha channel goes to mpAlpha
};

void GLTexFreeSource(STexSource& source);

// --- Lookup and loading (GLTexturesLoad.cpp) ---
// Never null for a non-null name.
STexture* GL_LoadTexture(const char* name, uint32_t flags, int oldGLName, int number, int mode);
// Null when the texture cannot come from a pack.
STexture* GL_LoadProcTexture(const char* name, uint32_t flags, int oldGLName, int number);
// Null (with a warning) when the table is full.
STexture* UploadImage(CImageFile* image, const char* name, const char* packName, uint32_t flags, int mode);
// A loaded record that answers a request (same name ignoring case; bump
// and ordinary modes apart; only procedural records when `procedure`), else
// null with `slot` set to the slot to fill. Fatal (`fullTable`, or for a
// number out of range or taken by another name) when there is none.
STexture* GLTexResolve(const char* name, int mode, bool procedure, const char* fullTable, int number, int& slot);
// The record of `slot` emptied and described as asked, marked loaded.
STexture* GLTexPrepare(int slot, const char* name, const char* shortName, const char* packName, uint32_t flags,
                       int mode);
// The table slot a name may take, or -1 when the table is full.
int GLTexFreeSlot();
// Raises the count to cover `number`.
void GLTexCover(int number);
// The record of a slot, made (zeroed, no lightmap) when the slot has none.
STexture* GLTexRecord(int number);

// --- Sources (GLTexturesPack.cpp) ---
// From the pack's member (or its "_tc" member when compressed textures are
// in use and allowed); false when the pack or a sound member is missing.
bool GLTexReadPack(const char* packPath, const char* member, bool allowCompressed, uint32_t flags, STexSource& out);
// From a decoded image; false when it has no pixels.
bool GLTexFromImage(CImageFile* image, uint32_t flags, STexSource& out);
// The pixels of the not-found texture, as a source of its own.
void GLTexNotFoundSource(STexSource& out);
// Remembers the not-found texture's pixels (when "T00/notex" loads).
void GLTexKeepNotFound(const STexSource& source, uint32_t flags);
void GLTexForgetNotFound();
// Drops them without freeing (they belong to an earlier host).
void GLTexDropNotFound();
// A generated default texture for a default name, or false.
bool GLTexGeneratedDefault(const char* name, STexSource& out);

// --- Upload (GLTexturesUpload.cpp) ---
// Converts, sizes and uploads `source` into `tex` (bound under mnGLId).
// `halve` allows r_TexResolution and r_SkyQuality to halve it.
void GLTexUpload(STexture* tex, STexSource& source, int mode, bool halve);
// The upload size of one source side pair (rounding, limit, square, halving).
void GLTexUploadSize(int srcWidth, int srcHeight, uint32_t flags, bool halve, int& width, int& height);
// Uploads level 0 and, unless `levels` is 1, every next level down to 1 x 1
// with the mipmap filter of r_SimpleMipmaps. `pixels` is overwritten.
void GLTexUploadChain(uint8_t* pixels, int width, int height, GLint internalFormat, int levels);
// The internal format for the texture's flags and r_TextureBits.
GLint GLTexInternalFormat(uint32_t flags);

// --- Filters (GLTexturesFilter.cpp) ---
// The current filters (from gl_TextureFilter).
GLenum GLTexMinFilter();
GLenum GLTexMagFilter();
// Filters, anisotropy and wrap of the bound texture.
void GLTexApplyFilters(const STexture* tex);
// Textures a filter change gives the new filters (lightmaps and textures
// without mipmap filtering keep theirs).
bool GLTexFilterConcerns(const STexture* tex);
// The texture bound on the current unit takes the current filters (in its
// own form); with nothing known to be bound, no texture is bound and the
// default texture takes them.
void GLTexFilterBound(CRender3D* renderer);
// False (with a level-5 message) for an unknown name.
bool GLTexSetFilter(const char* name);

// --- Binding (GLTexSlot.cpp) ---
// One rule for every per-unit cache (bound textures, texture environments):
// a unit number is the driver's unit, from 0 to GLTexUnitCount - 1, and
// mnCurUnit, always one of them, indexes the caches. Every bind and unit
// selection goes through these functions, or tells the cache it was made.
//
// The units the renderer can select: the driver's, as far as the caches
// reach; 1 without multitexture.
int GLTexUnitCount(const CRender3D* renderer);
// Selects a unit when it differs; negative leaves the current one. A unit
// the driver does not have is refused with a warning (false).
bool GLTexSelectUnit(CRender3D* renderer, int unit);
// Selects a unit whatever the cache believes (the initial state).
void GLTexForceUnit(CRender3D* renderer, int unit);
// A new context: no unit's binding is known; unit 0 is current.
void GLTexResetUnits(CRender3D* renderer);
// Binds on the current unit unless that name is bound there already.
void GLTexBind(CRender3D* renderer, STexture* tex);
// A bind by OpenGL name that has no record (the lightmap uploader, pictures
// leaving nothing bound): made, and the cache learns of it.
void GLTexBindName(CRender3D* renderer, GLuint name);
// The record bound on the current unit (null: no texture); false when the
// cache does not know what is bound.
bool GLTexBoundOnUnit(CRender3D* renderer, STexture*& bound);
// Forgets a record in the bind caches (it is being freed).
void GLTexForgetBound(CRender3D* renderer, const STexture* tex);

// --- Lightmaps and procedures ---
// What the lightmap uploader lends the texture manager; null entries mean
// no lightmap has pending changes or can be uploaded again.
struct SGLLightmapHooks
{
  // The pending change of a lightmap, or null.
  void* (*mfnPending)(int lightmap);
  // Binds and re-uploads the lightmap with its change; 0 when it did not bind.
  int (*mfnUpdate)(int lightmap, int glName, void* change);
  void (*mfnClearPending)(int lightmap);
  // Uploads a lightmap's pixels again after a display reset.
  void (*mfnReupload)(int lightmap, int glName);
};
void GLSetLightmapHooks(const SGLLightmapHooks* hooks);
const SGLLightmapHooks& GLLightmapHooks();

// How a procedural texture advances to the frame time and binds the slot's
// texture; the procedures' own unless a test installs another.
using TfnTexProcSetTexture = void (*)(CTexProcedure* procedure, STexture* tex, float frameTime);
void GLSetTexProcedureHook(TfnTexProcSetTexture hook);
TfnTexProcSetTexture GLTexProcedureHook();

// Registers a lightmap the uploader has uploaded under `glName`.
class CLight
{
public:
  static STexture* mfBuildTexImage(const char* name, int width, int height, int glName);
};

// Re-uploads a procedural texture from its indices and palette: level 0 and
// the 2 x 2 mip chain through sub-image uploads.
void GLTexUpdateProcedure(STexture* tex);
// The same from 32-bit texels in the upload order, of the texture's size.
void GLTexUpdateProcedurePixels(STexture* tex, const uint8_t* pixels);

// --- Freeing (GLTexturesReload.cpp) ---
// Deletes the driver's texture and frees the pixels; the record stays as a
// free record with its names and flags.
void GLTexRelease(STexture* tex);
// Reloads the free default records among the first `count` slots into
// their slots and makes sure the default textures exist.
void GLTexBuildDefaults(int count);
// Forgets, without freeing, whatever an earlier renderer left in the table
// (its blocks belong to its host): a new renderer starts from an empty table.
void GLTexForgetAll();
// Releases every texture and frees every record (renderer destruction).
void GLTexDestroyAll();
