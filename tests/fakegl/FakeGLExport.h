// How fakegl's functions are exported. A variant leaves a group of entry
// points unexported (FAKEGL_NO_EXT_EXPORTS, FAKEGL_NO_WINDOW_EXPORTS); those
// still exist for its wglGetProcAddress.
#pragma once

#if defined(_WIN32)
#define FAKEGL_EXPORTED __declspec(dllexport)
#else
#define FAKEGL_EXPORTED __attribute__((visibility("default")))
#endif

#define FAKEGL_CONTROL extern "C" FAKEGL_EXPORTED

#define FAKEGL_VIS_GL FAKEGL_EXPORTED
#ifdef FAKEGL_NO_WINDOW_EXPORTS
#define FAKEGL_VIS_WINDOW
#else
#define FAKEGL_VIS_WINDOW FAKEGL_EXPORTED
#endif
#ifdef FAKEGL_NO_EXT_EXPORTS
#define FAKEGL_VIS_EXT
#else
#define FAKEGL_VIS_EXT FAKEGL_EXPORTED
#endif
