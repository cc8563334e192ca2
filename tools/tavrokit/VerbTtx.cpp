// tavrokit ttx: texture packs.
//   ttx <pack.ttx> [--tc dxt1|dxt3|dxt5] [--indexed] <name>=<image>...
// Each image (PNG, TGA, JPEG; the decoder goes by content) becomes the member
// <name>: RGB when every pixel is opaque, else RGBA, behind its 108-byte
// header. With --tc each also gets a member <name>_tc holding the whole DXT
// mip chain, sized up to powers of two first (builds without the DXT
// compressor refuse --tc). After --indexed, images of at most 256 colours
// become paletted members with their own palette, darkest colour first (the
// palette procedural textures draw through).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "Shared/Util/Text.h"
#include "tools/common/TexMember.h"
#include "tools/common/ToolFail.h"

#ifdef TAVRO_KIT_SQUISH
#include <squish.h>
#endif

namespace
{
constexpr const char* kVerb = "ttx";

using Bytes = std::vector<uint8_t>;

struct SMember
{
  std::string mName;
  Bytes mBytes;
};

#ifdef TAVRO_KIT_SQUISH
int SquishFlags(int kind)
{
  const int format = kind == eTexKindDXT1 ? squish::kDxt1 : kind == eTexKindDXT3 ? squish::kDxt3 : squish::kDxt5;
  return format | squish::kColourClusterFit;
}

// The whole chain down to 1 x 1, each level the 2 x 2 average of the one
// above, as the renderer builds uncompressed chains.
Bytes Compressed(const CImageFile& image, int kind)
{
  int width = TexPow2(image.mWidth, false), height = TexPow2(image.mHeight, false);
  Bytes level(size_t(width) * height * 4);
  txImgResample(level.data(), width, height, image.mpPixels, image.mWidth, image.mHeight);
  STexPackHeader header = TexImageHeader(image, kind);
  header.mnWidth = width;
  header.mnHeight = height;
  Bytes chain;
  for (;;)
  {
    Bytes blocks(size_t(TexDxtLevelSize(kind, width, height)));
    squish::CompressImage(level.data(), width, height, blocks.data(), SquishFlags(kind));
    chain.insert(chain.end(), blocks.begin(), blocks.end());
    if (width == 1 && height == 1)
      break;
    Bytes next(size_t(TexHalf(width)) * TexHalf(height) * 4);
    TexMip2x2(level.data(), width, height, next.data());
    level.swap(next);
    width = TexHalf(width);
    height = TexHalf(height);
  }
  return TexPackMember(header, chain.data(), chain.size());
}
#endif

bool KindOf(const char* name, int& kind)
{
  const struct
  {
    const char* mszName;
    int mnKind;
  } kKinds[] = {{"dxt1", eTexKindDXT1}, {"dxt3", eTexKindDXT3}, {"dxt5", eTexKindDXT5}};
  for (const auto& known : kKinds)
    if (strcmp(known.mszName, name) == 0)
      kind = known.mnKind;
  return kind != 0;
}

// name=path into its members.
bool AddImage(const std::string& argument, int tcKind, bool indexed, std::vector<SMember>& members)
{
  const size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0)
    return ToolFail(kVerb, "expected <name>=<image>, got '%s'", argument.c_str()) == 0;
  const std::string name = argument.substr(0, equals), path = argument.substr(equals + 1);
  if (name.size() + strlen(kTexCompressedSuffix) >= size_t(kResNameSize))
    return ToolFail(kVerb, "member name '%s' is too long", name.c_str()) == 0;
  CImageFile* image = ImageLoad(path.c_str());
  if (!image || !image->mpPixels)
  {
    delete image;
    return ToolFail(kVerb, "cannot read the image '%s' (%s)", path.c_str(), gImageErrorText) == 0;
  }
  std::string why;
  Bytes member;
  if (indexed && !TexIndexedMember(*image, member, why))
  {
    delete image;
    return ToolFail(kVerb, "cannot index '%s': %s", path.c_str(), why.c_str()) == 0;
  }
  members.push_back({name, indexed ? member : TexPlainMember(*image)});
#ifdef TAVRO_KIT_SQUISH
  if (tcKind)
    members.push_back({name + kTexCompressedSuffix, Compressed(*image, tcKind)});
#else
  (void)tcKind;
#endif
  delete image;
  return true;
}

bool WriteMembers(CResFile& pack, const char* path, const std::vector<SMember>& members)
{
  remove(path);
  if (pack.Open(RA_CREATE) != 1)
    return ToolFail(kVerb, "%s", pack.mfGetError()) == 0;
  for (const SMember& member : members)
  {
    SResDirEntry entry = {};
    snprintf(entry.mszName, sizeof entry.mszName, "%s", member.mName.c_str());
    entry.mnSize = int(member.mBytes.size());
    entry.mnType = kResTypeStored;
    entry.mpData = const_cast<uint8_t*>(member.mBytes.data());
    if (pack.mfFileAdd(&entry) < 0)
      return ToolFail(kVerb, "%s", pack.mfGetError()) == 0;
  }
  if (pack.mfFlush() != 1)
    return ToolFail(kVerb, "%s", pack.mfGetError()) == 0;
  return true;
}

// The pack's cache slot is emptied before the host that owns its blocks goes.
bool WritePack(const char* path, const std::vector<SMember>& members)
{
  int slot;
  bool written;
  {
    CResFile pack(path);
    slot = pack.mfGetSlot();
    written = WriteMembers(pack, path, members);
  }
  CResFile::mfReleaseSlot(slot);
  return written;
}
}  // namespace

int VerbTtx(int argc, char** argv)
{
  if (argc < 2)
    return ToolFail(kVerb, "usage: tavrokit ttx <pack.ttx> [--tc dxt1|dxt3|dxt5] [--indexed] <name>=<image>...");
  int tcKind = 0;
  bool indexed = false;
  std::vector<SMember> members;
  for (int i = 1; i < argc; i++)
  {
    if (strcmp(argv[i], "--tc") == 0)
    {
#ifndef TAVRO_KIT_SQUISH
      return ToolFail(kVerb, "this build has no DXT compressor: --tc is not available");
#endif
      if (i + 1 >= argc || !KindOf(argv[++i], tcKind))
        return ToolFail(kVerb, "--tc takes dxt1, dxt3 or dxt5");
      continue;
    }
    if (strcmp(argv[i], "--indexed") == 0)
    {
      indexed = true;
      continue;
    }
    for (const SMember& member : members)
      if (TextEqualNoCase(member.mName.c_str(), std::string(argv[i]).substr(0, std::string(argv[i]).find('=')).c_str()))
        return ToolFail(kVerb, "member '%s' given twice", member.mName.c_str());
    if (!AddImage(argv[i], tcKind, indexed, members))
      return 1;
  }
  if (members.empty())
    return ToolFail(kVerb, "no images given");
  return WritePack(argv[0], members) ? 0 : 1;
}
