// Sparks: emitters and the sparks they throw write heat into the texture's
// own 8-bit pixels, which then cool and blur every step; the palette gives
// the heat its colours.
#pragma once

#include "RenderDll/Common/ProcTextures/TexProcs.h"

struct SSpark
{
  uint8_t mnKind, mnHeat, mnX, mnY, mnA, mnB, mnC, mnD;
};

inline constexpr int kSparkEmitterKinds = 29;  // kinds 0..28 are declared emitters
inline constexpr int kSparkFirstCreated = 31;  // kinds from here on are thrown sparks
inline constexpr int kSparksMaxDeclared = 2048;
inline constexpr int kSparksMaxPool = 8192;
inline constexpr int kSparksMinPool = 4;
inline constexpr int kSparkKindStars = 22;

class CSparksProcedure : public CTexProcedure
{
public:
  CSparksProcedure();
  ~CSparksProcedure() override;

  void mfLoad(char* block, const char* effector) override;
  void mfPostLoad() override;
  void mfFrame(int renderOnly) override;

  // Reads one Spark block; false (with its message) when it is rejected.
  bool mfCompileSpark(const char* type, char* block, const char* effector);
  // Every live record's rule, once, in order.
  void mfRunRules();
  // One cooling pass over the heat image.
  void mfCool();
  void mfStars();

  // What the rules share.
  uint8_t& mfCell(int x, int y) { return mpHeat[(y & mnVMask) * mnUSize + (x & mnUMask)]; }
  bool mfRoom() const { return mnLive < mnLimitSparks; }
  SSpark& mfSpawn(int kind);
  // The last live record over record `index`.
  void mfDie(int index);
  void mfLine(int x, int y, int a, int b, int h0, int h1);

  int mnUMask = 0, mnVMask = 0;
  uint32_t mnFrame = 0;
  uint8_t mnHeat = 0;
  bool mbRising = false;
  int mnLimitSparks = 0;
  int mnLive = 0;
  TArray<SSpark> mPool;
  int mnFadeHeat = -1;
  uint8_t mFadeTab[1024] = {};
  uint8_t mbStars = 1;
  uint8_t* mpHeat = nullptr;  // the source texture's pixels while a step runs

private:
  void mfFitPool();
  uint8_t* mpScratch = nullptr;  // the image before a cooling pass, with rows 0 and 1 again below it
};
