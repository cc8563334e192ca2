// Entry 0 is white, so an object that never chose a colour draws its
// textures as they are; then fifteen distinct hues and greys, a 6 x 6 x 6
// colour cube and a ramp of 24 greys.
#include "RenderDll/Common/Renderer/RenderColors.h"

#include <array>
#include <cstddef>

namespace
{
using TColorTable = std::array<std::array<uint8_t, 4>, kDefaultColors>;

constexpr int kNamedColors = 16;
constexpr int kCubeFirst = kNamedColors;
constexpr int kCubeSide = 6;
constexpr int kCubeStep = 51;  // 255 / 5
constexpr int kGreyFirst = kCubeFirst + kCubeSide * kCubeSide * kCubeSide;
constexpr int kGreys = kDefaultColors - kGreyFirst;

constexpr uint8_t kNamed[kNamedColors][3] = {
    {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},   {0, 255, 255},
    {255, 0, 255},   {255, 128, 0}, {128, 0, 255}, {0, 255, 128},   {255, 0, 128},   {0, 128, 255},
    {128, 255, 0},   {192, 192, 192}, {128, 128, 128}, {64, 64, 64}};

constexpr void Set(TColorTable& table, int index, int r, int g, int b)
{
  table[(std::size_t)index] = {(uint8_t)r, (uint8_t)g, (uint8_t)b, 255};
}

constexpr TColorTable BuildTable()
{
  TColorTable table{};
  for (int i = 0; i < kNamedColors; i++)
    Set(table, i, kNamed[i][0], kNamed[i][1], kNamed[i][2]);
  for (int i = 0; i < kCubeSide * kCubeSide * kCubeSide; i++)
    Set(table, kCubeFirst + i, i / 36 * kCubeStep, i / 6 % 6 * kCubeStep, i % 6 * kCubeStep);
  for (int i = 0; i < kGreys; i++)
  {
    const int level = (i + 1) * 255 / (kGreys + 1);
    Set(table, kGreyFirst + i, level, level, level);
  }
  return table;
}

constexpr TColorTable kTable = BuildTable();
}  // namespace

const uint8_t* RenderDefaultColor(int index)
{
  return kTable[(std::size_t)(index & (kDefaultColors - 1))].data();
}
