// The back-end's GL declarations first, a system GL header after them.
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"

#if !defined(_WIN32) && __has_include(<GL/gl.h>)
#include <GL/gl.h>
static_assert(GL_TEXTURE_2D == 0x0DE1 && GL_TEXTURE0_ARB == 0x84C0);
#endif
