// Texture pack members as "tavrokit ttx" writes them, for every tool that
// puts pictures into packs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RenderDll/Common/Textures/TexturePack.h"

class CImageFile;

// The 108-byte header, then `size` bytes of data.
std::vector<uint8_t> TexPackMember(const STexPackHeader& header, const uint8_t* data, size_t size);
// The picture's sides and average colour, data right behind the header.
STexPackHeader TexImageHeader(const CImageFile& image, int kind);
// RGB when every pixel is opaque, else RGBA.
std::vector<uint8_t> TexPlainMember(const CImageFile& image);
// A paletted member holding its own palette, darkest colour first; false
// when the picture has more than 256 colours.
bool TexIndexedMember(const CImageFile& image, std::vector<uint8_t>& member, std::string& error);

// The picture file at `path` (any format the decoders take) as a plain
// member; false with the decoder's message.
bool TexPlainMemberOf(const std::string& path, std::vector<uint8_t>& member, std::string& error);
