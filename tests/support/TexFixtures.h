// Texture packs for tests, benchmarks and fuzz seeds: members with their
// 108-byte header, and whole ".ttx" files written through CResFile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct STtxMember
{
  std::string mName;
  std::vector<uint8_t> mBytes;
};

// A member of `kind` holding `data` after its header (`ownPalette`: data
// begin with 256 palette entries). Average colour from `avg` (0..255).
std::vector<uint8_t> TtxMember(int width, int height, int kind, const std::vector<uint8_t>& data,
                               bool ownPalette = false, const int* avg = nullptr);

// Writes a pack (stored members) and releases its cache slot, so the next
// reader sees the file as written. False when it cannot be written.
bool WriteTtx(const std::string& path, const std::vector<STtxMember>& members);

// Deterministic pixels: `channels` bytes per texel, every byte distinct
// enough that filters and conversions show in each of them.
std::vector<uint8_t> TexPattern(int width, int height, int channels, unsigned seed = 1);
