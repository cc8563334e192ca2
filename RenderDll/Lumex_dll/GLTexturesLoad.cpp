// Finding a texture by name and making its record: the lookup rules, the
// pack, then image files, then the not-found texture's pixels.
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "Shared/Util/Text.h"

namespace
{
// Turns a texture name into a filled, uploaded record in gTextures. GL_LoadTexture asks
// GLTexResolve for a loaded record or a slot, lets GLTexPrepare reset that slot's record, and then
// has Load fetch pixels from the pack, an image file or a generated picture and upload them.
// UploadImage follows the same later steps with an image the caller already decoded. The slot
// number ties it together: it indexes the table, gives the default GL name, and must be below
// gnTextures for the name searches to see the record.
constexpr const char* kImagePack = "AllImages";
constexpr const char* kImageExtensions[] = {"jpg", "jpeg", "png", "tga", "pcx", "gif"};

// A bump request and an ordinary one never share a record.
bool ModeMatches(const STexture* tex, int mode)
{
  // Only the bump mode is told apart; two different modes that are both not bump count as a match.
  return (tex->mnMode == kTexModeBump) == (mode == kTexModeBump);
}

struct SLookup
{
  const char* mszName;
  int mnMode;
  bool mbProcedure;     // only records of procedural textures answer
  const char* mszFull;  // what "too many textures" says
};

// A loaded record that answers, or the slot to load into (-1: none yet).
STexture* Search(const SLookup& lookup, int& slot)
{
  slot = -1;
  for (int i = 0; i < gnTextures && i < kMaxTextures; i++)
  {
    STexture* tex = gTextures[i];
    if (!tex || !TextEqualNoCase(TexKey(tex), lookup.mszName))
      continue;
    // This comes before the loaded test, so an unloaded record without FT_PROCEDURE is not offered
    // as a slot to a procedural request.
    if (lookup.mbProcedure && !(tex->mnFlags & FT_PROCEDURE))
      continue;
    // An unloaded record of the same name is reused in place, whatever its mode, so the texture
    // keeps its number.
    if (!tex->mbLoaded)
    {
      slot = i;
      return nullptr;
    }
    if (ModeMatches(tex, lookup.mnMode))
      return tex;
  }
  return nullptr;
}

}  // namespace

// Returns a loaded record, or null with slot set to where the caller must load. The slot means
// nothing when a record is returned. A negative number searches by name; otherwise the caller has
// fixed the slot, and a loaded record there must carry the same name.
STexture* GLTexResolve(const char* name, int mode, bool procedure, const char* fullTable, int number, int& slot)
{
  const SLookup lookup{name, mode, procedure, fullTable};
  if (number < 0)
  {
    STexture* found = Search(lookup, slot);
    if (found)
      return found;
    if (slot < 0)
      slot = GLTexFreeSlot();
    if (slot < 0)
      HostFatal("%s", lookup.mszFull);
    return nullptr;
  }
  if (number >= kMaxTextures)
    HostFatal("Error texture number for '%s'\n", lookup.mszName);
  STexture* tex = gTextures[number];
  if (tex && tex->mbLoaded)
  {
    if (!TextEqualNoCase(TexKey(tex), lookup.mszName))
      HostFatal("Error custom texture definition for '%s'\n", lookup.mszName);
    return tex;
  }
  // Raises the count to number, not past it: for number 5 and a count of 3 it becomes 5. The slot
  // itself is counted only after loading, and slots 3 and 4 may stay null, so loops over the table
  // must test for null.
  GLTexCover(number - 1);
  slot = number;
  return nullptr;
}

// Wipes the slot's record and marks it loaded before any pixels exist, so the caller must go on to
// give it a GL name and upload it.
STexture* GLTexPrepare(int slot, const char* name, const char* shortName, const char* packName, uint32_t flags, int mode)
{
  STexture* tex = GLTexRecord(slot);
  char* fullName = tex->mszFullName;
  // The pointer is taken out before the blocks are freed and the record is zeroed, then put back,
  // so the record keeps its full name buffer.
  tex->mszFullName = nullptr;
  TexFreeBlocks(tex);
  memset(tex, 0, sizeof *tex);
  tex->mszFullName = fullName;
  tex->mnLightmap = -1;
  TexSetNames(tex, name, shortName, packName);
  tex->mnFlags = flags;
  tex->mnAskedFlags = flags;
  tex->mnMode = mode;
  tex->mnNumber = slot;
  tex->mbLoaded = 1;
  return tex;
}

namespace
{
// The first candidate file that decodes to pixels.
CImageFile* LoadImageFile(const char* base)
{
  THostPath path;
  if (!HostMakePath(base, gHost.mszTexturesPath, path))
    return nullptr;
  const size_t length = strlen(path);
  for (const char* extension : kImageExtensions)
  {
    // Leaves room for the dot, the extension and the terminating zero.
    if (length + 1 + strlen(extension) >= sizeof path)
      return nullptr;
    // Writes at the end of the bare path, so a new extension replaces the one tried before.
    path[length] = '.';
    strcpy(path + length + 1, extension);
    CImageFile* image = ImageLoad(path);
    if (image && image->mpPixels)
      return image;
    // An image object without pixels is useless here and is dropped before the next extension.
    delete image;
  }
  return nullptr;
}

bool FromImageFile(const char* base, uint32_t flags, STexSource& out)
{
  CImageFile* image = LoadImageFile(base);
  if (!image)
    return false;
  const bool made = GLTexFromImage(image, flags, out);
  // The pixels were copied into out, so the image is no longer needed whether or not that worked.
  delete image;
  return made;
}

bool FromPack(const STexNameParts& parts, uint32_t flags, int mode, STexSource& out)
{
  THostPath path;
  if (!parts.mszPack[0] || !HostMakePath(parts.mszPack, gHost.mszTexturesPath, path))
    return false;
  const bool bump = mode == kTexModeBump;
  // Bump textures need a height channel, so the compressed variant is not even asked for.
  if (!GLTexReadPack(path, parts.mszMember, !bump && gRenderer->mfIsTexCompression(), flags, out))
    return false;
  // The plain member can itself hold compressed data, so the kind is checked again after reading.
  if (bump && TexKindCompressed(out.meKind))
  {
    HostLog(eLogWarning, "Texture '%s': no height channel in compressed data\n", parts.mszBase);
    GLTexFreeSource(out);
    return false;
  }
  return true;
}

void Load(STexture* tex, const STexNameParts* parts, int mode, int oldGLName)
{
  STexSource source{};
  bool halve = true;
  // Sources are tried in order: pack, image file, generated default of that name, not-found
  // picture. A name that could not be split goes straight to the last two.
  if (!parts || !FromPack(*parts, tex->mnFlags, mode, source))
  {
    halve = false;
    if (parts && FromImageFile(parts->mszBase, tex->mnFlags, source))
      TextCopy(tex->mPackName, kImagePack);
    else if (!GLTexGeneratedDefault(TexKey(tex), source))
      GLTexNotFoundSource(source);
  }
  // Must come before the upload, so that the kept copy has the pixels as loaded.
  if (TextEqualNoCase(TexKey(tex), kTexNotFound))
    GLTexKeepNotFound(source, tex->mnFlags);
  // A nonzero old GL name is kept; otherwise slot 5 gets kGLTexNameBase + 5, which no other slot
  // shares.
  tex->mnGLId = oldGLName ? oldGLName : tex->mnNumber + kGLTexNameBase;
  GLTexUpload(tex, source, mode, halve);
  GLTexFreeSource(source);
}
}  // namespace

// Scans the whole table, past gnTextures too. A null entry is free; an unloaded record is free
// only if no reload is pending and it is not a default texture.
int GLTexFreeSlot()
{
  for (int i = 0; i < kMaxTextures; i++)
  {
    const STexture* tex = gTextures[i];
    if (!tex || (!tex->mbLoaded && !tex->mbReloadPending && !(tex->mnFlags & FT_DEFAULT)))
      return i;
  }
  return -1;
}

void GLTexCover(int number)
{
  if (gnTextures <= number)
    gnTextures = number + 1;
}

// Creates the record on first use and afterwards returns the same one, so pointers to it stay
// valid across reloads.
STexture* GLTexRecord(int number)
{
  STexture*& tex = gTextures[number];
  if (!tex)
  {
    tex = static_cast<STexture*>(HostAlloc(sizeof(STexture), "STexture"));
    memset(tex, 0, sizeof *tex);
    tex->mnLightmap = -1;
  }
  return tex;
}

STexture* GL_LoadTexture(const char* name, uint32_t flags, int oldGLName, int number, int mode)
{
  TGUARD("GL_LoadTexture")
  if (!name)
    HostFatal("GL_LoadTexture: NULL name");
  int slot;
  STexture* found = GLTexResolve(name, mode, false, "GL_LoadTexture: too many textures", number, slot);
  if (found)
    return found;
  STexNameParts* parts = static_cast<STexNameParts*>(HostAlloc(sizeof(STexNameParts), "GL_LoadTexture"));
  const bool split = TexSplitName(name, *parts);
  STexture* tex = GLTexPrepare(slot, name, split ? parts->mszShort : "", split ? parts->mszPack : "", flags, mode);
  try
  {
    Load(tex, split ? parts : nullptr, mode, oldGLName);
  }
  catch (...)
  {
    // The name parts are a plain host allocation that no destructor releases, so they are freed
    // before the error travels on.
    HostFree(parts);
    throw;
  }
  HostFree(parts);
  GLTexBind(gRenderer, nullptr);  // loading leaves no texture bound
  GLTexCover(slot);
  return tex;
  TUNGUARD
}

STexture* UploadImage(CImageFile* image, const char* name, const char* packName, uint32_t flags, int mode)
{
  TGUARD("UploadImage")
  if (!image || !name)
    return nullptr;
  STexNameParts* parts = static_cast<STexNameParts*>(HostAlloc(sizeof(STexNameParts), "UploadImage"));
  if (!TexSplitName(name, *parts))
    TextCopy(parts->mszBase, name);
  int slot = -1;
  for (int i = 0; i < gnTextures && slot < 0; i++)
  {
    STexture* tex = gTextures[i];
    if (tex && strcmp(TexKey(tex), parts->mszBase) == 0)
    {
      // A loaded record of this name wins, and the given image is not used.
      if (tex->mbLoaded)
      {
        HostFree(parts);
        return tex;
      }
      slot = i;
    }
  }
  if (slot < 0 && gnTextures >= kMaxTextures)
  {
    HostFree(parts);
    HostLog(eLogWarning, "UploadImage: too many textures\n");
    return nullptr;
  }
  // A new name goes to the end of the counted range instead of filling a gap.
  if (slot < 0)
    slot = gnTextures;
  STexture* tex = GLTexPrepare(slot, parts->mszBase, parts->mszShort, packName ? packName : "", flags, mode);
  HostFree(parts);
  tex->mnGLId = slot + kGLTexNameBase;
  STexSource source{};
  // An image that cannot be converted still yields a record, showing the not-found picture.
  if (!GLTexFromImage(image, flags, source))
    GLTexNotFoundSource(source);
  GLTexUpload(tex, source, mode, false);
  GLTexFreeSource(source);
  GLTexBind(gRenderer, nullptr);
  GLTexCover(slot);
  return tex;
  TUNGUARD
}
