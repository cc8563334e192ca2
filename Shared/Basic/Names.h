// Interned, case-insensitive names. Every distinct text (compared without
// regard to case) gets one small index in a process-wide table, and a CName
// holds only that index, so code meeting the same identifier many times
// compares integers. Index 0 is "None", which also means "no name".
#pragma once

#include <cstdint>

#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/TArray.h"

// Longest text a name keeps, terminator included: longer texts are looked up,
// compared and stored by their first kNameSize - 1 characters.
inline constexpr int kNameSize = 64;
inline constexpr int kNameHashSize = 8192;

enum ENameFlags : uint32_t
{
  NF_Intrinsic = 1,  // hard-coded: never deleted, never freed
};

enum ENameFind
{
  NFM_Find = 0,       // look up only
  NFM_Add = 1,        // add when missing
  NFM_Intrinsic = 2,  // add when missing, marked NF_Intrinsic
};

// One interned name. Hard-coded records use the whole text field; entries
// added at run time are allocated with room for their own text only.
struct SNameEntry
{
  int mIndex;
  uint32_t mFlags;
  SNameEntry* mHashNext;
  char mText[kNameSize];
};

class CName
{
public:
  CName() : mNameIndex(0) {}
  CName(const char* str, ENameFind find = NFM_Add);

  int mfGetIndex() const
  {
    TASSERT(mNameIndex < mNames.Num());
    TASSERT(mNames[mNameIndex]);
    return mNameIndex;
  }

  const char* mfGetText() const { return mNames[mfGetIndex()]->mText; }

  bool operator==(const CName& other) const { return mNameIndex == other.mNameIndex; }
  bool operator!=(const CName& other) const { return mNameIndex != other.mNameIndex; }

  // The table. All of it is process-wide; it is built by the first lookup.
  static int mfNameHash(const char* text);
  static void mfInitHash();
  static void mfHardcode(SNameEntry* entry);
  static void mfStaticInit();
  static void mfStaticExit();
  static void mfDeleteEntry(int index);
  static void mfDisplayHash();

  static SNameEntry* mNameHash[kNameHashSize];
  static TArray<SNameEntry*> mNames;
  static TArray<int> mAvailable;
  // Index of a hard-coded name whose slot was already taken; 0 when none.
  static int mnDuplicate;

private:
  int mNameIndex;
};
