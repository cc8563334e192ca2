// What effector bodies declare for the whole renderer: orients, light
// materials, sun-flare groups (host materials and light styles go straight
// to the host), and the client effects an effector gives itself. These
// records outlive the effectors that declared them.
#pragma once

#include "Shared/TArray.h"

class CEffector;
struct STexture;

inline constexpr int MAX_ORIENTS = 64;
inline constexpr int kOrientListMax = 16;
// An orient whose X axis was given with zero length.
inline constexpr int kOrientZeroX = 1;

struct SOrient
{
  float mOrigin[3];
  float mZ[3];  // x cross y
  float mX[3];
  float mY[3];
  int mnFlags;
};

extern SOrient gOrients[MAX_ORIENTS];
extern int gnOrients;  // one more than the highest number declared

// Reads up to 16 orient numbers separated by blanks into `orients`; on any
// fault the list is orient 0 alone. Returns the count.
int EfReadOrientList(CEffector* ef, const char* text, SOrient** orients);

enum ELightMaterialSide
{
  eLMS_Front = 0,
  eLMS_Back = 1,
  eLMS_Both = 2,
};

struct SSideMaterial
{
  float mAmbient[4];
  float mDiffuse[4];
  float mSpecular[4];
  float mEmission[4];
  float mfShininess;
};

inline constexpr int kLightMaterialNameSize = 64;

struct SLightMaterial
{
  int mnNumber;
  char mName[kLightMaterialNameSize];
  int meSide;  // ELightMaterialSide
  SSideMaterial mFront;
  SSideMaterial mBack;

  // The record of that name (case ignored), appended when new; null for an
  // empty name.
  static SLightMaterial* mfAdd(const char* name);
  // The record of that name, or null (logged).
  static SLightMaterial* mfGet(const char* name);
};

// Each record is a block of its own, so effectors keep valid pointers while
// the list grows.
extern TArray<SLightMaterial*> gLightMaterials;

inline constexpr int kFlareGroupNameSize = 32;
inline constexpr int kMaxFlares = 64;
inline constexpr int kFlareTexNameSize = 128;

struct SFlare
{
  float mfScale;
  float mfLocation;
  float mColor[4];
  STexture* mpTexture;
  float mScreen[3];  // filled by the sun-flare drawing each frame
  float mfHalfSize;
};

struct SFlareGroup
{
  char mName[kFlareGroupNameSize];
  int mnFlares;
  SFlare* mpFlares;
};

extern TArray<SFlareGroup*> gFlareGroups;
extern SFlareGroup* gpCurFlare;

SFlareGroup* EfFindFlareGroup(const char* name);
// Drops every flare's texture pointer: the textures are being released.
// Each group is open again: the next declaration of its name fills it anew
// (and loads the textures), where otherwise the first declaration stays.
void EfFlaresFreeTextures();

// A statement of the effector body that declares (keyword numbers of the
// body list); the compiler has checked its name.
void EfDeclareStatement(CEffector* ef, int keyword, char* name, char* data);

// Releases an effector's client effect; the copy of one for a copied
// effector.
void EfFreeClientEffect(CEffector* ef);

// Records the host reads through the renderer that other parts fill: the
// level's sky effector and the procedural-texture registry.
extern CEffector* gpLevelSkyEffector;
extern void* gpProcTextureRegistry;

// Empties every declaration list (renderer end).
void EfFreeDeclarations();
