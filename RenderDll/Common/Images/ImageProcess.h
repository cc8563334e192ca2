// The two pixel services the texture manager applies before upload:
// resampling by exact area averaging and reduction to a 256-colour palette.
// A pixel is four bytes, byte 0 to byte 3 in memory order; which one is red
// is the caller's business. Resampling treats all four alike; quantizing
// uses bytes 0-2 and ignores byte 3. Everything is integer arithmetic.
#pragma once

#include <cstdint>

// Widest row either service takes: it keeps the 32-bit sums of the area
// averages (at most a side x 255) from overflowing.
constexpr int kImageProcessMaxSide = 1 << 24;

// Resizes src (oldWidth x oldHeight pixels, rows without gaps) into dst
// (newWidth x newHeight). Every destination pixel is the average of the
// source area it covers, weighted in integers, each byte truncated. A zero or
// negative destination size writes nothing; an empty source gives zero
// pixels.
void txImgResample(uint8_t* dst, int newWidth, int newHeight, const uint8_t* src, int oldWidth, int oldHeight);

// One row of oldWidth pixels into newWidth pixels.
void _txResampleX(uint8_t* dst, const uint8_t* src, int newWidth, int oldWidth);

// Reduces `count` pixels, in rows of `width`, to at most `colours` colours
// (at most 256): a palette of 4-byte entries (bytes 0-2 the colour, byte 3
// left as it was) and one index byte per pixel. `*indices` and `*palette`
// are the caller's arrays, or null to have them allocated from the host
// (tags "txImgQuantize indices" and "txImgQuantize palette"); a made palette
// has `colours` entries. On return `colours` is the number of entries made.
// Fewer than 1 colour wanted makes nothing and gives 0; more than 256 is
// taken as 256. `dither` non-zero diffuses the error (Floyd-Steinberg) over
// a nearest-colour map, else every pixel takes the colour of its median-cut
// box.
void txImgQuantize(const uint8_t* pixels, int count, int width, uint8_t** indices, uint8_t** palette,
                   int& colours, int dither);

// For every cell of a grid of 2^bits0 x 2^bits1 x 2^bits2 cells over bytes
// 0, 1 and 2 (each bits 1 to 8), the index of the palette entry (4 bytes
// each, `count` of them) nearest the cell's centre in squared distance, the
// lower index on ties. map[(a2 << (bits0 + bits1)) | (a1 << bits0) | a0].
void txInverseColorMap(const uint8_t* palette, int count, int bits0, int bits1, int bits2, uint8_t* map);
