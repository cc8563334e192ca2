// What the Linux library functions need of the emulated pixel-format and
// context library.
#pragma once

bool PlatIsGdiLibrary(void* library);
void* PlatGdiProc(const char* name);
