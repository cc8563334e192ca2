// Lightmaps, light styles and the light grid, with the conversion of the
// stored colours to what the display shows.
#include <algorithm>
#include <cmath>

#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
// Fills the level's lighting data from the pack and adapts stored colours to the display. The
// console variables and overbright bits are read once into a conversion record per pass, which is
// then applied to each lightmap texel or grid colour. Light styles are copied with their offsets
// turned into pointers. The light grid needs the sub-models loaded first, since its extent comes
// from the first one's box.
constexpr int kFalseColorView = 2;
constexpr float kGridSize[3] = {64.0f, 64.0f, 128.0f};

// Hue h (0..1) at saturation 1 and value 0.5, scaled to bytes.
void HueColor(float h, uint8_t* out)
{
  // A hue of 0.5 scales to 2.5, which is sector 2 with f = 0.5, and gives the bytes 0, 127, 63. A
  // hue of 1 lands exactly on sector 5 with f = 0.
  const float scaled = h * 5.0f;
  const int sector = std::min(int(std::floor(scaled)), 5);
  const float f = scaled - float(sector);
  const float v = 0.5f, p = 0.0f, q = v * (1.0f - f), t = v * f;
  const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int k = 0; k < 3; k++)
    out[k] = uint8_t(table[sector][k] * 255.0f);
}
}  // namespace

SLightConvert BspLightConvert()
{
  SLightConvert convert{};
  const int display = gRenderer ? gRenderer->mfDisplayOverbrightBits() : 0;
  // The display supplies part of the brightening itself, so only the rest is shifted in: 2 map
  // bits and 1 display bit leave a shift of 1, which doubles the texel. Without a renderer the
  // display counts as 0.
  convert.mnShift = CV_r_MapOverbrightBits.mnValue - display;
  convert.mbFalseColor = CV_r_LightMap.mnValue == kFalseColorView;
  convert.mbPlain = CV_r_VertexLight.mnValue != 0;
  return convert;
}

// Shifted by the overbright difference (right when it is negative); a
// channel past 255 scales all three by 255 / the largest, rounding down.
// With at most 8 bits of shift a channel stays below 2^16 and c x 255 below
// 2^24, so 32-bit arithmetic is exact.
void BspShiftColor(const SLightConvert& convert, uint8_t* rgb)
{
  int32_t c[3];
  const int shift = std::clamp(convert.mnShift, -8, 8);
  for (int k = 0; k < 3; k++)
    c[k] = shift >= 0 ? int32_t(rgb[k]) << shift : int32_t(rgb[k]) >> -shift;
  const int32_t top = std::max({c[0], c[1], c[2]});
  if (top <= 255)
  {
    for (int k = 0; k < 3; k++)
      rgb[k] = uint8_t(c[k]);
    return;
  }
  // Scaling all three by one ratio keeps the hue where clamping each would not. 200, 100, 50
  // shifted by 1 becomes 400, 200, 100 and ends as 255, 127, 63.
  for (int k = 0; k < 3; k++)
    rgb[k] = uint8_t(uint32_t(c[k]) * 255u / uint32_t(top));
}

void BspConvertTexel(SLightConvert& convert, const uint8_t* in, uint8_t* out)
{
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
  out[3] = 255;
  // Plain texels leave here, ahead of the shift and of the channel swap below.
  if (convert.mbPlain)
    return;
  if (convert.mbFalseColor)
  {
    // The weights add up to more than 1, so a white texel comes to about 275; past 255 the hue is
    // 1, as it is below 1.
    const float b = 0.33f * in[0] + 0.685f * in[1] + 0.063f * in[2];
    // Below 1 the hue would leave the six sectors.
    const float h = b >= 1.0f && b <= 255.0f ? 1.0f / b : 1.0f;
    HueColor(h, out);
    convert.mnBrightest = std::max(convert.mnBrightest, int(h * 255.0f));
  }
  else
    BspShiftColor(convert, out);
  if (gColorsBGR)
    std::swap(out[0], out[2]);
}

void BspLoadLighting(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfMember("SLighting");
  // A trailing part smaller than one lightmap is dropped by the division.
  const int count = m.mnLength / kBspLightingSize;
  if (count <= 0)
    return;
  level.mnLightmaps = count;
  const size_t texels = size_t(count) * kLightmapPage * kLightmapPage;
  level.mpLightmaps = static_cast<uint8_t*>(HostAlloc(texels * 4, "malloc"));
  SLightConvert convert = BspLightConvert();
  // Three stored bytes become four, so the two offsets advance at different rates.
  for (size_t i = 0; i < texels; i++)
    BspConvertTexel(convert, m.mpData + i * 3, level.mpLightmaps + i * 4);
  if (convert.mbFalseColor)
    HostLog(eLogLoading, "Brightest lightmap value: %d\n", convert.mnBrightest);
}

void BspLoadLightStyles(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadLightStyles";
  const SBspMember data = reader.mfMember("SLStyleData");
  const SBspMember m = reader.mfMember("SLStyles");
  if (!data.mnLength || !m.mnLength)
    return;
  if (m.mnLength % kBspStyleSize)
    HostFatal("%s: funny data size in resource <%s>", kFunction, level.mszName);
  // The style bytes are copied before the records because each record keeps a pointer into this
  // copy; the array must not be reallocated while the styles are in use.
  BspAlloc(level.mLightStyleData, data.mnLength, 0);
  memcpy(level.mLightStyleData.mpData, data.mpData, size_t(data.mnLength));
  const int count = m.mnLength / kBspStyleSize;
  SLevelLightStyle* out = BspAlloc(level.mLightStyles, count, 0);
  for (int i = 0; i < count; i++)
  {
    const uint8_t* p = m.mpData + size_t(i) * kBspStyleSize;
    out[i].mnA = BspLong(p);
    out[i].mnB = BspLong(p + 4);
    out[i].mnC = BspLong(p + 8);
    out[i].mnD = BspLong(p + 12);
    out[i].mnE = BspLong(p + 16);
    const int offset = BspLong(p + 20);
    reader.mfCheckIndex(offset, data.mnLength, kFunction, "bad style data offset");
    out[i].mpData = level.mLightStyleData.mpData + offset;
  }
}

// The grid spans sub-model 0's box on the grid's own spacing; a member of
// any other size, or a box that gives no points, is no grid.
void BspLoadLightGrid(CModelBsp& level, CBspReader& reader)
{
  // Set before any return, so the spacing is valid even for a level without a grid.
  for (int a = 0; a < 3; a++)
  {
    level.mGridSize[a] = kGridSize[a];
    level.mGridInverse[a] = 1.0f / kGridSize[a];
  }
  const SBspMember m = reader.mfMember("SGridPoints");
  if (!m.mnLength)
    return;
  // A level without sub-models starts at 0, which skips the loop and ends as a mismatch.
  int64_t total = level.mSubModels.Num() ? 1 : 0;
  for (int a = 0; a < 3 && total; a++)
  {
    const SLevelModel& world = level.mSubModels[0];
    // The box is drawn in by one unit and then to whole grid steps. From -100 to 100 at spacing
    // 64, the origin is -64 and the far point 64, giving 3 points.
    const double origin = kGridSize[a] * std::ceil((double(world.mMins[a]) + 1) / kGridSize[a]);
    const double far = kGridSize[a] * std::floor((double(world.mMaxs[a]) - 1) / kGridSize[a]);
    const double bounds = (far - origin) / kGridSize[a] + 1;
    // Written as a negated test so that a NaN fails it too.
    if (!(bounds >= 1 && bounds <= double(INT32_MAX)))
      total = 0;
    else
    {
      level.mGridOrigin[a] = float(origin);
      level.mGridBounds[a] = int(bounds);
      total *= int64_t(bounds);
      // Checked after each axis, so the next product of two values within 31 bits cannot overflow
      // 64 bits.
      if (total > INT32_MAX)
        total = 0;
    }
  }
  if (!total || total * kBspGridPointSize != m.mnLength)
  {
    HostLog(eLogWarning, "Light grid mismatch\n");
    // Earlier axes may already have been stored, so all three bounds are cleared.
    level.mGridBounds[0] = level.mGridBounds[1] = level.mGridBounds[2] = 0;
    return;
  }
  SLevelGridPoint* out = BspAlloc(level.mLightGrid, int(total), 0);
  memcpy(out, m.mpData, size_t(m.mnLength));
  const SLightConvert convert = BspLightConvert();
  for (int i = 0; i < int(total); i++)
  {
    // Only the shift is used here; the false-colour and plain settings do not affect the grid.
    BspShiftColor(convert, out[i].mAmbient);
    BspShiftColor(convert, out[i].mDirected);
  }
}
