// The index of effector bodies: by a 13-bit hash of the name to a chain of
// references into the script files. Indexing reads a file as a statement
// loop that goes on past unknown words.
#include <cctype>
#include <cstring>
#include <functional>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "Shared/Basic/Names.h"
#include "Shared/TCommon.h"

namespace
{
using TIndex = TMap<int, SEfScriptRef*>;
TIndex* gpIndex;

char** gpListed;  // the last list mfListInScript gave, with its names

struct SCrcTable
{
  uint32_t mTable[256];
  constexpr SCrcTable() : mTable()
  {
    for (uint32_t n = 0; n < 256; n++)
    {
      uint32_t c = n;
      for (int k = 0; k < 8; k++)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      mTable[n] = c;
    }
  }
};
constexpr SCrcTable kCrc;

using TOnEffector = std::function<void(char* name, char* body, char* text)>;

// The statements of one script; false when its version is refused.
bool ReadScript(char* text, const TOnEffector& onEffector, const char* where)
{
  char* buf = text;
  bool started = false;
  for (;;)
  {
    char *name, *data;
    const int keyword = ScrNextStatement(&buf, gEfFileKeywords, &name, &data);
    if (keyword == kScrEnd)
      return true;
    if (keyword == kScrUnknown)
      continue;
    // Everything before the start is ignored, an end among it too.
    if (!started)
    {
      started = keyword == eFK_StartScript;
      continue;
    }
    if (keyword == eFK_EndScript)
      return true;
    if (keyword == eFK_Version)
    {
      const float version = ScrGetFloat(data);
      if (version != 1.0f)
      {
        HostLog(eLogWarning, "Effector Script version (%f) must be %f\n", version, 1.0);
        return false;
      }
    }
    else if (keyword == eFK_Effector)
    {
      if (!EfHasText(name))
        HostLog(eLogWarning, "missing Effector name in script '%s' (skipping)\n", where);
      else if (!data)
        HostLog(eLogWarning, "missing body of Effector '%s' (skipping)\n", name);
      else
        onEffector(name, data, text);
    }
  }
}

// The name's index in the names table, -1 when it has none. Index 0 is the
// name "None" as well as no name at all.
int NameIndex(const char* name)
{
  const int index = CName(name, NFM_Find).mfGetIndex();
  return index || EfIs(name, "None") ? index : -1;
}

SEfScriptRef* FindInChain(SEfScriptRef* ref, int nameIndex)
{
  for (; ref; ref = ref->mpNext)
    if (ref->mnName == nameIndex)
      return ref;
  return nullptr;
}

void AddBody(char* name, char* body, char* text, int file)
{
  const int hash = EfHashName(name);
  SEfScriptRef* head = gpIndex->FindRef(hash);
  const int found = NameIndex(name);
  if (found >= 0 && FindInChain(head, found))
  {
    HostLog(eLogWarning, "Effector '%s' is duplicated\n", name);
    return;
  }
  SEfScriptRef* ref = static_cast<SEfScriptRef*>(HostAlloc(sizeof(SEfScriptRef), "SEfScriptRef"));
  ref->mnName = CName(name, NFM_Add).mfGetIndex();
  ref->mnFile = file;
  ref->mnOffset = (int)(body - text);
  ref->mnLength = (int)strlen(body);
  ref->mpNext = nullptr;
  if (!head)
  {
    gpIndex->Set(hash, ref);
    return;
  }
  while (head->mpNext)
    head = head->mpNext;
  head->mpNext = ref;
}

void FreeList()
{
  if (!gpListed)
    return;
  for (char** p = gpListed; *p; p++)
    HostFree(*p);
  HostFree(gpListed);
  gpListed = nullptr;
}
}  // namespace

int EfHashName(const char* name)
{
  uint32_t h = 0;
  for (const char* p = name; *p; p++)
  {
    const uint32_t c = (uint32_t)(unsigned char)toupper((unsigned char)*p);
    h = (h >> 8) ^ kCrc.mTable[(h ^ c) & 255];
  }
  return (int)(h & 0x1FFF);
}

void EfIndexCreate()
{
  if (!gpIndex)
    gpIndex = new TIndex;
}

void EfIndexFree()
{
  FreeList();
  if (!gpIndex)
    return;
  for (int i = 0; i < gpIndex->Pairs.Num(); i++)
  {
    SEfScriptRef* ref = gpIndex->Pairs(i).Value;
    while (ref)
    {
      SEfScriptRef* next = ref->mpNext;
      HostFree(ref);
      ref = next;
    }
  }
  delete gpIndex;
  gpIndex = nullptr;
}

const SEfScriptRef* EfFindBody(const char* name)
{
  if (!gpIndex || !name || !*name)
    return nullptr;
  const int index = NameIndex(name);
  if (index < 0)
    return nullptr;
  return FindInChain(gpIndex->FindRef(EfHashName(name)), index);
}

void CEffector::mfScanScript(char* text, int file)
{
  const char* where = file >= 0 && file < mnScripts ? mScripts[file].mpName : "";
  ReadScript(text, [file](char* name, char* body, char* start) { AddBody(name, body, start, file); }, where);
}

char** CEffector::mfListInScript(char* text)
{
  FreeList();
  TArray<char*> names;
  const bool accepted = ReadScript(
      text,
      [&names](char* name, char*, char*) {
        const size_t length = strlen(name);
        char* copy = static_cast<char*>(HostAlloc(length + 1, "malloc"));
        memcpy(copy, name, length + 1);
        names.AddElem(copy);
      },
      "");
  if (!accepted)
  {
    for (int i = 0; i < names.Num(); i++)
      HostFree(names[i]);
    return nullptr;
  }
  gpListed = static_cast<char**>(HostAlloc(sizeof(char*) * (size_t)(names.Num() + 1), "malloc"));
  for (int i = 0; i < names.Num(); i++)
    gpListed[i] = names[i];
  gpListed[names.Num()] = nullptr;
  return gpListed;
}
