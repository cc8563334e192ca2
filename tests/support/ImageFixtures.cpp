/*
 * Builds test images in memory: TGA, PCX and GIF byte by byte, PNG and JPEG through libpng and
 * libjpeg. Each writer appends its parts to one TBytes in file order, and several header fields
 * can be set apart from the data they describe. Pixels are given top row first; TgaStoredRows and
 * GifInterlacedRows turn that into the order in which rows are stored, and the packers (TgaRle,
 * PcxLine, GifLzw) compress the result. The caller's arrays must cover the full width and height,
 * because rows are addressed by offset.
 */
#include "tests/support/ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <jpeglib.h>
#include <png.h>

namespace
{
// Low byte first: 320 gives 40 01.
void Put16(TBytes& out, int value)
{
  out.push_back((uint8_t)(value & 0xFF));
  out.push_back((uint8_t)(value >> 8 & 0xFF));
}

void Append(TBytes& out, const TBytes& more)
{
  out.insert(out.end(), more.begin(), more.end());
}
}  // namespace

// A linear congruential generator, so the same seed gives the same bytes on every run, and a
// shorter count gives a prefix of a longer one. Bits 16 to 23 are taken because the low bits of
// such a generator repeat quickly.
TBytes PatternBytes(size_t count, uint32_t seed)
{
  TBytes out(count);
  uint32_t state = seed * 2654435761u + 12345;
  for (auto& b : out)
  {
    state = state * 1103515245u + 12345u;
    b = (uint8_t)(state >> 16);
  }
  return out;
}

// --- TGA -------------------------------------------------------------------

namespace
{
// 5 bits per channel from the top of each 8-bit one; bit 15 carries alpha.
void Tga16(uint32_t argb, TBytes& out)
{
  // 0xFFFF8040 gives r = 31, g = 16, b = 8, stored as 08 FE: green is split, its low three bits in
  // the first byte and its high two in the second.
  const int r = argb >> 19 & 31, g = argb >> 11 & 31, b = argb >> 3 & 31;
  const int alpha = (argb >> 31) ? 0x80 : 0;
  out.push_back((uint8_t)((g & 7) << 5 | b));
  out.push_back((uint8_t)(alpha | r << 2 | g >> 3));
}

// Colours go out blue first. At 8 bits only the low byte of the value is kept, which serves grey
// images.
void TgaColour(uint32_t argb, int bits, TBytes& out)
{
  switch (bits)
  {
  case 8:
    out.push_back((uint8_t)argb);
    break;
  case 15:
  case 16:
    Tga16(argb, out);
    break;
  case 24:
    out.insert(out.end(), {(uint8_t)argb, (uint8_t)(argb >> 8), (uint8_t)(argb >> 16)});
    break;
  default:
    out.insert(out.end(), {(uint8_t)argb, (uint8_t)(argb >> 8), (uint8_t)(argb >> 16), (uint8_t)(argb >> 24)});
    break;
  }
}

bool TgaMapped(int type)
{
  return type == 1 || type == 9;
}

// One stored pixel as bytes.
TBytes TgaPixel(const STgaFixture& f, uint32_t value)
{
  // `value` is a map index for the mapped types and an ARGB colour otherwise; 16-bit grey takes
  // its grey from the low byte and its alpha from the top one.
  TBytes out;
  if (TgaMapped(f.mnType) && f.mnPixelSize == 8)
    out.push_back((uint8_t)value);
  else if ((f.mnType == 3 || f.mnType == 11) && f.mnPixelSize == 16)
    out.insert(out.end(), {(uint8_t)value, (uint8_t)(value >> 24)});  // grey, alpha
  else if (TgaMapped(f.mnType))
    Put16(out, (int)value);
  else
    TgaColour(value, f.mnPixelSize, out);
  return out;
}

// Run packets for repeats, raw packets between them; packets run on across
// rows.
TBytes TgaRle(const std::vector<TBytes>& pixels)
{
  TBytes out;
  size_t i = 0;
  while (i < pixels.size())
  {
    size_t run = 1;
    while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
      run++;
    // A packet starts with its count less one, and the high bit marks a run, so a packet covers 1
    // to 128 pixels. A A A B C C becomes 82 A, 00 B, 81 C.
    if (run > 1)
    {
      out.push_back((uint8_t)(0x80 | (run - 1)));
      Append(out, pixels[i]);
      i += run;
      continue;
    }
    size_t raw = 1;
    // Stops in front of a pixel equal to the one after it, so that the pair can open a run packet.
    while (i + raw < pixels.size() && raw < 128 &&
           !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
      raw++;
    out.push_back((uint8_t)(raw - 1));
    for (size_t k = 0; k < raw; k++)
      Append(out, pixels[i + k]);
    i += raw;
  }
  return out;
}
}  // namespace

std::vector<int> TgaStoredRows(int height, bool topOrigin, int interleave)
{
  // Interleave 1 stores every second line and then the rest, 2 does so in steps of four. Five rows
  // from the top with interleave 1 come out as 0, 2, 4, 1, 3.
  const int step = interleave == 1 ? 2 : interleave == 2 ? 4 : 1;
  std::vector<int> rows;
  for (int base = 0; base < step; base++)
    for (int line = base; line < height; line += step)
      rows.push_back(topOrigin ? line : height - 1 - line);
  return rows;
}

TBytes WriteTga(const STgaFixture& f)
{
  // mbMap adds a colour map even to a type that does not index it, so a reader has to step over
  // it.
  const bool map = f.mbMap || TgaMapped(f.mnType);
  TBytes out;
  out.push_back((uint8_t)f.mnIdLength);
  out.push_back(map ? 1 : 0);
  out.push_back((uint8_t)f.mnType);
  Put16(out, map ? f.mnMapFirst : 0);
  Put16(out, map ? (int)f.mMap.size() : 0);
  out.push_back(map ? (uint8_t)f.mnMapEntrySize : 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, f.mnWidth);
  Put16(out, f.mnHeight);
  out.push_back((uint8_t)f.mnPixelSize);
  const int alphaBits = f.mnPixelSize == 32 || f.mnPixelSize == 16 ? 8 : 0;
  // Bits 4 and 5 give the origin and the top two bits the interleave; they must agree with the row
  // and column order used below.
  out.push_back((uint8_t)(alphaBits | (f.mbRightToLeft ? 0x10 : 0) | (f.mbTopOrigin ? 0x20 : 0) | f.mnInterleave << 6));
  Append(out, PatternBytes(f.mnIdLength, 7));
  // The top bit is forced on so that entries with room for alpha are opaque; 8-bit and 24-bit
  // entries drop it.
  if (map)
    for (uint32_t entry : f.mMap)
      TgaColour(entry | 0x80000000u, f.mnMapEntrySize, out);
  std::vector<TBytes> stored;
  for (int row : TgaStoredRows(f.mnHeight, f.mbTopOrigin, f.mnInterleave))
    for (int i = 0; i < f.mnWidth; i++)
    {
      const int x = f.mbRightToLeft ? f.mnWidth - 1 - i : i;
      stored.push_back(TgaPixel(f, f.mPixels[(size_t)row * f.mnWidth + x]));
    }
  // Types from 9 up are the run-length forms of the plain ones.
  if (f.mnType >= 9)
    Append(out, TgaRle(stored));
  else
    for (const TBytes& pixel : stored)
      Append(out, pixel);
  return out;
}

// --- PCX -------------------------------------------------------------------

namespace
{
void PcxLine(const uint8_t* line, int count, TBytes& out)
{
  // A byte with its top two bits set is a count of up to 63 for the byte after it. A single value
  // of 0xC0 or more would be read as a count, so it gets a count of one: 05 05 05 C8 becomes C3 05
  // C1 C8.
  int i = 0;
  while (i < count)
  {
    int run = 1;
    while (i + run < count && run < 63 && line[i + run] == line[i])
      run++;
    if (run > 1 || line[i] >= 0xC0)
      out.push_back((uint8_t)(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}
}  // namespace

TBytes WritePcx(const SPcxFixture& f)
{
  // Unless the fixture sets a length, lines are padded to an even number of bytes: width 5 gives
  // 6.
  const int lineBytes = f.mnLineBytes ? f.mnLineBytes : (f.mnWidth + 1) & ~1;
  TBytes out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  // The header holds the last column and row, not the size: width 320 is stored as 319, 3F 01.
  out[8] = (uint8_t)((f.mnWidth - 1) & 0xFF);
  out[9] = (uint8_t)((f.mnWidth - 1) >> 8);
  out[10] = (uint8_t)((f.mnHeight - 1) & 0xFF);
  out[11] = (uint8_t)((f.mnHeight - 1) >> 8);
  out[65] = (uint8_t)f.mnPlanes;
  // Lets the header claim a line length other than the one the data uses; a negative value means
  // the true one.
  const int field = f.mnFieldLineBytes >= 0 ? f.mnFieldLineBytes : lineBytes;
  out[66] = (uint8_t)(field & 0xFF);
  out[67] = (uint8_t)(field >> 8);
  out[68] = 1;
  TBytes line(lineBytes, 0);
  for (int y = 0; y < f.mnHeight; y++)
  {
    // Bytes past the width keep the zeros `line` was made with; a line shorter than the width cuts
    // the row. Every plane repeats the same bytes.
    const int copy = f.mnWidth < lineBytes ? f.mnWidth : lineBytes;
    memcpy(line.data(), f.mIndices.data() + (size_t)y * f.mnWidth, copy);
    for (int plane = 0; plane < f.mnPlanes; plane++)
      PcxLine(line.data(), lineBytes, out);
  }
  if (f.mbMarker)
    out.push_back(12);
  Append(out, f.mPalette);
  return out;
}

// --- GIF -------------------------------------------------------------------

namespace
{
// Packs codes from the lowest bit up. The codes 4, 1, 5 at three bits each give 4C 01. Fewer than
// 8 bits remain between calls, so a 12-bit code always fits the buffer.
class CBitWriter
{
public:
  void mfPut(int code, int width)
  {
    mnBuffer |= (uint32_t)code << mnHave;
    mnHave += width;
    while (mnHave >= 8)
    {
      mOut.push_back((uint8_t)mnBuffer);
      mnBuffer >>= 8;
      mnHave -= 8;
    }
  }
  TBytes mfFinish()
  {
    if (mnHave > 0)
      mOut.push_back((uint8_t)mnBuffer);
    return mOut;
  }

private:
  TBytes mOut;
  uint32_t mnBuffer = 0;
  int mnHave = 0;
};
}  // namespace

// Grows the current string, held as its code in `prefix`, while the table knows it, then emits it
// and adds the string with one more index. With a minimum size of 2, the indices 1 1 1 1 give 4
// (clear), 1, 6, 1 at three bits and 5 (end) at four. Indices must be below the clear code.
TBytes GifLzw(const TBytes& indices, int minCodeSize, bool clearWhenFull)
{
  const int clear = 1 << minCodeSize;
  CBitWriter bits;
  std::unordered_map<uint32_t, int> table;
  int width = minCodeSize + 1;
  // The clear code is followed by the end code, so the first free entry is two above it.
  int next = clear + 2;
  bits.mfPut(clear, width);
  if (indices.empty())
  {
    bits.mfPut(clear + 1, width);
    return bits.mfFinish();
  }
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); i++)
  {
    const uint32_t key = (uint32_t)prefix << 8 | indices[i];
    auto found = table.find(key);
    if (found != table.end())
    {
      prefix = found->second;
      continue;
    }
    bits.mfPut(prefix, width);
    // The decoder learns each entry one code later, so the width grows once
    // the entry about to be made no longer fits.
    if (next >= (1 << width) && width < 12)
      width++;
    if (next < 4096)
      table[key] = next++;
    // At 4096 entries the table is full. Either it is cleared and the width starts over, or it
    // stays frozen and codes go on at 12 bits.
    if (next == 4096 && clearWhenFull)
    {
      bits.mfPut(clear, width);
      table.clear();
      width = minCodeSize + 1;
      next = clear + 2;
    }
    prefix = indices[i];
  }
  bits.mfPut(prefix, width);
  // The end code follows the same width rule as any code after an emitted one, though no entry is
  // added here.
  if (next >= (1 << width) && width < 12)
    width++;
  bits.mfPut(clear + 1, width);
  return bits.mfFinish();
}

// Ten rows come out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
std::vector<int> GifInterlacedRows(int height)
{
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  std::vector<int> rows;
  for (int pass = 0; pass < 4; pass++)
    for (int y = kStart[pass]; y < height; y += kStep[pass])
      rows.push_back(y);
  return rows;
}

// 300 bytes become a block of 255, one of 45 and the closing zero; empty input gives just the
// zero.
TBytes GifSubBlocks(const TBytes& data)
{
  TBytes out;
  for (size_t at = 0; at < data.size(); at += 255)
  {
    const size_t n = data.size() - at < 255 ? data.size() - at : 255;
    out.push_back((uint8_t)n);
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
  }
  out.push_back(0);
  return out;
}

TBytes WriteGif(const SGifFixture& f)
{
  const char* signature = f.mb89a ? "GIF89a" : "GIF87a";
  TBytes out(signature, signature + 6);
  Put16(out, f.mnScreenWidth ? f.mnScreenWidth : f.mnWidth);
  Put16(out, f.mnScreenHeight ? f.mnScreenHeight : f.mnHeight);
  // The low three bits hold the table's bit count less one, so 8 bits give F7; mGlobal must then
  // hold 256 RGB triples.
  out.push_back(f.mnGlobalBits ? (uint8_t)(0x80 | 0x70 | (f.mnGlobalBits - 1)) : 0);
  out.push_back((uint8_t)f.mnBackground);
  out.push_back((uint8_t)f.mnAspect);
  if (f.mnGlobalBits)
    Append(out, f.mGlobal);
  if (f.mbComment)
  {
    out.insert(out.end(), {0x21, 0xFE});
    Append(out, GifSubBlocks({'t', 'e', 's', 't'}));
    out.insert(out.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  }
  if (f.mnTransparent >= 0)
    out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, (uint8_t)f.mnTransparent, 0});
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, f.mnWidth);
  Put16(out, f.mnHeight);
  out.push_back((uint8_t)((f.mnLocalBits ? 0x80 | (f.mnLocalBits - 1) : 0) | (f.mbInterlaced ? 0x40 : 0)));
  if (f.mnLocalBits)
    Append(out, f.mLocal);
  // A local table takes precedence over the global one. GIF allows no code size below 2, so a
  // one-bit table still uses 2 unless the fixture sets its own.
  const int tableBits = f.mnLocalBits ? f.mnLocalBits : f.mnGlobalBits;
  const int minCodeSize = f.mnMinCodeSize ? f.mnMinCodeSize : (tableBits < 2 ? 2 : tableBits);
  TBytes order;
  if (f.mbInterlaced)
  {
    for (int row : GifInterlacedRows(f.mnHeight))
      order.insert(order.end(), f.mIndices.begin() + (size_t)row * f.mnWidth,
                   f.mIndices.begin() + (size_t)(row + 1) * f.mnWidth);
  }
  else
    order = f.mIndices;
  out.push_back((uint8_t)minCodeSize);
  Append(out, GifSubBlocks(GifLzw(order, minCodeSize, f.mbClearWhenFull)));
  out.push_back(0x3B);
  return out;
}

// --- PNG -------------------------------------------------------------------

namespace
{
int PngChannels(int colorType)
{
  switch (colorType)
  {
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_PALETTE:
    return 1;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return 2;
  case PNG_COLOR_TYPE_RGB:
    return 3;
  default:
    return 4;
  }
}

// libpng delivers the file in pieces, so each call appends.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
  TBytes& out = *static_cast<TBytes*>(png_get_io_ptr(png));
  out.insert(out.end(), data, data + length);
}

void PngFlush(png_structp) {}

// A fixture the library refuses is a mistake in the test itself.
void PngFail(png_structp, png_const_charp message)
{
  // libpng requires that its error handler does not return, hence the abort.
  fprintf(stderr, "WritePng: %s\n", message);
  abort();
}

// One row of samples packed at the file's depth, most significant first.
TBytes PngRow(const SPngFixture& f, int y)
{
  const int samples = f.mnWidth * PngChannels(f.mnColorType);
  const uint16_t* in = f.mSamples.data() + (size_t)y * samples;
  TBytes row;
  if (f.mnDepth == 16)
  {
    for (int i = 0; i < samples; i++)
      row.insert(row.end(), {(uint8_t)(in[i] >> 8), (uint8_t)in[i]});
    return row;
  }
  // Rounded up to whole bytes: three samples of 4 bits take two. Samples must fit the depth, or
  // they would spill into their neighbours; A and B at 4 bits pack to AB.
  row.assign(((size_t)samples * f.mnDepth + 7) / 8, 0);
  for (int i = 0; i < samples; i++)
  {
    const int bit = i * f.mnDepth;
    row[bit / 8] |= (uint8_t)(in[i] << (8 - f.mnDepth - bit % 8));
  }
  return row;
}
}  // namespace

TBytes WritePng(const SPngFixture& f)
{
  TBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, f.mnWidth, f.mnHeight, f.mnDepth, f.mnColorType,
               f.mbInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!f.mPalette.empty())
    png_set_PLTE(png, info, (png_const_colorp)f.mPalette.data(), (int)f.mPalette.size() / 3);
  // For a palette image mTrns is a list of alphas; otherwise its first two bytes, high byte first,
  // are one key value used for grey and for all three colours.
  if (!f.mTrns.empty() && f.mnColorType == PNG_COLOR_TYPE_PALETTE)
    png_set_tRNS(png, info, f.mTrns.data(), (int)f.mTrns.size(), nullptr);
  else if (!f.mTrns.empty())
  {
    png_color_16 key{};
    key.gray = key.red = (png_uint_16)(f.mTrns[0] << 8 | f.mTrns[1]);
    key.green = key.blue = key.red;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // png_write_image takes all rows at once, since interlacing passes over the image several times,
  // so the rows must live until it returns.
  std::vector<TBytes> rows;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < f.mnHeight; y++)
    rows.push_back(PngRow(f, y));
  for (TBytes& row : rows)
    pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// --- JPEG ------------------------------------------------------------------

TBytes WriteJpeg(int width, int height, int components, const TBytes& samples, int quality)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller,
  // hence the copy and free at the end.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // Must be set before jpeg_set_defaults, which chooses its settings from the input colour space.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height)
  {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + (size_t)cinfo.next_scanline * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  TBytes out(buffer, buffer + size);
  free(buffer);
  return out;
}
