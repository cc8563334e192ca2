// The pixel work of the texture manager that needs no driver: conversion of
// source pixels to 32-bit pixels in the upload byte order, power-of-two
// sizes, the two mipmap filters, the bump height channel and normal maps.
// A 32-bit pixel is r, g, b, a in memory order, or b, g, r, a when `bgr`.
#pragma once

#include <cstdint>

// Paletted: each index through `palette` (256 entries r, g, b, a). Without
// FT_HASALPHA in `flags` the palette alpha is used and FT_HASALPHA comes back
// when a used entry is not opaque; with it, alpha = max(r, g, b). Returns the
// flags to add.
uint32_t TexConvertPaletted(const uint8_t* indices, int count, const uint8_t* palette, uint32_t flags, bool bgr,
                            uint8_t* out);
// r, g, b (alpha 255) or r, g, b, a sources.
void TexConvertRGB(const uint8_t* src, int count, bool bgr, uint8_t* out);
void TexConvertRGBA(const uint8_t* src, int count, bool bgr, uint8_t* out);

// One side to a power of two: up (a power of two stays) or down; 0 for n < 1.
int TexPow2(int n, bool roundDown);

// Size of the next mip level: each side halves, never below 1.
inline int TexHalf(int side)
{
  return side > 1 ? side / 2 : 1;
}

// The next level of a w x h level into dst (TexHalf(w) x TexHalf(h)):
// 2 x 2 averages (a side of 1 repeats its texel), or the 3 x 3 weighted
// filter 1 2 1 / 2 4 2 / 1 2 1 centred on (2x, 2y), wrapping at the edges.
// Channels are truncated.
void TexMip2x2(const uint8_t* src, int width, int height, uint8_t* dst);
void TexMip3x3(const uint8_t* src, int width, int height, uint8_t* dst);

// One height byte per texel by the bump flags of `flags` (green, red, blue,
// alpha; none of them: (r + g + b) / 3).
void TexHeightChannel(const uint8_t* pixels, int count, uint32_t flags, bool bgr, uint8_t* out);

// Normal map of w x h heights with wrap-around: bytes n.z, -n.x, n.y (each
// x 127 + 128) and 255.
void TexNormalMap(const uint8_t* heights, int width, int height, float strength, uint8_t* out);
// The next level of a normal map: 2 x 2 normals weighted by alpha, the sum
// normalised (zero: (0, 0, 1)), alpha = |sum| x 0.25 x 255.
void TexNormalMip(const uint8_t* src, int width, int height, uint8_t* dst);
