// What the OpenGL back-end needs to talk to a driver it loads at run time:
// the GL types and constants, the calling convention, and the window-system
// types of the WGL and GDI pixel-format functions. No system GL or Windows
// header is needed; a system GL header included before or after this one
// agrees with it (same typedefs, guarded constants).
#pragma once

#include <cstddef>
#include <cstdint>

// The drivers' calling convention (only 32-bit Windows tells it apart).
#if defined(_WIN32)
#define TAVRO_GLAPI __stdcall
#else
#define TAVRO_GLAPI
#endif

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

#include "RenderDll/Lumex_dll/GLConsts.h"

// Window-system handles: a window's device context and a rendering context.
// Opaque here; the platform layer converts its own handles.
struct SGLDeviceContext;
struct SGLRenderContext;
using TGLDeviceContext = SGLDeviceContext*;
using TGLRenderContext = SGLRenderContext*;

// A pixel format as the WGL and GDI functions read and fill it (the Windows
// record, byte for byte).
struct SGLPixelFormat
{
  uint16_t mnSize;
  uint16_t mnVersion;
  uint32_t mnFlags;
  uint8_t mnPixelType;
  uint8_t mnColorBits;
  uint8_t mnRedBits;
  uint8_t mnRedShift;
  uint8_t mnGreenBits;
  uint8_t mnGreenShift;
  uint8_t mnBlueBits;
  uint8_t mnBlueShift;
  uint8_t mnAlphaBits;
  uint8_t mnAlphaShift;
  uint8_t mnAccumBits;
  uint8_t mnAccumRedBits;
  uint8_t mnAccumGreenBits;
  uint8_t mnAccumBlueBits;
  uint8_t mnAccumAlphaBits;
  uint8_t mnDepthBits;
  uint8_t mnStencilBits;
  uint8_t mnAuxBuffers;
  uint8_t mnLayerType;
  uint8_t mnReserved;
  uint32_t mnLayerMask;
  uint32_t mnVisibleMask;
  uint32_t mnDamageMask;
};
static_assert(sizeof(SGLPixelFormat) == 40, "pixel format record is 40 bytes");
static_assert(offsetof(SGLPixelFormat, mnLayerMask) == 28, "pixel format layout");

// Flags of SGLPixelFormat::mnFlags.
inline constexpr uint32_t kPfdDoubleBuffer = 0x00000001;
inline constexpr uint32_t kPfdStereo = 0x00000002;
inline constexpr uint32_t kPfdDrawToWindow = 0x00000004;
inline constexpr uint32_t kPfdDrawToBitmap = 0x00000008;
inline constexpr uint32_t kPfdSupportGdi = 0x00000010;
inline constexpr uint32_t kPfdSupportOpenGL = 0x00000020;
inline constexpr uint32_t kPfdGenericFormat = 0x00000040;
inline constexpr uint32_t kPfdNeedPalette = 0x00000080;
inline constexpr uint32_t kPfdNeedSystemPalette = 0x00000100;
inline constexpr uint32_t kPfdSwapLayerBuffers = 0x00000800;
inline constexpr uint32_t kPfdGenericAccelerated = 0x00001000;
inline constexpr uint8_t kPfdTypeRgba = 0;
inline constexpr uint8_t kPfdMainPlane = 0;
