// Phong water: the wave's slopes become light values through a table made
// from the light's direction, the highlight's angle, range and size.
#include <cmath>

#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Textures/Texture.h"

// Adds light to water: mfBuildTable turns each wave slope into a brightness, the wave step of
// CWaterProcedure looks its slopes up in that table and leaves the results in mpSlopes, and
// mfFillPixels adds them to the source's palette colours.
CWaterPhongProcedure::CWaterPhongProcedure() : CWaterProcedure(eTPK_WaterPhong)
{
  mbRefract = false;
}

void CWaterPhongProcedure::mfBuildTable()
{
  const double pi = 3.14159265358979323846;
  const double light = mnBumpMapLight * pi / 255.0;
  const double angle = mnBumpMapAngle * pi / 255.0;
  const double range = mnPhongRange;
  const double size = mnPhongSize;
  const double spot = size / 512.0;
  for (int i = 0; i < kWaterTableSize; i++)
  {
    const double s = mnWaveAmplitude / 255.0 * (512 - i) / 196.0;
    const double theta = pi / 2 + (pi / 2) * s / (std::fabs(s) + 1);
    double v = std::trunc(std::cos(theta - light) * (256 - std::floor(range / 2)));
    // The highlight adds 2 * size where d is 0 and falls to nothing at |d| = spot; size 0 makes
    // the test fail, so there is no division by a zero spot.
    const double d = 2 * theta - light - angle;
    if (d * d < spot * spot)
      v = std::trunc((spot - std::fabs(d)) * 2 * size / spot + v);
    mTable[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

void CWaterPhongProcedure::mfFillPixels(uint32_t* out) const
{
  if (mbRefract)
  {
    CWaterProcedure::mfFillPixels(out);
    return;
  }
  const int count = mnUSize * mnVSize;
  for (int i = 0; i < count; i++)
  {
    const uint32_t colour = mSource->mpPalette[mSource->Data[i]];
    const uint32_t light = mpSlopes[i];
    uint32_t lit = colour & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
      // Saturating keeps a channel from carrying into the next: 200 + 100 stays at 255.
      const uint32_t channel = ((colour >> shift) & 255) + light;
      lit |= (channel > 255 ? 255 : channel) << shift;
    }
    out[i] = lit;
  }
}
