// tavrokit image: pictures drawn by code, for demos and test content.
//   image <pattern> <width>x<height> <out.png> [phase]
// Patterns: checker, rings, flare, bricks, plasma, gradient, fire, grain,
// sky. The phase (0-1, default 0) moves rings and plasma along their cycle,
// so a run of phases makes the frames of an animation. Every pattern tiles
// (its left edge continues its right edge, its top its bottom) except
// flare, a soft dot whose alpha falls to 0 at the edge, and sky.
// sky is a face of a sky box, coloured by the height of the direction it
// shows: a side face (phase below 0.25, its top row up), the up face (below
// 0.75) or the down face; the six faces of a box meet without a seam.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/PngFile.h"
#include "tools/common/ToolFail.h"

namespace
{
constexpr const char* kVerb = "image";

constexpr float kTwoPi = 6.28318530718f;

struct SRgba
{
  float r, g, b, a;
};

using TfnPattern = SRgba (*)(float u, float v, float phase);

SRgba Checker(float u, float v, float)
{
  bool odd = ((int)(u * 8) + (int)(v * 8)) & 1;
  return odd ? SRgba{0.9f, 0.85f, 0.7f, 1} : SRgba{0.25f, 0.3f, 0.45f, 1};
}

SRgba Rings(float u, float v, float phase)
{
  float d = sqrtf((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  float w = 0.5f + 0.5f * cosf(kTwoPi * (d * 6 - phase));
  return {w, 0.4f + 0.5f * w, 1.0f - 0.6f * w, 1};
}

SRgba Flare(float u, float v, float)
{
  float d = sqrtf((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
  // The colour fades with the alpha, so the dot also looks right added.
  float a = d >= 1 ? 0 : (1 - d) * (1 - d);
  return {a, 0.9f * a, 0.6f * a, a};
}

SRgba Bricks(float u, float v, float)
{
  int row = (int)(v * 8);
  float x = u * 4 + (row & 1) * 0.5f;
  float fx = x - floorf(x), fy = v * 8 - (float)row;
  bool mortar = fx < 0.05f || fy < 0.1f;
  return mortar ? SRgba{0.75f, 0.75f, 0.7f, 1} : SRgba{0.6f + 0.1f * (row % 3) / 2, 0.25f, 0.18f, 1};
}

SRgba Plasma(float u, float v, float phase)
{
  float s = sinf(kTwoPi * u * 2) + sinf(kTwoPi * v * 3) + sinf(kTwoPi * (u + v) * 2);
  float t = (s + 3) / 6 + phase;
  return {0.5f + 0.5f * sinf(kTwoPi * t), 0.5f + 0.5f * sinf(kTwoPi * (t + 0.33f)),
          0.5f + 0.5f * sinf(kTwoPi * (t + 0.66f)), 1};
}

SRgba Gradient(float u, float v, float)
{
  float w = 0.5f - 0.5f * cosf(kTwoPi * u);
  return {w, 1 - w, 0.5f + 0.5f * sinf(kTwoPi * v), 1};
}

// A heat ramp, black through red and yellow to white, in the top left
// eighth (one pixel a heat at 128 x 128 and above), black elsewhere: indexed,
// its palette runs from cold to hot and the picture starts cold.
SRgba Fire(float u, float v, float)
{
  const int heat = u < 0.125f && v < 0.125f ? int(v * 128) * 16 + int(u * 128) : 0;
  auto ramp = [heat](int from) { return float(std::clamp(3 * heat - from, 0, 255)) / 255.0f; };
  return {ramp(0), ramp(255), ramp(510), 1};
}

// A detail texture: fine grey grit about mid-grey (a detail layer darkens
// below it and brightens above it).
SRgba Grain(float u, float v, float)
{
  const float s = sinf(kTwoPi * (u * 16 + 0.3f * sinf(kTwoPi * v * 5))) *
                  sinf(kTwoPi * (v * 16 + 0.3f * sinf(kTwoPi * u * 7)));
  const float w = 0.5f + 0.35f * s * fabsf(s);
  return {w, w, w, 1};
}

// Blue overhead, pale at the horizon, a dusky ground below it.
SRgba SkyOfHeight(float h)
{
  if (h < 0)
  {
    const float w = std::min(1.0f, -h * 4);
    return {0.62f - 0.3f * w, 0.6f - 0.28f * w, 0.55f - 0.3f * w, 1};
  }
  const float w = sqrtf(h);
  return {0.78f - 0.6f * w, 0.85f - 0.45f * w, 0.95f - 0.15f * w, 1};
}

SRgba Sky(float u, float v, float phase)
{
  const float a = 2 * u - 1, b = 1 - 2 * v;
  const float up = phase < 0.25f ? b : (phase < 0.75f ? 1.0f : -1.0f);
  const float across = phase < 0.25f ? 1 + a * a : a * a + b * b;
  return SkyOfHeight(up / sqrtf(across + (phase < 0.25f ? b * b : 1.0f)));
}

struct SPattern
{
  const char* mszName;
  TfnPattern mfnPixel;
};

const SPattern kPatterns[] = {{"checker", Checker}, {"rings", Rings},   {"flare", Flare},
                              {"bricks", Bricks},   {"plasma", Plasma}, {"gradient", Gradient},
                              {"fire", Fire},       {"grain", Grain},   {"sky", Sky}};

uint8_t Byte(float x)
{
  x = x < 0 ? 0 : (x > 1 ? 1 : x);
  return (uint8_t)lroundf(x * 255);
}

}  // namespace

int VerbImage(int argc, char** argv)
{
  int width = 0, height = 0;
  const float phase = argc == 4 ? (float)atof(argv[3]) : 0.0f;
  if ((argc != 3 && argc != 4) || sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
      width > 4096 || height > 4096)
    return ToolFail(kVerb, "usage: tavrokit image <pattern> <width>x<height> <out.png> [phase] (sides 1-4096)");
  const SPattern* pattern = nullptr;
  for (const SPattern& p : kPatterns)
    if (!strcmp(p.mszName, argv[0]))
      pattern = &p;
  if (!pattern)
    return ToolFail(kVerb, std::string("unknown pattern '") + argv[0] + "'");
  std::vector<uint8_t> rgba((size_t)width * height * 4);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
    {
      SRgba c = pattern->mfnPixel(((float)x + 0.5f) / (float)width, ((float)y + 0.5f) / (float)height, phase);
      uint8_t* out = &rgba[((size_t)y * width + x) * 4];
      out[0] = Byte(c.r), out[1] = Byte(c.g), out[2] = Byte(c.b), out[3] = Byte(c.a);
    }
  std::string error;
  if (!PngWriteFile(argv[2], rgba.data(), width, height, 4, error))
    return ToolFail(kVerb, std::string(argv[2]) + ": " + error);
  return 0;
}
