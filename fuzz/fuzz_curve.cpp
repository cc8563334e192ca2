// The curve tessellator and the patch facet builder on grids the input
// gives: a width and a height (odd or not, small or past the limits), the
// flatness allowed, then control positions as raw floats (so not-a-number,
// infinities, huge and repeated points all come up). The tessellator's
// refusals and the facet builder's fatal errors are passes; a crash, a
// hang, an overrun or a leak is a finding.
//
// Seeds: TAVRO_WRITE_SEEDS=dir build/fuzz/bin/fuzz_curve writes the demo
// scene's patches, a flat grid, a ring that closes on itself and a grid
// folded onto one line.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Tess/Tess.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "TavroDll/engine/CurvWorld.h"
#include "host/HostLog.h"
#include "tests/support/Files.h"
#include "tools/level/LevelScene.h"

namespace
{
// Input: width, height (one byte each), flatness (its top bit lets the sides
// reach past the limits; most runs stay small and fast), then three floats
// per control point, row by row.
constexpr size_t kHeader = 3;
constexpr int kSmallSide = 35;
constexpr int kMaxFuzzSide = 133;

std::vector<uint8_t> Seed(int width, int height, const std::vector<float>& xyz)
{
  std::vector<uint8_t> seed = {uint8_t(width), uint8_t(height), 16};
  const size_t at = seed.size();
  seed.resize(at + 4 * xyz.size());
  memcpy(&seed[at], xyz.data(), 4 * xyz.size());
  return seed;
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  std::ifstream file(TAVRO_DEMO_SCENE);
  std::stringstream text;
  text << file.rdbuf();
  level::SScene scene;
  std::string error;
  if (level::ParseScene(text.str(), scene, error))
    for (size_t p = 0; p < scene.mPatches.size(); p++)
    {
      std::vector<float> xyz;
      for (const auto& point : scene.mPatches[p].mPoints)
        for (int k = 0; k < 3; k++)
          xyz.push_back(float(point[size_t(k)]));
      WriteBytesFile(std::string(dir) + "/demo_patch" + std::to_string(p) + ".bin",
                     Seed(scene.mPatches[p].mnWidth, scene.mPatches[p].mnHeight, xyz));
    }
  std::vector<float> flat, ring, line;
  const float loop[9][2] = {{64, 0}, {64, 64}, {0, 64}, {-64, 64}, {-64, 0}, {-64, -64}, {0, -64}, {64, -64}, {64, 0}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 9; c++)
    {
      flat.insert(flat.end(), {32.0f * float(c), 32.0f * float(r), 0});
      ring.insert(ring.end(), {loop[c][0], loop[c][1], 32.0f * float(r)});
      line.insert(line.end(), {16.0f * float(c), 0, 0});
    }
  WriteBytesFile(std::string(dir) + "/flat.bin", Seed(9, 3, flat));
  WriteBytesFile(std::string(dir) + "/ring.bin", Seed(9, 3, ring));
  WriteBytesFile(std::string(dir) + "/line.bin", Seed(9, 3, line));
  _exit(0);
}
}  // namespace

// The core's renderer reaches texture binding; nothing here binds.
int SEfTexSlot::mfSet(int)
{
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size < kHeader)
    return 0;
  const int sides = data[2] & 0x80 ? kMaxFuzzSide : kSmallSide;
  const int width = data[0] % sides, height = data[1] % sides;
  CV_r_CurveSubdivisions.mfValue = 0.25f * float(1 + data[2] % 64);
  const size_t count = size_t(width) * size_t(height);
  std::vector<SCurveVert> points(count ? count : 1);
  std::vector<SVec3> positions(points.size());
  for (size_t i = 0; i < count; i++)
  {
    float xyz[3] = {};
    const size_t at = kHeader + 12 * i;
    if (at < size)
      memcpy(xyz, data + at, std::min<size_t>(12, size - at));
    memcpy(points[i].mPos, xyz, sizeof xyz);
    points[i].mST[0] = points[i].mLM[0] = float(i % 7);
    points[i].mST[1] = points[i].mLM[1] = float(i % 5);
    positions[i] = {xyz[0], xyz[1], xyz[2]};
  }
  if (CRECurve* curve = CTess::mfTessCurve(width, height, points.data()))
  {
    int used[kTessMaxSide];
    for (float allowed : {0.0f, 0.05f, 1.0f, 1000.0f})
    {
      CRECurve::mfUsedLines(curve->mpColErrors, curve->mnWidth, allowed, used);
      CRECurve::mfUsedLines(curve->mpRowErrors, curve->mnHeight, allowed, used);
    }
    delete curve;
  }
  try
  {
    PatchCollideFree(CCurvWorld().mfCreatePatchFacets(width, height, positions.data()));
  }
  catch (const CHostError&)
  {
  }
  return 0;
}
