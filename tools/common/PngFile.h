// Writing pictures the tools and the viewer make: 8-bit RGBA or RGB rows,
// top row first, as PNG files a person can open.
#pragma once

#include <cstdint>
#include <string>

// `channels` 3 (RGB) or 4 (RGBA); `pixels` holds width * height * channels
// bytes. False, with the reason in `error`, when the file cannot be written.
bool PngWriteFile(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
                  std::string& error);
