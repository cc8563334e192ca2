// Water's declaration, buffers, wave step and refraction.
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

// Simulates waves and uses them to bend or light a texture. mfLoad collects the size, drops and
// amplitude, and mfPostLoad builds the slope table and the buffers, without which mfFrame does
// nothing. A step applies the drops, then mfWaveStep updates half of the field's rows and writes
// slopes through the table. With mbRefract set, mfRefract shifts the source's pixels by those
// slopes into mpOutput, and mfFillPixels turns the result into colours through the palette.
// CWaterPhongProcedure shares the loading and takes more keywords.
uint8_t gWaterWaveTab[1536];

namespace
{
// Order matters: mfLoadShared takes the range from USize to FrameRate and indexes its names by
// value, and the Phong loader indexes its arrays from BumpMapLight on.
enum EWaterKw
{
  eWK_USize = 1, eWK_VSize, eWK_Drop, eWK_WaveAmplitude, eWK_FrameRate, eWK_BumpMapLight, eWK_BumpMapAngle,
  eWK_PhongRange, eWK_PhongSize, eWK_Refraction, eWK_BumpOnly
};

const SScrKeyword kWaterKeywords[] = {{eWK_USize, "USize"},
                                      {eWK_VSize, "VSize"},
                                      {eWK_Drop, "Drop"},
                                      {eWK_WaveAmplitude, "WaveAmplitude"},
                                      {eWK_FrameRate, "FrameRate"},
                                      {0, nullptr}};

const SScrKeyword kPhongKeywords[] = {{eWK_USize, "USize"},
                                      {eWK_VSize, "VSize"},
                                      {eWK_Drop, "Drop"},
                                      {eWK_WaveAmplitude, "WaveAmplitude"},
                                      {eWK_FrameRate, "FrameRate"},
                                      {eWK_BumpMapLight, "BumpMapLight"},
                                      {eWK_BumpMapAngle, "BumpMapAngle"},
                                      {eWK_PhongRange, "PhongRange"},
                                      {eWK_PhongSize, "PhongSize"},
                                      {eWK_Refraction, "Refraction"},
                                      {eWK_BumpOnly, "BumpOnly"},
                                      {0, nullptr}};

void BuildWaveTab()
{
  // Read from entry 512 on, the table gives k / 2 held to 0..255 for k from -512 to 1023; the wave
  // step's sum stays within -510 to 1020.
  for (int i = 0; i < 1536; i++)
  {
    const int v = i / 2 - 256;
    gWaterWaveTab[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

// Reads a byte-sized keyword; the message names it when it has no value.
void ReadByte(CWaterProcedure* water, uint8_t* out, const char* arg)
{
  int value = *out;
  if (arg)
    value = atoi(arg);
  (void)water;
  *out = uint8_t(value);
}
}  // namespace

CWaterProcedure::CWaterProcedure(int kind) : CTexProcedure(kind)
{
  // The last entry is 255 once the table is built, so it doubles as the mark that it is.
  if (!gWaterWaveTab[1535])
    BuildWaveTab();
  mbRefract = kind == eTPK_Water;
}

CWaterProcedure::~CWaterProcedure()
{
  mfFreeBuffers();
}

void CWaterProcedure::mfFreeBuffers()
{
  for (uint8_t** buffer : {&mpField, &mpSlopes, &mpOutput})
  {
    if (*buffer)
      HostFree(*buffer);
    *buffer = nullptr;
  }
}

// False means the keyword is not a shared one and is left to the caller; a shared keyword without
// its value is reported and still counts as handled.
bool CWaterProcedure::mfLoadShared(int keyword, char* name, char* data, const char* effector)
{
  char* arg = EfArg(name, data);
  static const char* const kNames[] = {"", "USize", "VSize", "Drop", "WaveAmplitude", "FrameRate"};
  if (keyword < eWK_USize || keyword > eWK_FrameRate)
    return false;
  if (keyword == eWK_Drop)
  {
    if (!EfHasText(name) || !data)
      mfMissing("Drop", effector);
    else
      mfCompileDrop(name, data, effector);
    return true;
  }
  if (!arg)
  {
    mfMissing(kNames[keyword], effector);
    return true;
  }
  switch (keyword)
  {
    case eWK_USize: mfReadInt(&mnUSize, arg); break;
    case eWK_VSize: mfReadInt(&mnVSize, arg); break;
    case eWK_WaveAmplitude: ReadByte(this, &mnWaveAmplitude, arg); break;
    case eWK_FrameRate: mfFrameRate = mfMinRate = ScrGetFloat(arg); break;
  }
  return true;
}

void CWaterProcedure::mfLoad(char* block, const char* effector)
{
  mnDrops = 0;
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, kWaterKeywords, &name, &data)) > 0)
    mfLoadShared(keyword, name, data, effector);
}

void CWaterPhongProcedure::mfLoad(char* block, const char* effector)
{
  mnDrops = 0;
  char *name, *data;
  int keyword;
  static const char* const kNames[] = {"BumpMapLight", "BumpMapAngle", "PhongRange", "PhongSize"};
  uint8_t* const bytes[] = {&mnBumpMapLight, &mnBumpMapAngle, &mnPhongRange, &mnPhongSize};
  while (block && (keyword = ScrNextStatement(&block, kPhongKeywords, &name, &data)) > 0)
  {
    if (mfLoadShared(keyword, name, data, effector))
      continue;
    char* arg = EfArg(name, data);
    if (keyword == eWK_Refraction)
      mbRefract = !arg || atoi(arg) != 0;
    else if (keyword == eWK_BumpOnly)
      mbBindOnly = gRenderer && gRenderer->mfIsBump() ? 1 : mbBindOnly;
    else if (!arg)
      mfMissing(kNames[keyword - eWK_BumpMapLight], effector);
    else
      ReadByte(this, bytes[keyword - eWK_BumpMapLight], arg);
  }
}

void CWaterProcedure::mfBuildTable()
{
  for (int j = 0; j < kWaterTableSize; j++)
  {
    // Slopes are looked up from entry 512, so a difference k gives (k + 1) * amplitude / 512: 99
    // at amplitude 128 gives 25. Level water gives 0 because a byte amplitude is below 512.
    int v = (j - 511) * mnWaveAmplitude / 512;  // C division truncates toward zero
    v = v < -128 ? -128 : (v > 127 ? 127 : v);
    mTable[j] = uint8_t(int8_t(v));
  }
}

void CWaterProcedure::mfPostLoad()
{
  // The old size has to be read from the masks before they are overwritten below.
  const int oldU = mnUMask + 1, oldV = mnVMask + 1;
  CTexProcedure::mfPostLoad();
  mnUMask = mnUSize ? mnUSize - 1 : 0;
  mnVMask = mnVSize ? mnVSize - 1 : 0;
  // Built ahead of the early return, so a changed amplitude takes effect even when the field is
  // kept.
  mfBuildTable();
  // A declaration read again (the system effectors are compiled at every
  // open) keeps the field of the same size: the water does not go still.
  if (mpField && oldU == mnUSize && oldV == mnVSize)
    return;
  mfFreeBuffers();
  if (!mnUSize || !mnVSize)
    return;
  const size_t texels = size_t(mnUSize) * mnVSize;
  mpField = static_cast<uint8_t*>(HostAlloc(texels / 2 + 1, "CWaterProcedure field"));
  mpSlopes = static_cast<uint8_t*>(HostAlloc(texels, "CWaterProcedure slopes"));
  mpOutput = static_cast<uint8_t*>(HostAlloc(texels, "CWaterProcedure output"));
  // 128 is the rest level: four neighbours of 128 give 256 - 128, which is 128 again.
  memset(mpField, 128, texels / 2 + 1);
  memset(mpSlopes, 0, texels);
  memset(mpOutput, 0, texels);
}

uint8_t& CWaterProcedure::mfCell(int x, int y, int odd)
{
  const int half = mnUSize / 2;
  const int rows = mnVSize / 2;
  // y counts pairs of rows and odd picks one of the pair; with 64 columns a row holds 32 cells and
  // x = 33 wraps to 1.
  const int row = 2 * (y & (rows - 1)) + odd;
  return mpField[row * half + (x & (half - 1))];
}

void CWaterProcedure::mfFrame(int renderOnly)
{
  if (mnUSize < kTexProcMinSide || mnVSize < kTexProcMinSide || !mpField)
    return;
  if (!renderOnly)
  {
    mfApplyDrops();
    mfWaveStep();
  }
  // Done for renderOnly too, so the output follows the source's present pixels while the waves
  // stand still.
  if (mbRefract && mfSourceFits(mSource))
    mfRefract();
  mbDirty = true;
}

void CWaterProcedure::mfWaveStep()
{
  const int half = mnUSize / 2;
  const int hm = half - 1;
  const int rows = mnVSize;
  const int8_t* table = reinterpret_cast<const int8_t*>(mTable) + 512;
  const uint8_t* wave = gWaterWaveTab + 512;
  mnFrame++;
  const int odd = mnFrame & 1;
  // Even half-rows look at columns c - 1 and c of their neighbours, odd ones
  // (half a cell to the right) at c and c + 1.
  const int k0 = odd ? 0 : -1;
  // A step updates rows of one parity from neighbours of the other, so no neighbour read here
  // changes during the pass, and a single buffer holds the wave's last two states.
  for (int r = odd; r < rows; r += 2)
  {
    uint8_t* cells = mpField + r * half;
    const uint8_t* above = mpField + ((r - 1) & (rows - 1)) * half;
    const uint8_t* below = mpField + ((r + 1) & (rows - 1)) * half;
    uint8_t* outRow = mpSlopes + r * mnUSize;
    uint8_t* outAbove = mpSlopes + ((r - 1) & (rows - 1)) * mnUSize;
    for (int c = 0; c < half; c++)
    {
      const int a1 = above[(c + k0 + 1) & hm], a0 = above[(c + k0) & hm];
      const int am1 = above[(c + k0 - 1) & hm], am2 = above[(c + k0 - 2) & hm];
      const int b1 = below[(c + k0 + 1) & hm], b0 = below[(c + k0) & hm];
      const int bm1 = below[(c + k0 - 1) & hm], bm2 = below[(c + k0 - 2) & hm];
      const int dB0 = b1 - bm1, dB1 = b0 - bm2;
      const int dA0 = a1 - am1, dA1 = a0 - am2;
      // Each updated row fills two image rows: its own from the differences below it, the one
      // above from the mean of those above and below.
      const int m0 = (dA0 + dB0) >> 1, m1 = (dA1 + dB1) >> 1;
      const int right = (2 * c + odd) & (mnUSize - 1);
      const int left = (2 * c + odd - 1) & (mnUSize - 1);
      outRow[right] = uint8_t(table[2 * dB0]);
      outRow[left] = uint8_t(table[dB0 + dB1]);
      outAbove[right] = uint8_t(table[2 * m0]);
      outAbove[left] = uint8_t(table[m0 + m1]);
      // The old cell is the state two steps back. Half the neighbours' sum minus it gives the new
      // height, so 120 among 128s becomes 136.
      cells[c] = wave[a0 + a1 + b0 + b1 - 2 * cells[c]];
    }
  }
}

void CWaterProcedure::mfRefract()
{
  const uint8_t* source = mSource->Data;
  for (int y = 0; y < mnVSize; y++)
  {
    const int row = y * mnUSize;
    // Slopes are signed bytes, so 255 shifts by -1; the shift runs along the row only and wraps at
    // its ends.
    for (int x = 0; x < mnUSize; x++)
      mpOutput[row + x] = source[row + ((x + int8_t(mpSlopes[row + x])) & mnUMask)];
  }
}

void CWaterProcedure::mfFillPixels(uint32_t* out) const
{
  if (!mbRefract)
  {
    CTexProcedure::mfFillPixels(out);
    return;
  }
  const int count = mnUSize * mnVSize;
  for (int i = 0; i < count; i++)
    out[i] = mSource->mpPalette[mpOutput[i]];
}
