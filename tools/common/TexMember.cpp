/*
 * Turns decoded four-byte pixels into texture pack members, a header with the pixel data behind
 * it. TexPlainMember and TexIndexedMember lay out the data, take the header from TexImageHeader
 * and join the two in TexPackMember; TexPlainMemberOf loads the picture from a file first. The
 * picture must have at least one pixel, since the average colour divides by the pixel count.
 */
#include "tools/common/TexMember.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Textures/Texture.h"

std::vector<uint8_t> TexPackMember(const STexPackHeader& header, const uint8_t* data, size_t size)
{
  std::vector<uint8_t> bytes(kTexHeaderSize);
  TexWriteHeader(bytes.data(), header);
  bytes.insert(bytes.end(), data, data + size);
  return bytes;
}

STexPackHeader TexImageHeader(const CImageFile& image, int kind)
{
  STexPackHeader header{};
  header.mnWidth = image.mWidth;
  header.mnHeight = image.mHeight;
  header.mnDataOffset = kTexHeaderSize;
  header.meKind = kind;
  const size_t count = size_t(image.mWidth) * image.mHeight;
  for (int c = 0; c < 3; c++)
  {
    // A 32-bit sum could overflow after about 16.8 million white pixels. The division truncates:
    // values 10 and 11 average to 10.
    unsigned long long sum = 0;
    for (size_t i = 0; i < count; i++)
      sum += image.mpPixels[i * 4 + c];
    header.mAvgColor[c] = int(sum / count);
  }
  return header;
}

std::vector<uint8_t> TexPlainMember(const CImageFile& image)
{
  const size_t count = size_t(image.mWidth) * image.mHeight;
  bool opaque = true;
  // One pixel with alpha 254 is enough to store the whole picture with four bytes a pixel.
  for (size_t i = 0; i < count && opaque; i++)
    opaque = image.mpPixels[i * 4 + 3] == 255;
  std::vector<uint8_t> data;
  data.reserve(count * (opaque ? 3 : 4));
  for (size_t i = 0; i < count; i++)
    data.insert(data.end(), image.mpPixels + i * 4, image.mpPixels + i * 4 + (opaque ? 3 : 4));
  return TexPackMember(TexImageHeader(image, opaque ? eTexKindRGB : eTexKindRGBA), data.data(), data.size());
}

bool TexIndexedMember(const CImageFile& image, std::vector<uint8_t>& member, std::string& error)
{
  const size_t count = size_t(image.mWidth) * image.mHeight;
  std::map<uint32_t, int> colours;
  for (size_t i = 0; i < count; i++)
  {
    uint32_t c;
    memcpy(&c, image.mpPixels + i * 4, 4);
    // The key is all four bytes, so one colour with two alphas takes two palette entries. The 0
    // holds the place until the sorted index is known.
    colours[c] = 0;
    if (colours.size() > 256)
    {
      error = "more than 256 colours";
      return false;
    }
  }
  // Darkest first: a picture drawn as a ramp gets its palette in ramp order,
  // which is what a procedure writing heats as indices needs.
  std::vector<uint32_t> order;
  for (const auto& entry : colours)
    order.push_back(entry.first);
  auto light = [](uint32_t c) { return (c & 255) + (c >> 8 & 255) + (c >> 16 & 255); };
  // Colours of equal light keep the map's key order, so the same set of colours gives the same
  // palette.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return light(a) < light(b); });
  // 1024 bytes of palette come first, then one index byte a pixel: a 4 x 4 picture takes 1040
  // bytes.
  std::vector<uint8_t> data(256 * 4 + count, 0);
  for (size_t i = 0; i < order.size(); i++)
  {
    memcpy(&data[i * 4], &order[i], 4);
    colours[order[i]] = int(i);
  }
  for (size_t i = order.size(); i < 256; i++)  // unused entries repeat the brightest
    memcpy(&data[i * 4], &order.back(), 4);
  for (size_t i = 0; i < count; i++)
  {
    uint32_t c;
    memcpy(&c, image.mpPixels + i * 4, 4);
    // The first loop entered every pixel's colour, so this lookup finds its index.
    data[256 * 4 + i] = uint8_t(colours[c]);
  }
  STexPackHeader header = TexImageHeader(image, eTexKindPaletted);
  header.mnFlags |= kTexHeaderOwnPalette;
  member = TexPackMember(header, data.data(), data.size());
  return true;
}

bool TexPlainMemberOf(const std::string& path, std::vector<uint8_t>& member, std::string& error)
{
  // The loader says nothing of a file it cannot open.
  if (!std::filesystem::is_regular_file(path))
  {
    error = "no picture file '" + path + "'";
    return false;
  }
  CImageFile* image = ImageLoad(path.c_str());
  const bool read = image && image->mpPixels;
  if (read)
    member = TexPlainMember(*image);
  else
    error = "cannot read the image '" + path + "' (" + gImageErrorText + ")";
  // An image can come back without pixels and still has to be freed; deleting null does nothing.
  delete image;
  return read;
}
