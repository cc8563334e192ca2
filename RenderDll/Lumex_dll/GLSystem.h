// Helpers of the OpenGL driver set-up shared by its files (GLSystem*.cpp).
#pragma once

#include "RenderDll/Common/Package/HostServices.h"

// The device name tried when none names a library, and first in a search.
inline constexpr const char* kGLStandardDevice = "Lumex.Opengl32";
// What the set-up reports as its version.
inline constexpr double kGLDriverVersion = 2.10;

// The library part of a device name: the text after its first ".", or
// "OpenGL32" when there is no point.
const char* GLDeviceLibrary(const char* deviceName);

// True for the library parts that ask for a search: beginning with "auto"
// or equal to "Default", in any case.
bool GLIsSearchDevice(const char* library);

// The file that the library name "opengl32" stands for: the system's OpenGL
// library ("libGL.so.1" on Linux, "opengl32.dll" on Windows). Tests point it
// elsewhere; null puts the system's back.
void GLSetSystemLibrary(const char* file);
const char* GLSystemLibrary();

// The file to load for a library name, into a host block (free with
// HostFree): "opengl32" in any case is the system's library; a name without
// an extension gets the platform's (".dll", ".so").
char* GLLibraryFileName(const char* library);

// Loads a driver library by file name. On Linux a bare name of a file in the
// current directory loads that file, as the Windows loader would find it.
void* GLLoadDriverLibrary(const char* file);

// Calls `visit` with every library file ("*.dll", on Linux "*.so") of the
// current directory, in listing order, skipping directories and names that
// begin with "."; stops at the first visit that returns true.
using TfnGLVisitFile = bool (*)(void* context, const char* fileName);
bool GLForEachLibraryInCurrentDir(TfnGLVisitFile visit, void* context);

// The platform's version as major * 100 + minor; false when it cannot be read.
bool GLQueryOSVersion(int* version);

// A host block holding a copy of `text` ("" for null).
char* GLCopyString(const char* text);

// Frees a host block and clears the pointer.
template <class T>
void GLFreeBlock(T*& block)
{
  if (block)
    HostFree(block);
  block = nullptr;
}

// Case-blind: `text` contains `part`.
bool GLContainsNoCase(const char* text, const char* part);

// The largest power of two not above `value` (0 for values below 1).
int GLFloorPow2(int value);

