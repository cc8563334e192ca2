// Texture fillers: one per usable texture format, each converting the
// texture code's pixels into locked surface memory of its format.
#pragma once

#include <cstdint>

#include "RenderDll/Quarn_dll/D3DRender.h"

// One level of a texture as the texture code keeps it: 32-bit pixels
// 0xAARRGGBB for colour formats, 8-bit heights for bump formats, the
// compressed blocks for DXT formats (mnBytes of them).
struct SD3DMipLevel
{
  int mnWidth;
  int mnHeight;
  const void* mpPixels;
  int mnBytes;
};

class CD3DTexFiller
{
public:
  explicit CD3DTexFiller(SPixFormat* format) : mpFormat(format) {}
  virtual ~CD3DTexFiller() = default;
  // Converts `level` into `surface`, row by row at the surface's pitch; what
  // the surface cannot hold is left out.
  virtual void mfUploadMipmap(const SD3DMipLevel& level, const SD3DLocked& surface) const = 0;
  // The variant this filler reads (bump fillers read heights).
  virtual bool mfReadsHeights() const { return false; }

  SPixFormat* mpFormat;
};

// A filler for format `which`, bound to `format`, from the host allocator;
// free it with D3DFreeFiller.
CD3DTexFiller* D3DMakeFiller(EPixFormat which, SPixFormat* format);
void D3DFreeFiller(CD3DTexFiller* filler);

// The 16-bit conversions of one texel 0xAARRGGBB.
uint16_t D3DTexel1555(uint32_t p);
uint16_t D3DTexel0555(uint32_t p);
uint16_t D3DTexel4444(uint32_t p);
uint16_t D3DTexel0565(uint32_t p);
