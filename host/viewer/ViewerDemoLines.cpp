/*
 * Draws a grid, a spiral of points and three stars in pixel coordinates, scaled to the renderer's
 * current width and height. ViewerDrawLines lays them out from the time, and the helpers build x,
 * y, z triples with z at 0 and pass them straight to the renderer. Nothing is kept between frames.
 */
#include <cmath>
#include <vector>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/viewer/ViewerDemo.h"

namespace
{
constexpr float kTwoPi = 6.28318530718f;
constexpr int kPlain2D = 1;

// The draw calls receive the address of r as an array of four floats, so the fields must stay
// adjacent and in this order.
struct SColor
{
  float r, g, b, a;
};

// A colour that walks round the hue circle with `t` in turns.
SColor Hue(float t)
{
  // The channels are cosines a third of a turn apart. At t = 0 red is 1 and green and blue are
  // 0.25; whole turns give the same colour.
  auto channel = [t](float offset) { return 0.5f + 0.5f * cosf(kTwoPi * (t + offset)); };
  return {channel(0.0f), channel(1.0f / 3.0f), channel(2.0f / 3.0f), 1.0f};
}

// A star of `spikes` points drawn as one closed line strip.
void DrawStar(CRender3D* r, float cx, float cy, float radius, int spikes, float turn, SColor color)
{
  std::vector<float> points;
  // Even corners reach the full radius and odd ones 45 percent of it. The loop runs one corner
  // past the last to close the strip: 5 spikes give 11 points, the last a full turn after the
  // first.
  for (int i = 0; i <= spikes * 2; i++)
  {
    float angle = kTwoPi * ((float)i / (float)(spikes * 2) + turn);
    float reach = (i & 1) ? radius * 0.45f : radius;
    points.insert(points.end(), {cx + reach * cosf(angle), cy + reach * sinf(angle), 0.0f});
  }
  r->mfDrawLineStrip(points.data(), (int)points.size() / 3, &color.r, kPlain2D);
}

// A spiral of points, one per step, winding out from the centre.
void DrawSpiral(CRender3D* r, float cx, float cy, float radius, float turn)
{
  std::vector<float> points;
  const int steps = 600;
  for (int i = 0; i < steps; i++)
  {
    // Radius and angle grow together over six turns: step 300 lies three turns out at half the
    // radius.
    float f = (float)i / (float)steps;
    float angle = kTwoPi * (f * 6.0f + turn);
    points.insert(points.end(), {cx + radius * f * cosf(angle), cy + radius * f * sinf(angle), 0.0f});
  }
  const SColor white = {1.0f, 1.0f, 1.0f, 0.8f};
  r->mfDrawPoints(points.data(), steps, &white.r, kPlain2D);
}

void DrawGrid(CRender3D* r, float width, float height, SColor color)
{
  const int cells = 8;
  for (int i = 0; i <= cells; i++)
  {
    // The half-pixel inset puts the outer lines on pixel centres inside the screen: at width 640,
    // x runs from 0.5 to 639.5.
    float x = 0.5f + (width - 1.0f) * (float)i / cells;
    float y = 0.5f + (height - 1.0f) * (float)i / cells;
    const float vertical[6] = {x, 0.5f, 0.0f, x, height - 0.5f, 0.0f};
    const float horizontal[6] = {0.5f, y, 0.0f, width - 0.5f, y, 0.0f};
    r->mfDrawLineStrip(vertical, 2, &color.r, kPlain2D);
    r->mfDrawLineStrip(horizontal, 2, &color.r, kPlain2D);
  }
}
}  // namespace

void ViewerDrawLines(CRender3D* r, float time)
{
  const float width = (float)r->mnWidth, height = (float)r->mnHeight;
  DrawGrid(r, width, height, {0.3f, 0.35f, 0.5f, 1.0f});
  const float radius = (width < height ? width : height) * 0.4f;
  DrawSpiral(r, width * 0.5f, height * 0.5f, radius, time * 0.1f);
  // Star i has 5 + i spikes and stands at 25, 50 or 75 percent of the width; later ones are larger
  // and turn faster, their hues a third of a turn apart.
  for (int i = 0; i < 3; i++)
    DrawStar(r, width * (0.25f + 0.25f * i), height * 0.62f, radius * (0.25f + 0.08f * i), 5 + i,
             time * (0.05f + 0.05f * i), Hue(time * 0.1f + i / 3.0f));
}
