/*
 * Builds each frame of the demo from the time alone, so equal times give equal sprite and sun
 * positions. mfInit must run first: it stores the host and renderer and looks up the effector
 * numbers that mfPlaceSprites later writes into the sprites. mfDraw then clears the screen,
 * renders the 3D view, adds lines, pictures and text, and flushes once at the end. The view record
 * holds raw pointers into the sprite and object lists kept as members, so those lists are filled
 * before their addresses are taken.
 */
#include "host/viewer/ViewerDemo.h"

#include <cmath>
#include <cstdio>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"

namespace
{
constexpr float kTwoPi = 6.28318530718f;
constexpr int kClearColourAndDepth = 3;
constexpr int kBorder = 24;        // pixels of border texture around the 3D view
constexpr float kDepth = 300.0f;   // distance of the sprites' plane from the eye

// Gives 0 when the lookup returns null, so callers need no check but cannot tell that case from an
// effector in slot 0.
int EffectorNumber(CRender3D* r, const char* name)
{
  CEffector* ef = r->mfForName(name, -1, eEfWorldEffect, 0);
  return ef ? ef->mnSlot : 0;
}

// Channels must lie between 0 and 1, as the cast to a byte does not clamp. Rounding is to nearest:
// 0.2 becomes 51, and 0.5 gives 127.5 and so 128.
void SetColor(uint8_t* out, float r, float g, float b, float a)
{
  out[0] = (uint8_t)lroundf(r * 255), out[1] = (uint8_t)lroundf(g * 255);
  out[2] = (uint8_t)lroundf(b * 255), out[3] = (uint8_t)lroundf(a * 255);
}

// A point of the sprites' plane: `left` and `up` in world units from the
// middle of the view.
void PlanePoint(float* out, float left, float up)
{
  out[0] = kDepth, out[1] = left, out[2] = up;
}
}  // namespace

// Succeeds even when an effector is not found; its number is then 0.
bool CViewerDemo::mfInit(CHost& host, CRender3D* renderer)
{
  mpHost = &host;
  mpRenderer = renderer;
  mnFlare = EffectorNumber(renderer, "demo_flare");
  mnRings = EffectorNumber(renderer, "demo_rings");
  mnBeam = EffectorNumber(renderer, "demo_beam");
  mnAnim = EffectorNumber(renderer, "demo_anim");
  host.mConsole.mfSet("r_BorderTexture", "Demo/bricks");
  return true;
}

// Six pulsing dots on a circle, rings and an animation in the middle, and
// two beams that sweep across.
void CViewerDemo::mfPlaceSprites(float time)
{
  // Refilling with default sprites clears whatever the last frame set, such as rotation or beam
  // fields. The size must cover the fixed indices used below: 0 to 5 for the dots, 6 rings, 7
  // animation, 8 and 9 beams.
  mSprites.assign(10, SSprite{});
  for (int i = 0; i < 6; i++)
  {
    SSprite& s = mSprites[(size_t)i];
    // The dots stand a sixth of a turn apart and the ring makes 0.05 turns a second, a full round
    // in 20 seconds. At time 0, dot 3 is at half a turn: 150 units to the right, level with the
    // middle.
    float angle = kTwoPi * ((float)i / 6.0f + time * 0.05f);
    PlanePoint(s.mOrigin, 150.0f * cosf(angle), 90.0f * sinf(angle));
    s.mfSize = 28.0f;
    SetColor(s.mColor, 1, 1, 1, 1);
    s.mnEffector = (int16_t)mnFlare;
  }
  SSprite& rings = mSprites[6];
  PlanePoint(rings.mOrigin, 45.0f, 0.0f);
  rings.mfSize = 40.0f;
  rings.mfRotation = time * 20.0f;
  SetColor(rings.mColor, 1, 1, 1, 1);
  rings.mnEffector = (int16_t)mnRings;
  SSprite& anim = mSprites[7];
  PlanePoint(anim.mOrigin, -45.0f, 0.0f);
  anim.mfSize = 30.0f;
  SetColor(anim.mColor, 1, 1, 1, 1);
  anim.mnEffector = (int16_t)mnAnim;
  for (int i = 0; i < 2; i++)
  {
    SSprite& beam = mSprites[8 + (size_t)i];
    // One sweep takes 10 seconds, with the second beam 3 radians ahead. The ends get opposite
    // signs, so a beam tilts about the middle: at 2.5 seconds the first runs from 100 up on the
    // left to 100 down on the right.
    float sweep = sinf(kTwoPi * time * 0.1f + (float)i * 3.0f);
    PlanePoint(beam.mOrigin, -200.0f, (i ? -1.0f : 1.0f) * 100.0f * sweep);
    PlanePoint(beam.mEnd, 200.0f, (i ? 1.0f : -1.0f) * 100.0f * sweep);
    beam.mfSize = 10.0f;
    beam.mnBeam = 1;
    beam.mnFlags = kSpriteRepeat;
    SetColor(beam.mColor, 1.0f, 0.5f, 0.2f, 1);
    SetColor(beam.mEndColor, 0.2f, 0.5f, 1.0f, 1);
    beam.mnEffector = (int16_t)mnBeam;
    beam.mnEndEffector = (int16_t)mnFlare;
  }
  // Pointers are taken afresh each frame once the sprite vector has its final size, since
  // refilling it may move its storage.
  mSpritePointers.clear();
  for (SSprite& s : mSprites)
    mSpritePointers.push_back(&s);
}

void ViewerPlaceSun(float time, std::vector<SRenderObject*>& objects)
{
  // Static because the caller's list keeps its address after this returns. There is one sun for
  // all callers, and each call overwrites it.
  static SRenderObject sun;
  sun = SRenderObject{};
  sun.mnFlags = kObjSunLit;
  sun.mOrigin[0] = 4000.0f;
  // Seen from the origin the sun swings about 21.8 degrees to either side (1600 against 4000
  // ahead), and one swing there and back takes about 15.7 seconds.
  sun.mOrigin[1] = 1600.0f * sinf(time * 0.4f);
  objects.push_back(&sun);
}

void CViewerDemo::mfDrawView(float time)
{
  CRender3D* r = mpRenderer;
  mfPlaceSprites(time);
  mView = SRenderView{};
  mView.mnX = kBorder;
  mView.mnY = kBorder;
  mView.mnWidth = r->mnWidth - 2 * kBorder;
  mView.mnHeight = r->mnHeight - 2 * kBorder;
  mView.mfFovX = 90.0f;
  // The vertical angle follows from the 90 degree horizontal one and the view's shape, so pixels
  // stay square. On a 640 by 480 screen the view is 592 by 432, which gives 2 * atan(432 / 592),
  // about 72 degrees.
  mView.mfFovY = 2.0f * atanf(tanf(45.0f * kTwoPi / 360.0f) * mView.mnHeight / mView.mnWidth) * 360.0f / kTwoPi;
  mView.mfTime = time;
  mView.mnFlags = kViewNoWorld;
  mView.mnSprites = (int32_t)mSpritePointers.size();
  mView.mpSprites = mSpritePointers.data();
  mObjects.clear();
  ViewerPlaceBlends(r, time, mObjects);
  ViewerPlaceSprays(r, time, mObjects);
  ViewerPlaceSun(time, mObjects);
  // Count and data pointer are read only after the last placer has appended, because an append can
  // move the vector's storage.
  mView.mnObjects = (int32_t)mObjects.size();
  mView.mpObjects = mObjects.data();
  r->mfRenderFrame(&mView);
}

// Pictures by name from the pack and from an image file, a part of one,
// and two effector rectangles.
void CViewerDemo::mfDrawPictures()
{
  CRender3D* r = mpRenderer;
  // The right-hand column ends 8 pixels inside the border. Its pictures start at 8, 80 and 152
  // below the border: 64 pixels of picture and 8 of gap.
  const int right = r->mnWidth - kBorder - 8;
  r->mfDrawPicForName("Demo/checker", right - 64, kBorder + 8, 64, 64, 0);
  r->mfDrawPicForName("pics/photo", right - 64, kBorder + 80, 64, 64, 0);
  const int dst[4] = {right - 64, kBorder + 152, 64, 32};
  const int src[4] = {0, 0, 64, 32};
  const float tint[4] = {1.0f, 0.8f, 0.6f, 1.0f};
  r->mfDrawPartialPicForNum(r->mfGetTexNumForName("Demo/rings", 0), dst, src, tint, 2);
  const float white[4] = {1, 1, 1, 1};
  r->mfDrawEfForName("demo_panel", (float)kBorder + 8, (float)r->mnHeight - kBorder - 72, 128, 64, white);
  r->mfDrawEfForName("demo_gradient", (float)kBorder + 144, (float)r->mnHeight - kBorder - 72, 64, 64, white);
}

void CViewerDemo::mfDrawText(float time)
{
  CRender3D* r = mpRenderer;
  static const char* const kLines[4] = {"Font_medium: the quick brown fox jumps over the lazy dog",
                                        "Font_large: Tavro", "Font_Menu: \\b255/220/120/255|Options \\b255/255/255/255|Video Sound",
                                        "Font_BoldMenu: New game"};
  int y = kBorder + 8;
  for (int font = 0; font < 4; font++)
  {
    // The font is set before printing and also before its line height is read, so each line moves
    // y on by its own font's height plus 4 pixels. The print position travels through the host's
    // text fields, not through the call.
    r->mfSetFont(font);
    mpHost->mnTextX = kBorder + 8;
    mpHost->mnTextY = y;
    r->mfPrintText(kLines[font], 0, 0);
    y += r->mfGetFontInfo()->mnLineHeight + 4;
  }
  char clock[64];
  snprintf(clock, sizeof clock, "t = %.2f s", time);
  r->mfSetFont(0);
  mpHost->mnTextX = kBorder + 8;
  mpHost->mnTextY = y;
  r->mfPrintText(clock, 0, 1);
}

void CViewerDemo::mfDraw(float time)
{
  CRender3D* r = mpRenderer;
  r->mfClearScreen(0.04f, 0.05f, 0.12f, 1.0f, kClearColourAndDepth);
  mfDrawView(time);
  ViewerDrawLines(r, time);
  mfDrawPictures();
  mfDrawText(time);
  r->mfFlushItems(0);
}
