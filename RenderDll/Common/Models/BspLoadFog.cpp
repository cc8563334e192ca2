// Fog volumes: the box of each fog's brush, its effector's colour, density
// and the plane it thickens from.
#include <algorithm>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Util/Text.h"

namespace
{
// Builds the level's fog list from the pack. Each record names an effector and a brush; the
// brush's first six sides give the box through the planes loaded earlier, and the effector then
// supplies colour, density and the fog plane. The box must be filled first, because the plane is
// placed on its top or bottom.
constexpr int kFogBoxSides = 6;  // -x, +x, -y, +y, -z, +z

// With no effector the fog keeps its box and index, and the colour, density and plane stay as
// allocated.
void TakeEffector(SLevelFog& fog, CEffector* ef)
{
  fog.mpEffector = ef;
  if (!ef)
    return;
  for (int k = 0; k < 4; k++)
    fog.mfColor[k] = ef->mFogColor[k];
  for (int k = 0; k < 3; k++)
    fog.mColor[k] = uint8_t(std::clamp(ef->mFogColor[k], 0.0f, 1.0f) * 255.0f);
  fog.mColor[3] = 255;
  fog.mnAxis = ef->mnFogAxis;
  fog.mFogGen = ef->mFogGen;
  // The floor of 1 keeps both divisions finite. A depth of 4 gives 2 / 16 = 0.125 with an axis set
  // and 1 / 4 = 0.25 with axis 0.
  const float depth = std::max(ef->mfFogDensity, 1.0f);
  fog.mfDistFactor = fog.mnAxis ? 2.0f / (depth * depth) : 1.0f / depth;
  if (fog.mnAxis >= 1)
  {
    fog.mPlaneNormal[2] = -1.0f;
    fog.mfPlaneDist = -fog.mMaxs[2];
  }
  else if (fog.mnAxis < 0)
  {
    fog.mPlaneNormal[2] = 1.0f;
    fog.mfPlaneDist = fog.mMins[2];
  }
}
}  // namespace

void BspLoadFogs(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadFog";
  const SBspMember m = reader.mfRecords("SFog", kBspFogSize, kFunction);
  if (!m.mnCount)
    return;
  const SBspMember brushes = reader.mfMember("SBrushes");
  const SBspMember sides = reader.mfMember("SBrushSides");
  const int nBrushes = brushes.mnLength / kBspBrushSize;
  const int nSides = sides.mnLength / kBspBrushSideSize;
  // One slot more than there are records: record i goes to slot i + 1, so index 0 belongs to no
  // record.
  SLevelFog* out = BspAlloc(level.mFogs, m.mnCount + 1, 1);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspFogSize);
    SLevelFog& fog = out[i + 1];
    fog.mnIndex = i + 1;
    const int brush = BspLong(p + kBspFogNameSize);
    reader.mfCheckIndex(brush, nBrushes, kFunction, "fog brushNumber out of range");
    const uint8_t* b = brushes.mpData + size_t(brush) * kBspBrushSize;
    const int first = BspLong(b);
    // The sum is taken in 64 bits so that a huge first side cannot wrap past the test.
    if (first < 0 || BspLong(b + 4) < kFogBoxSides || int64_t(first) + kFogBoxSides > nSides)
      HostFatal("%s: fog brush sideNumber out of range (%d) in resource <%s>", kFunction, first, level.mszName);
    for (int s = 0; s < kFogBoxSides; s++)
    {
      const int plane = BspLong(sides.mpData + size_t(first + s) * kBspBrushSideSize);
      reader.mfCheckIndex(plane, level.mPlanes.Num(), kFunction, "fog plane out of range");
      const float dist = level.mPlanes[plane].mfDist;
      // Even sides face the negative direction, so their distance is the negated coordinate: a
      // distance of 64 on side 0 means a minimum x of -64.
      if (s & 1)
        fog.mMaxs[s / 2] = dist;
      else
        fog.mMins[s / 2] = -dist;
    }
    // The stored name may fill its whole field, so the copy has room for a terminator.
    char name[kBspFogNameSize + 1];
    memcpy(name, p, kBspFogNameSize);
    name[kBspFogNameSize] = 0;
    TakeEffector(fog, gRenderer ? gRenderer->mfForName(name, -1, eEfWorld, EFC_FOGVOLUME) : nullptr);
  }
}
