// The records the host hands to a 3D view: the view itself, its objects,
// sprites and dynamic lights. Only the words the renderer reads or writes are
// named; the others are the host's and keep their places as reserved words.
// On 32-bit targets every named offset is checked; 64-bit targets widen the
// pointers and everything after them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

class CEffector;

// A dynamic light of a view: 56 bytes.
struct SDynLight
{
  float mOrigin[3];
  float mColor[3];     // 0-1
  float mfRadius;
  int32_t mHost28[3];
  float mObjOrigin[3]; // the origin in the current object's space (written by the renderer)
  uint32_t mnFlags;    // kLightNoObjects
};

// The light does not light objects; on the renderer's detail light it marks
// that pseudo-light.
inline constexpr uint32_t kLightNoObjects = 1;

TAVRO_CONTRACT_OFFSET(SDynLight, mColor, 12);
TAVRO_CONTRACT_OFFSET(SDynLight, mfRadius, 24);
TAVRO_CONTRACT_OFFSET(SDynLight, mObjOrigin, 40);
TAVRO_CONTRACT_OFFSET(SDynLight, mnFlags, 52);
TAVRO_CONTRACT_SIZE(SDynLight, 56);
static_assert(sizeof(SDynLight) == 56, "no pointers: the same on every target");

// A sprite or a beam of a view.
struct SSprite
{
  uint32_t mnFlags;       // kSpriteRepeat
  float mfRotation;       // degrees about the view's forward axis, 0 for none
  float mfSize;           // half-width and half-height of the quads
  float mOrigin[3];       // the start of a beam
  float mEnd[3];          // the end of a beam
  uint8_t mColor[4];      // at the origin: red, green, blue, alpha
  uint8_t mEndColor[4];   // at a beam's end
  int16_t mnEffector;     // of the sprite, or of a beam's two long quads
  int16_t mnEndEffector;  // of a beam's end quad
  int32_t mnBeam;         // non-zero: a beam from the origin to the end
};

// A beam repeats its texture along its length.
inline constexpr uint32_t kSpriteRepeat = 0x4000;

TAVRO_CONTRACT_OFFSET(SSprite, mfRotation, 4);
TAVRO_CONTRACT_OFFSET(SSprite, mfSize, 8);
TAVRO_CONTRACT_OFFSET(SSprite, mOrigin, 12);
TAVRO_CONTRACT_OFFSET(SSprite, mEnd, 24);
TAVRO_CONTRACT_OFFSET(SSprite, mColor, 36);
TAVRO_CONTRACT_OFFSET(SSprite, mEndColor, 40);
TAVRO_CONTRACT_OFFSET(SSprite, mnEffector, 44);
TAVRO_CONTRACT_OFFSET(SSprite, mnEndEffector, 46);
TAVRO_CONTRACT_OFFSET(SSprite, mnBeam, 48);
static_assert(sizeof(SSprite) == 52, "no pointers: the same on every target");

// An object of a view (the renderer also makes its own for client objects).
struct SRenderObject
{
  int32_t mnHost0;
  float mCamOrigin[3];      // a camera's origin; the start of a beam object
  float mCamAngles[3];      // a camera's angles
  int32_t mnHost28;
  int32_t mnFlags;          // kObj*
  uint8_t mColor[4];        // red, green, blue, alpha
  int32_t mHost40[3];
  int32_t mbSeqFinished;    // the effector's sequence has played out
  int32_t mHost56[23];
  int32_t mnModel;          // index into the model list
  uint8_t mHost152[3];
  uint8_t mnPalette;
  int32_t mHost156[47];
  float mOrigin[3];
  float mAxes[3][3];        // orientation: forward, right, up
  int32_t mHost392[112];
  int32_t mnCorona;         // 128 and above marks a corona
  CEffector* mpEffector;    // its client-effect element is queued with the object
  int32_t mnHost848;
  float mfStartTime;
  int32_t mHost856[25];
  int32_t mnRotateSpeed;    // a camera's turn in degrees per second
  int32_t mHost960[8];
  float mLightDir[3];       // written by the renderer: the light direction
  float mObjLightDir[3];    // the same in the object's axes, when its matrix is set
};

// Object flags.
inline constexpr int32_t kObjCamera = 0x20;
inline constexpr int32_t kObjSunLit = 0x40;
// Placed over the eye: the eye's x and y plus the object's, at height 2000.
inline constexpr int32_t kObjOverEye = 0x80;
inline constexpr int32_t kObjViewModel = 0x800;
inline constexpr int32_t kObjViewer = 0x2000 | 0x8000000;

TAVRO_CONTRACT_OFFSET(SRenderObject, mCamOrigin, 4);
TAVRO_CONTRACT_OFFSET(SRenderObject, mCamAngles, 16);
TAVRO_CONTRACT_OFFSET(SRenderObject, mnFlags, 32);
TAVRO_CONTRACT_OFFSET(SRenderObject, mColor, 36);
TAVRO_CONTRACT_OFFSET(SRenderObject, mbSeqFinished, 52);
TAVRO_CONTRACT_OFFSET(SRenderObject, mnModel, 148);
TAVRO_CONTRACT_OFFSET(SRenderObject, mnPalette, 155);
TAVRO_CONTRACT_OFFSET(SRenderObject, mOrigin, 344);
TAVRO_CONTRACT_OFFSET(SRenderObject, mAxes, 356);
TAVRO_CONTRACT_OFFSET(SRenderObject, mnCorona, 840);
TAVRO_CONTRACT_OFFSET(SRenderObject, mpEffector, 844);
TAVRO_CONTRACT_OFFSET(SRenderObject, mfStartTime, 852);
TAVRO_CONTRACT_OFFSET(SRenderObject, mnRotateSpeed, 956);
TAVRO_CONTRACT_OFFSET(SRenderObject, mLightDir, 992);
TAVRO_CONTRACT_OFFSET(SRenderObject, mObjLightDir, 1004);
TAVRO_CONTRACT_SIZE(SRenderObject, 1016);

// A light style: 16 bytes indexed by style number.
struct SLightStyleValue
{
  float mColor[3];
  float mfValue;
};

static_assert(sizeof(SLightStyleValue) == 16);

// The host's view record, 192 bytes on the host's target; copied at the start
// of a frame's view.
struct SRenderView
{
  int32_t mnX, mnY, mnWidth, mnHeight;  // pixels, y from the top of the screen
  int32_t mnHost16;
  float mfFovX, mfFovY;                 // degrees
  float mEye[3];
  float mAngles[3];                     // pitch, yaw, roll in degrees
  int32_t mHost52[17];
  float mfTime;                         // seconds
  int32_t mnFlags;                      // kView*; written back at the end of the view
  uint8_t* mpAreaMask;                  // bit a of byte a >> 3 per area
  SLightStyleValue* mpLightStyles;
  int32_t mnHost136;
  int32_t mnObjects;
  SRenderObject** mpObjects;
  int32_t mnSprites;
  SSprite** mpSprites;
  int32_t mnLights;
  SDynLight* mpLights;
  int32_t mHost164[6];
  int32_t mnVisSet;                     // written by the renderer
};

// View flags.
inline constexpr int32_t kViewNoWorld = 2;
inline constexpr int32_t kViewRecomputeVis = 0x100;

TAVRO_CONTRACT_OFFSET(SRenderView, mfFovX, 20);
TAVRO_CONTRACT_OFFSET(SRenderView, mfFovY, 24);
TAVRO_CONTRACT_OFFSET(SRenderView, mEye, 28);
TAVRO_CONTRACT_OFFSET(SRenderView, mAngles, 40);
TAVRO_CONTRACT_OFFSET(SRenderView, mfTime, 120);
TAVRO_CONTRACT_OFFSET(SRenderView, mnFlags, 124);
TAVRO_CONTRACT_OFFSET(SRenderView, mpAreaMask, 128);
TAVRO_CONTRACT_OFFSET(SRenderView, mpLightStyles, 132);
TAVRO_CONTRACT_OFFSET(SRenderView, mnObjects, 140);
TAVRO_CONTRACT_OFFSET(SRenderView, mpObjects, 144);
TAVRO_CONTRACT_OFFSET(SRenderView, mnSprites, 148);
TAVRO_CONTRACT_OFFSET(SRenderView, mpSprites, 152);
TAVRO_CONTRACT_OFFSET(SRenderView, mnLights, 156);
TAVRO_CONTRACT_OFFSET(SRenderView, mpLights, 160);
TAVRO_CONTRACT_OFFSET(SRenderView, mnVisSet, 188);
TAVRO_CONTRACT_SIZE(SRenderView, 192);
