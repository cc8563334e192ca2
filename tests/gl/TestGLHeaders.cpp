// The back-end's own GL declarations against the system's: a GL header
// included first leaves them compiling, and where the system declares an
// entry point its type is the one of the list (Windows: the pixel-format
// record is the system's, byte for byte).
#if defined(_WIN32)
#include <windows.h>
#elif __has_include(<GL/gl.h>)
// Has to precede the includes: glext.h declares the extension functions as prototypes only when
// this is defined, and without them the checks below could not name those functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
// Set only where a system GL header was found outside Windows, so the function checks drop out
// elsewhere and the file still compiles.
#define TAVRO_HAVE_SYSTEM_GL 1
#endif

#include <type_traits>

#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"

#if defined(TAVRO_HAVE_SYSTEM_GL)
// Compares the pointer type of the system's global function with the list's own type. The match is
// exact, so a missing const or another integer type stops the build with the function's name as
// the message. The name appears only inside decltype, so nothing is called or linked. The macro
// takes five parameters to fit the function list, although it uses just the name.
#define TAVRO_SAME_AS_SYSTEM(ret, name, params, args, feature) \
  static_assert(std::is_same_v<decltype(&::name), TfnGL_##name>, #name);
// The list expands the macro once per entry, so an entry added to it is checked without a change
// here. The extension functions are named one by one instead, through a wrapper that leaves the
// four unused arguments empty.
TAVRO_GL11_FUNCS(TAVRO_SAME_AS_SYSTEM)

// The extension functions the system still declares under these names.
#define TAVRO_SAME(name) TAVRO_SAME_AS_SYSTEM(, name, , , )
TAVRO_SAME(glActiveTextureARB)
TAVRO_SAME(glClientActiveTextureARB)
TAVRO_SAME(glMultiTexCoord1fARB)
TAVRO_SAME(glMultiTexCoord1fvARB)
TAVRO_SAME(glMultiTexCoord2fARB)
TAVRO_SAME(glMultiTexCoord2fvARB)
TAVRO_SAME(glMultiTexCoord3fARB)
TAVRO_SAME(glMultiTexCoord3fvARB)
TAVRO_SAME(glMultiTexCoord4fARB)
TAVRO_SAME(glMultiTexCoord4fvARB)
TAVRO_SAME(glCompressedTexImage1DARB)
TAVRO_SAME(glCompressedTexImage2DARB)
TAVRO_SAME(glCompressedTexImage3DARB)
TAVRO_SAME(glCompressedTexSubImage1DARB)
TAVRO_SAME(glCompressedTexSubImage2DARB)
TAVRO_SAME(glCompressedTexSubImage3DARB)
TAVRO_SAME(glGetCompressedTexImageARB)
TAVRO_SAME(glLockArraysEXT)
TAVRO_SAME(glUnlockArraysEXT)
TAVRO_SAME(glColorTableEXT)
TAVRO_SAME(glColorSubTableEXT)
TAVRO_SAME(glGetColorTableEXT)
TAVRO_SAME(glGetColorTableParameterfvEXT)
TAVRO_SAME(glGetColorTableParameterivEXT)
TAVRO_SAME(glPointParameterfEXT)
TAVRO_SAME(glPointParameterfvEXT)
TAVRO_SAME(glSecondaryColor3bEXT)
TAVRO_SAME(glSecondaryColor3bvEXT)
TAVRO_SAME(glSecondaryColor3dEXT)
TAVRO_SAME(glSecondaryColor3dvEXT)
TAVRO_SAME(glSecondaryColor3fEXT)
TAVRO_SAME(glSecondaryColor3fvEXT)
TAVRO_SAME(glSecondaryColor3iEXT)
TAVRO_SAME(glSecondaryColor3ivEXT)
TAVRO_SAME(glSecondaryColor3sEXT)
TAVRO_SAME(glSecondaryColor3svEXT)
TAVRO_SAME(glSecondaryColor3ubEXT)
TAVRO_SAME(glSecondaryColor3ubvEXT)
TAVRO_SAME(glSecondaryColor3uiEXT)
TAVRO_SAME(glSecondaryColor3uivEXT)
TAVRO_SAME(glSecondaryColor3usEXT)
TAVRO_SAME(glSecondaryColor3usvEXT)
TAVRO_SAME(glSecondaryColorPointerEXT)
TAVRO_SAME(glDeleteFencesNV)
TAVRO_SAME(glFinishFenceNV)
TAVRO_SAME(glGenFencesNV)
TAVRO_SAME(glGetFenceivNV)
TAVRO_SAME(glIsFenceNV)
TAVRO_SAME(glSetFenceNV)
TAVRO_SAME(glTestFenceNV)
TAVRO_SAME(glCombinerInputNV)
TAVRO_SAME(glCombinerOutputNV)
TAVRO_SAME(glCombinerParameterfNV)
TAVRO_SAME(glCombinerParameterfvNV)
TAVRO_SAME(glCombinerParameteriNV)
TAVRO_SAME(glCombinerParameterivNV)
TAVRO_SAME(glFinalCombinerInputNV)
TAVRO_SAME(glGetCombinerInputParameterfvNV)
TAVRO_SAME(glGetCombinerInputParameterivNV)
TAVRO_SAME(glGetCombinerOutputParameterfvNV)
TAVRO_SAME(glGetCombinerOutputParameterivNV)
TAVRO_SAME(glGetFinalCombinerInputParameterfvNV)
TAVRO_SAME(glGetFinalCombinerInputParameterivNV)
TAVRO_SAME(glFlushVertexArrayRangeNV)
TAVRO_SAME(glVertexArrayRangeNV)
#endif

#if defined(_WIN32)
#define TAVRO_SAME_OFFSET(ours, theirs) \
  static_assert(offsetof(SGLPixelFormat, ours) == offsetof(PIXELFORMATDESCRIPTOR, theirs), #theirs);
static_assert(sizeof(SGLPixelFormat) == sizeof(PIXELFORMATDESCRIPTOR));
// Equal size alone would not notice two fields exchanged, so the position of each field listed
// here is compared too: mnFlags must sit where dwFlags does, at byte 4 after two 16-bit fields.
// When a field is added, moved or resized in our record, the offsets after it shift and the
// message names the system field that no longer lines up.
TAVRO_SAME_OFFSET(mnFlags, dwFlags)
TAVRO_SAME_OFFSET(mnPixelType, iPixelType)
TAVRO_SAME_OFFSET(mnColorBits, cColorBits)
TAVRO_SAME_OFFSET(mnAlphaBits, cAlphaBits)
TAVRO_SAME_OFFSET(mnAccumBits, cAccumBits)
TAVRO_SAME_OFFSET(mnDepthBits, cDepthBits)
TAVRO_SAME_OFFSET(mnStencilBits, cStencilBits)
TAVRO_SAME_OFFSET(mnLayerType, iLayerType)
TAVRO_SAME_OFFSET(mnLayerMask, dwLayerMask)
TAVRO_SAME_OFFSET(mnDamageMask, dwDamageMask)
static_assert(kPfdDoubleBuffer == PFD_DOUBLEBUFFER && kPfdStereo == PFD_STEREO &&
              kPfdDrawToWindow == PFD_DRAW_TO_WINDOW && kPfdSupportGdi == PFD_SUPPORT_GDI &&
              kPfdSupportOpenGL == PFD_SUPPORT_OPENGL && kPfdGenericFormat == PFD_GENERIC_FORMAT &&
              kPfdGenericAccelerated == PFD_GENERIC_ACCELERATED && kPfdSwapLayerBuffers == PFD_SWAP_LAYER_BUFFERS);
#endif
