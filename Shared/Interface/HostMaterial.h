// The host's material record, found by name through the package table. The
// host owns it; the renderer fills the fields after the name.
#pragma once

#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

inline constexpr int kMaterialNameSize = 64;

struct SHostMaterial
{
  int32_t mnIndex;                      // the host's own
  char mszName[kMaterialNameSize];      // byte 4
  int32_t mnType;                       // byte 68
  int32_t mnFootSound;                  // byte 72
  int32_t mnFootSound2;                 // byte 76
  int32_t mnHitSound;                   // byte 80
  int32_t mnExplodeSound;               // byte 84
  int32_t mnAmbientSound;               // byte 88
  float mfFriction;                     // byte 92
};

// These records hold no pointers, so the offsets hold on every target.
static_assert(offsetof(SHostMaterial, mszName) == 4);
static_assert(offsetof(SHostMaterial, mnType) == 68);
static_assert(offsetof(SHostMaterial, mnFootSound) == 72);
static_assert(offsetof(SHostMaterial, mnAmbientSound) == 88);
static_assert(offsetof(SHostMaterial, mfFriction) == 92);
static_assert(sizeof(SHostMaterial) == 96);
