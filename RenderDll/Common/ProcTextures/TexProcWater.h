// Water: a leapfrog height field at half the texture's horizontal
// resolution, stirred by drop sources, whose slopes refract the texture
// beneath it; and water lit by a bump and phong highlight.
#pragma once

#include "RenderDll/Common/ProcTextures/TexProcs.h"

enum EWaterDropType
{
  eWD_FixedDepth, eWD_PhaseSpot, eWD_ShallowSpot, eWD_HalfAmpl, eWD_RandomMover, eWD_FixedRandomSpot, eWD_Whirly,
  eWD_HorizontalLine, eWD_VerticalLine, eWD_DiagonalLine1, eWD_DiagonalLine2, eWD_HorizontalOsc, eWD_VerticalOsc,
  eWD_DiagonalOsc1, eWD_DiagonalOsc2, eWD_RainDrops, eWD_AreaClamp, eWD_LeakyTap, eWD_DrippyTap, eWD_Count
};

struct SWaterDrop
{
  int meType;
  uint8_t mnDepth;
  uint8_t mnX, mnY;  // cell column and drop row
  uint16_t mnPhase;  // 8.8 fixed point
  uint16_t mnSpeed;  // 8.8 fixed point; the high byte is a mover's step
  uint8_t mnSizeX, mnSizeY;
};

inline constexpr int kWaterMaxDrops = 256;
inline constexpr int kWaterTableSize = 1024;

class CWaterProcedure : public CTexProcedure
{
public:
  explicit CWaterProcedure(int kind = eTPK_Water);
  ~CWaterProcedure() override;

  void mfLoad(char* block, const char* effector) override;
  void mfPostLoad() override;
  void mfFrame(int renderOnly) override;
  void mfFillPixels(uint32_t* out) const override;

  // Reads one Drop block; false (with its message) when it is rejected.
  bool mfCompileDrop(const char* type, char* block, const char* effector);
  // The field's cell of drop row `y`, half-row 2y + `odd`.
  uint8_t& mfCell(int x, int y, int odd);
  // Every drop source once, in order.
  void mfApplyDrops();
  // One generation of the wave, with the slopes through `mTable`.
  void mfWaveStep();
  // The texture beneath, shifted along each row by the slopes.
  void mfRefract();

  int mnUMask = 0, mnVMask = 0;
  uint8_t mnWaveAmplitude = 0;
  uint8_t mnFrame = 0;
  int mnDrops = 0;
  SWaterDrop mDrops[kWaterMaxDrops] = {};
  uint8_t* mpField = nullptr;    // (mnUSize / 2) x mnVSize cells
  uint8_t* mpSlopes = nullptr;   // mnUSize x mnVSize: offsets (or light values), kept apart
  uint8_t* mpOutput = nullptr;   // mnUSize x mnVSize palette indices, refracted
  uint8_t mTable[kWaterTableSize] = {};  // slope to offset, or light for phong water
  bool mbRefract = true;         // the picture is the refracted texture

protected:
  // Reads the keywords every water class shares; false when `keyword` is
  // none of them.
  bool mfLoadShared(int keyword, char* name, char* data, const char* effector);
  virtual void mfBuildTable();
  void mfFreeBuffers();
};

class CWaterPhongProcedure : public CWaterProcedure
{
public:
  CWaterPhongProcedure();
  void mfLoad(char* block, const char* effector) override;
  void mfFillPixels(uint32_t* out) const override;

  uint8_t mnBumpMapLight = 0, mnBumpMapAngle = 0, mnPhongRange = 0, mnPhongSize = 0;

protected:
  void mfBuildTable() override;
};

// The shared new-height table: floor(i / 2) - 256 kept in 0..255.
extern uint8_t gWaterWaveTab[1536];
