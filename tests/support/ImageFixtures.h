// Small image encoders for the decoder tests and benchmarks. TGA, PCX and
// GIF are written here from the format descriptions; PNG and JPEG go through
// libpng and libjpeg. Every fixture is made from source values the caller
// keeps, so expected pixels come from those values and not from a decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using TBytes = std::vector<uint8_t>;

// Deterministic bytes for test content.
TBytes PatternBytes(size_t count, uint32_t seed);

// --- TGA -------------------------------------------------------------------

struct STgaFixture
{
  int mnType = 2;            // 1, 2, 3, 9, 10, 11
  int mnPixelSize = 24;      // bits per stored pixel
  bool mbTopOrigin = false;  // rows stored from the top
  bool mbRightToLeft = false;  // each row stored from its right end
  int mnInterleave = 0;      // 0 none, 1 two-way, 2 four-way
  int mnIdLength = 0;
  // Colour map (types 1 and 9, or any type with mbMap).
  bool mbMap = false;
  int mnMapFirst = 0;
  int mnMapEntrySize = 24;
  std::vector<uint32_t> mMap;  // 0xRRGGBB entries, first index onward
  int mnWidth = 0;
  int mnHeight = 0;
  // One value per pixel, top row first: 0xAARRGGBB for true colour, the grey
  // level for grey (0xAA0000GG for 16-bit grey with alpha), the map index for
  // colour-mapped types.
  std::vector<uint32_t> mPixels;
};

TBytes WriteTga(const STgaFixture& fixture);

// The rows of the file in the order they are stored, as image rows from the
// top: every row once, interleaved passes one after another.
std::vector<int> TgaStoredRows(int height, bool topOrigin, int interleave);

// --- PCX -------------------------------------------------------------------

struct SPcxFixture
{
  int mnWidth = 0;
  int mnHeight = 0;
  int mnLineBytes = 0;       // bytes stored per line; 0: the width rounded up to even
  int mnFieldLineBytes = -1; // the header's bytes-per-line field; -1: mnLineBytes
  int mnPlanes = 1;
  bool mbMarker = true;  // the 12 byte before the palette
  TBytes mIndices;       // width x height
  TBytes mPalette;       // 768 bytes
};

TBytes WritePcx(const SPcxFixture& fixture);

// --- GIF -------------------------------------------------------------------

struct SGifFixture
{
  bool mb89a = true;
  int mnScreenWidth = 0;  // 0: the image's
  int mnScreenHeight = 0;
  int mnAspect = 0;
  int mnBackground = 0;  // the screen's background index
  int mnGlobalBits = 0;  // 0: no global table
  TBytes mGlobal;        // 3 << mnGlobalBits bytes
  int mnLocalBits = 0;   // 0: no local table
  TBytes mLocal;
  int mnTransparent = -1;  // a graphic control block with this index
  bool mbComment = false;  // a comment and an application extension first
  bool mbInterlaced = false;
  int mnMinCodeSize = 0;       // 0: the table's bits, at least 2
  bool mbClearWhenFull = true; // else the full table is kept (no clear code)
  int mnWidth = 0;
  int mnHeight = 0;
  TBytes mIndices;  // width x height, top row first
};

TBytes WriteGif(const SGifFixture& fixture);

// LZW codes of `indices`, packed least significant bit first, as one run of
// data (not yet in sub-blocks).
TBytes GifLzw(const TBytes& indices, int minCodeSize, bool clearWhenFull);

// Image rows in the order an interlaced GIF stores them.
std::vector<int> GifInterlacedRows(int height);

// Data split into sub-blocks of up to 255 bytes, ending in a zero block.
TBytes GifSubBlocks(const TBytes& data);

// --- PNG and JPEG ----------------------------------------------------------

struct SPngFixture
{
  int mnWidth = 0;
  int mnHeight = 0;
  int mnColorType = 2;  // PNG colour type
  int mnDepth = 8;
  bool mbInterlaced = false;
  // Samples at the file's depth, channels of each pixel in order, top row
  // first (a palette index for palette images).
  std::vector<uint16_t> mSamples;
  TBytes mPalette;  // RGB triples
  TBytes mTrns;     // palette alpha, or the 2-byte samples of the grey/RGB key
};

TBytes WritePng(const SPngFixture& fixture);

// `components` 1 (grey), 3 (RGB) or 4 (CMYK) samples per pixel.
TBytes WriteJpeg(int width, int height, int components, const TBytes& samples, int quality);
