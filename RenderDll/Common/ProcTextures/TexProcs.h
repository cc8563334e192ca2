// Procedural textures: small simulations that rewrite a texture's pixels a
// few times a second (rippling water, water with a highlight, sparks and
// fire). Each is declared by name in the "Procedures" system effectors and
// drawn by the effector layers that name it with `Procedure`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/TArray.h"

struct STexture;

enum ETexProcKind
{
  eTPK_None = 0,  // an effector layer's lookup: never creates
  eTPK_Unknown = 1,
  eTPK_WaterBase = 2,
  eTPK_Water = 3,
  eTPK_WaterPhong = 4,
  eTPK_Sparks = 5,
};

inline constexpr uint32_t kTexProcActive = 0x1;    // set at creation for every real class
inline constexpr uint32_t kTexProcAdvanced = 0x4;  // the last update moved the clock
inline constexpr int kTexProcNameSize = 64;
inline constexpr int kTexProcMaxSize = 2048;  // the largest side a declaration may ask for
inline constexpr int kTexProcMinSide = 8;     // smaller textures never change
inline constexpr int kTexProcWarnCount = 1024;

class CTexProcedure
{
public:
  int mnNumber = 0;
  int meKind = eTPK_Unknown;
  char mName[kTexProcNameSize] = {};
  uint32_t mnFlags = 0;
  int mbBindOnly = 0;
  float mfFrameRate = 0.0f;
  float mfMinRate = 0.0f;
  float mfTimeAcc = 0.0f;
  double mdLastTime = 0.0;
  uint8_t mnUShift = 0, mnVShift = 0;
  int mnUSize = 0, mnVSize = 0;
  int mnUSize2 = 0, mnVSize2 = 0;
  STexture* mSource = nullptr;
  // The pixels changed since they were last uploaded: only then is the
  // texture uploaded again.
  bool mbDirty = false;
  bool mbWarnedSource = false;

  explicit CTexProcedure(int kind);
  virtual ~CTexProcedure();

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Reads the declaration block; `effector` names the declaring effector in
  // messages.
  virtual void mfLoad(char* block, const char* effector);
  virtual void mfPostLoad();
  // One simulation step, or with `renderOnly` only what the picture needs
  // from the present state.
  virtual void mfFrame(int renderOnly);
  // Uploads the changed picture, or only binds the texture.
  virtual void mfUpload();
  // The picture as 32-bit texels in the upload order, from the texture's
  // palette.
  virtual void mfFillPixels(uint32_t* out) const;

  void mfAdvance(float seconds);
  void mfUpdate(double time, bool force);
  // The texture-slot binding: update, then upload or bind `tex` on the
  // current unit.
  void mfSetTexture(STexture* tex, float time);
  // "Class::Name".
  void mfGetName(char* out, size_t size) const;
  // True when `tex` is one this procedure may write: its size, pixels and
  // palette.
  bool mfSourceFits(const STexture* tex) const;

  static const char* mfKindName(int kind);
  static CTexProcedure* mfCreate(const char* className, const char* name);
  static CTexProcedure* mfForName(const char* name, int kind);
  static CTexProcedure* mfAlloc(int kind);
  static void mfClearAll();
  static TArray<CTexProcedure*> mList;

protected:
  // Reads a size keyword's value; the post-load checks it.
  static void mfReadInt(int* out, const char* arg);
  void mfMissing(const char* what, const char* effector) const;
  void mfBind();

private:
  uint32_t* mpPixels = nullptr;  // upload scratch, mnUSize x mnVSize
};

// Builds the shared tables once; later calls do nothing.
void TexProcInitTables();
// The shared generator made again from `seed`, its index at 0: the
// procedures' pictures then repeat exactly.
void TexProcSeedRandom(uint32_t seed);
uint32_t TexProcNextRand();

extern uint8_t gTexProcSinTab[256];
extern uint8_t gTexProcCosTab[256];
extern uint8_t gTexProcSinTab32[256];

// A TexProcedure statement of a system effector: "Class::Name" and its block.
void TexProcDeclare(const char* effector, const char* fullName, char* block);
// An effector layer's lookup: the procedure of that name, or null.
CTexProcedure* TexProcFind(const char* name);
