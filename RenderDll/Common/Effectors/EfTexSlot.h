// One texture slot of an effector layer: the texture drawn now, a
// procedure that renders into it, an animated sequence of frames, and how
// its texture coordinates are generated and modified. The effector compiler
// fills it; fields are only ever added at the end.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EfWave.h"
#include "Shared/TArray.h"

struct STexture;
class CTexProcedure;
struct SRenderObject;

inline constexpr int kEfTexMods = 4;

struct SEfTexSlot
{
  STexture* mpTexture;
  STexture* mpFirstFrame;
  int mnFrames;
  float mfFrameTime;
  CTexProcedure* mpProcedure;  // procedural texture that binds (and updates) itself, or null
  int mbLightmap;              // the slot draws the surface's lightmap
  TArray<char> mSeqName;       // the sequence's frame pattern, NUL-terminated, or empty
  int mnRandom;                // Random of the sequence
  int mbLoop;                  // the frames are linked into a ring
  int meColorOp;               // EEfColorOp, 0 until preparation
  int meTexGen;                // EEfTexGen
  SEfTexMod mTexMods[kEfTexMods];  // applied in order; type 0 is unused
  int meTexType;               // EEfTexType
  // The sequence's own list of frames, first to last. The texture records
  // are shared by every sequence that names them, so their next-frame links
  // hold whichever chain was compiled last; the renderer walks this list.
  TArray<STexture*> mFrames;

  // Makes the slot's texture current on a texture unit (-1: the current
  // unit); 0 when the slot has no texture.
  int mfSet(int unit);
  // Makes the frame of the sequence that the object's time has reached
  // (plus `offset` frames) the slot's texture.
  void mfSetFrame(SRenderObject* object, int offset);
  // Makes the frame that `time` (seconds from 0) has reached, counted round
  // the frames, the slot's texture; a slot without frames or frame time, or
  // a chain that ends early, keeps its texture.
  void mfAdvanceFrame(float time);
  // The frame n steps after the first; null when the sequence is shorter.
  STexture* mfFrameAt(int64_t n) const;
};
