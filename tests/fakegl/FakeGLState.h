// The state behind fakegl's answers: configuration, GL state a test may read
// back, and the record of calls.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RenderDll/Lumex_dll/GLFuncs.h"

struct SFakeState
{
  std::map<GLenum, std::string> mStrings;
  std::map<GLenum, int> mIntegers;
  std::vector<int> mCompressedFormats;
  std::set<std::string> mFailing;
  std::set<std::string> mMissing;
  GLenum mnPendingError = GL_NO_ERROR;

  SGLPixelFormat mFormat{};
  int mnFormats = 1;
  int mnChosen = 1;
  bool mbRefuseAlpha = false;
  std::map<uintptr_t, int> mDcFormats;

  GLuint mnNextTexture = 1;
  GLuint mnNextList = 1;
  GLuint mnNextFence = 1;
  long mnMaxAgpBytes = 0;       // wglAllocateMemoryNV refuses more (0: no limit)
  std::set<GLuint> mBusyFences; // fences glTestFenceNV reports unfinished
  uintptr_t mnNextContext = 0x10001;
  TGLDeviceContext mpCurrentDc = nullptr;
  TGLRenderContext mpCurrentRc = nullptr;

  // Textures: the active and client units (0-based), each unit's bound
  // texture and environment mode, each texture's level-0 size.
  int mnActiveUnit = 0;
  int mnClientUnit = 0;
  std::map<int, GLuint> mBound;
  std::map<int, GLint> mEnvModes;
  std::map<GLuint, std::pair<int, int>> mTexSizes;

  float mClearColor[4] = {};
  GLint mnPackAlignment = 4;
  GLint mViewport[4] = {};
  std::set<GLenum> mEnabled;

  // Feedback: what glRenderMode(GL_RENDER) writes into the buffer given by
  // glFeedbackBuffer when leaving GL_FEEDBACK, and whether it overflows.
  GLfloat* mpFeedback = nullptr;
  GLsizei mnFeedbackSize = 0;
  GLenum mnRenderMode = GL_RENDER;
  std::vector<float> mFeedbackValues;
  bool mbFeedbackOverflow = false;

  bool mbRecord = true;  // false: calls leave no record
  std::string mCalls;
};

// The one state of the library; fakegl_Reset puts it back to its defaults.
SFakeState& Fake();
void FakeReset();

// Adds one line "name (arguments)" to the record.
void FakeRecord(const char* name, const std::string& arguments);
bool FakeFails(const char* name);

// The library's extension function of that name, or null.
void* FakeExtensionProc(const char* name);

// Argument texts of the record.
void FakeArg(std::string& out, int value);
void FakeArg(std::string& out, unsigned value);
void FakeArg(std::string& out, signed char value);
void FakeArg(std::string& out, unsigned char value);
void FakeArg(std::string& out, short value);
void FakeArg(std::string& out, unsigned short value);
void FakeArg(std::string& out, double value);
void FakeArg(std::string& out, const char* value);
void FakeArg(std::string& out, TGLDeviceContext value);
void FakeArg(std::string& out, TGLRenderContext value);
void FakeArg(std::string& out, const SGLPixelFormat* value);
void FakeArgPointer(std::string& out, const void* value);

template <class T>
void FakeArg(std::string& out, T* value)
{
  FakeArgPointer(out, value);
}

inline void FakeArg(std::string& out, float value)
{
  FakeArg(out, double(value));
}
