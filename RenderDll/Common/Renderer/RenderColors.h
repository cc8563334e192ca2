// The renderer's default colour table: 256 opaque colours that client
// effects take by an object's palette index.
#pragma once

#include <cstdint>

inline constexpr int kDefaultColors = 256;

// Red, green, blue and alpha of entry `index` (taken modulo 256).
const uint8_t* RenderDefaultColor(int index);
