// LZSS as resource packs store it: a 4096-byte ring whose first 4078 bytes
// start as spaces and whose write position starts at 4078; a flag byte
// before every group of eight items, read from its lowest bit up (1 = one
// literal byte, 0 = a two-byte reference of 3 to 18 bytes into the ring).
#pragma once

#include <cstdint>

inline constexpr int kLzssRingSize = 4096;
inline constexpr int kLzssMinMatch = 3;
inline constexpr int kLzssMaxMatch = 18;
inline constexpr int kLzssStart = kLzssRingSize - kLzssMaxMatch;  // first write position

// The largest stream the encoder writes for `size` input bytes: every item a
// literal, one flag byte per eight items.
int64_t LzssEncodeBound(int64_t size);

// The most a stream of `size` bytes can produce: 18 bytes for every two
// input bytes, flag bytes left out of the count.
int64_t LzssDecodeBound(int64_t size);

// Encodes `size` bytes into `out` and returns the stream's length, or -1 when
// `capacity` cannot hold it (LzssEncodeBound(size) always can). The search
// trees come from the host (tag "malloc"); no memory gives -1 as well.
int LzssEncode(const uint8_t* in, int size, uint8_t* out, int capacity);

// Decodes until the input is used up or `capacity` bytes are produced and
// returns how many were produced. A reference cut off by the end of the
// input ends the stream. Ring bytes never written read as spaces below the
// start position and as zeros from it on.
int LzssDecode(const uint8_t* in, int size, uint8_t* out, int capacity);
