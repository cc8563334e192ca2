// What the readers of one layer block share, and the table of named values
// every reader of script words uses.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/Effector.h"

struct SEfNamed
{
  const char* mszName;  // null ends a table
  int mnValue;
};

// The value of `word` in a table (case ignored), or `missing`.
int EfLookup(const SEfNamed* table, const char* word, int missing);

inline constexpr int kEfMapNameSize = 128;

// What a layer block gives besides the layer's own fields.
struct SEfLayerRead
{
  char mMap[kEfMapNameSize];
  char mProcedure[kEffectorNameSize];
  int meTexType;
  bool mbNoMipmaps;
  uint32_t mnBumpBits;    // BumpDetect load flags
  uint32_t mnSharedBits;  // clamp, depth function and alpha test, for both states
};

void EfReadBlend(CEffector* ef, uint32_t* state, const char* arg);
void EfReadRgbGen(CEffector* ef, SEfLayer& layer, const char* word, char* block);
void EfReadAlphaGen(CEffector* ef, SEfLayer& layer, const char* word, char* block);
void EfReadTexGen(CEffector* ef, SEfTexSlot& slot, const char* word);
void EfReadColorOp(CEffector* ef, SEfTexSlot& slot, const char* word);
uint32_t EfReadBumpDetect(CEffector* ef, int layer, const char* word);

// Loads the texture of a finished layer block; true when it is usable.
bool EfFinishLayer(CEffector* ef, int index, const SEfLayerRead& read);

// Procedures by name and their size (the procedural textures' registry).
CTexProcedure* EfFindProcedure(const char* name);
bool EfProcedureSize(const CTexProcedure* procedure, int* width, int* height);
