// How a texture name is taken apart: the extension, the short name and the
// pack it lives in. Shared by both back-ends and the pack tool.
#pragma once

#include <cstddef>

struct STexture;

inline constexpr int kTexPathSize = 1024;

struct STexNameParts
{
  char mszBase[kTexPathSize];    // the name without its extension
  char mszMember[kTexPathSize];  // the base with "\" as "/": the pack member's name
  char mszShort[kTexPathSize];   // the last component
  char mszPack[kTexPathSize];    // the folder parts joined, then ".ttx"; empty without a folder
};

// The length of `name` without its extension: the extension begins at the
// first "." that is not followed by ".", "/" or "\".
size_t TexBaseLength(const char* name);

// Splits `name`; false when a part does not fit its buffer (such a name
// cannot name a file, so it is a missing texture).
bool TexSplitName(const char* name, STexNameParts& out);

// Fills the record's name fields, each cut to its size, and keeps the whole
// name as asked for in mszFullName (a host block replacing the one before).
void TexSetNames(STexture* tex, const char* name, const char* shortName, const char* packName);

// The record's key for lookups: the whole name when kept, else mName.
const char* TexKey(const STexture* tex);

// Frees the record's own blocks (name, pixels of procedures, alpha copy).
void TexFreeBlocks(STexture* tex);
