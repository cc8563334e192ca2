#include "Shared/Basic/Names.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>

SNameEntry* CName::mNameHash[kNameHashSize];
TArray<SNameEntry*> CName::mNames;
TArray<int> CName::mAvailable;
int CName::mnDuplicate;

// Hard-coded names, ended by a record with an empty text.
static SNameEntry gHardcodedNames[] = {
    {0, NF_Intrinsic, nullptr, "None"},
    {0, 0, nullptr, ""},
};

// CRC-32 table of the reflected polynomial.
static constexpr std::array<uint32_t, 256> MakeCrcTable()
{
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; n++)
  {
    uint32_t c = n;
    for (int k = 0; k < 8; k++)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

static constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// toupper of every byte, taken once: the renderer never changes the locale,
// and a table lookup per character keeps lookups cheap. Characters go through
// unsigned char: toupper of a negative value other than EOF is undefined, and
// bytes above 127 are valid in names.
static const unsigned char* FoldTable()
{
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> out{};
    for (int c = 0; c < 256; c++)
      out[c] = (unsigned char)std::toupper(c);
    return out;
  }();
  return table.data();
}

static inline unsigned char NameUpper(const unsigned char* fold, char c)
{
  return fold[(unsigned char)c];
}

// Folds case exactly as the hash does, so equal texts always share a bin.
static bool NamesEqual(const char* a, const char* b)
{
  const unsigned char* fold = FoldTable();
  for (; *a && *b; a++, b++)
    if (*a != *b && NameUpper(fold, *a) != NameUpper(fold, *b))
      return false;
  return *a == *b;
}

int CName::mfNameHash(const char* text)
{
  const unsigned char* fold = FoldTable();
  uint32_t h = 0;
  for (; *text; text++)
    h = (h >> 8) ^ kCrcTable[(h ^ NameUpper(fold, *text)) & 255];
  return (int)(h & (kNameHashSize - 1));
}

// The next free index: the most recently deleted one, else a new slot. A new
// slot starts null, so a failed allocation after this leaves no stray pointer.
static int TakeIndex()
{
  TArray<int>& available = CName::mAvailable;
  if (available.Num())
  {
    const int index = available[available.Num() - 1];
    available.Remove(available.Num() - 1, 1);
    return index;
  }
  CName::mNames.AddElem(nullptr);
  return CName::mNames.Num() - 1;
}

// One allocation per name: the header and just the text it needs.
static SNameEntry* NewEntry(const char* key, int index, uint32_t flags, SNameEntry* next)
{
  const size_t length = strlen(key);
  auto* entry = static_cast<SNameEntry*>(HostAlloc(offsetof(SNameEntry, mText) + length + 1, "malloc"));
  entry->mIndex = index;
  entry->mFlags = flags;
  entry->mHashNext = next;
  memcpy(entry->mText, key, length + 1);
  return entry;
}

CName::CName(const char* str, ENameFind find) : mNameIndex(0)
{
  TASSERT(str);
  if (!mNames.Num())
    mfInitHash();
  if (!*str)
    return;

  char key[kNameSize];
  const size_t length = strnlen(str, kNameSize - 1);
  memcpy(key, str, length);
  key[length] = 0;

  const int bin = mfNameHash(key);
  for (SNameEntry* entry = mNameHash[bin]; entry; entry = entry->mHashNext)
    if (NamesEqual(entry->mText, key))
    {
      mNameIndex = entry->mIndex;
      return;
    }
  if (find == NFM_Find)
    return;

  mNameIndex = TakeIndex();
  const uint32_t flags = find == NFM_Intrinsic ? (uint32_t)NF_Intrinsic : 0u;
  mNameHash[bin] = NewEntry(key, mNameIndex, flags, mNameHash[bin]);
  mNames[mNameIndex] = mNameHash[bin];
}

void CName::mfInitHash()
{
  memset(mNameHash, 0, sizeof(mNameHash));
  for (SNameEntry* entry = gHardcodedNames; entry->mText[0]; entry++)
    mfHardcode(entry);
}

void CName::mfHardcode(SNameEntry* entry)
{
  const int bin = mfNameHash(entry->mText);
  entry->mHashNext = mNameHash[bin];
  mNameHash[bin] = entry;
  while (mNames.Num() <= entry->mIndex)
    mNames.AddElem(nullptr);
  if (mNames[entry->mIndex])
    mnDuplicate = entry->mIndex;
  mNames[entry->mIndex] = entry;
}

void CName::mfStaticInit()
{
  TASSERT(mNames.Num());
  if (mnDuplicate)
    HostFatal("Hardcoded name %i was duplicated", mnDuplicate);
  for (SNameEntry* head : mNameHash)
    for (SNameEntry* entry = head; entry && entry->mHashNext; entry = entry->mHashNext)
      if (NamesEqual(entry->mText, entry->mHashNext->mText))
        HostFatal("Name '%s' was duplicated", entry->mText);
  HostLog(eLogStartup, "Name subsystem initialized\n");
}

// Frees the names added at run time. Nothing may reach the freed entries
// afterwards, so the table returns to its unbuilt state: a later lookup
// builds it anew instead of walking freed memory.
void CName::mfStaticExit()
{
  for (int i = 0; i < mNames.Num(); i++)
    if (mNames[i] && !(mNames[i]->mFlags & NF_Intrinsic))
      HostFree(mNames[i]);
  memset(mNameHash, 0, sizeof(mNameHash));
  mNames.Free();
  mAvailable.Free();
  mnDuplicate = 0;
  HostLog(eLogStartup, "  Name subsystem shutdown\n");
}

void CName::mfDeleteEntry(int index)
{
  TASSERT(index>=0);
  TASSERT(index<mNames.Num());
  SNameEntry* sFNE = mNames[index];
  TASSERT(sFNE);
  TASSERT(!(sFNE->mFlags & NF_Intrinsic));

  SNameEntry** link = &mNameHash[mfNameHash(sFNE->mText)];
  while (*link && *link != sFNE)
    link = &(*link)->mHashNext;
  if (!*link)
    HostFatal("Unhashed name '%s'\n", sFNE->mText);

  *link = sFNE->mHashNext;
  mNames[index] = nullptr;
  mAvailable.AddElem(index);
  HostFree(sFNE);
}

void CName::mfDisplayHash()
{
  int names = 0, bins = 0;
  for (SNameEntry* head : mNameHash)
  {
    bins += head != nullptr;
    for (SNameEntry* entry = head; entry; entry = entry->mHashNext)
      names++;
  }
  HostLog(eLogLoading, "Hash: %i names, %i/%i hash bins", names, bins, kNameHashSize);
}
