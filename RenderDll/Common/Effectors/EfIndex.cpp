// The index of effector bodies: by a 13-bit hash of the name to a chain of
// references into the script files. Indexing reads a file as a statement
// loop that goes on past unknown words.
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

// Records come from blocks of many, so a large script costs the host a few
// blocks rather than one per effector.
constexpr int kRefsPerBlock = 256;

struct SRefBlock
{
  SRefBlock* mpNext;
  int mnUsed;
  SEfScriptRef mRefs[kRefsPerBlock];
};
SRefBlock* gpRefBlocks;

SEfScriptRef* NewRef()
{
  if (!gpRefBlocks || gpRefBlocks->mnUsed == kRefsPerBlock)
  {
    SRefBlock* block = static_cast<SRefBlock*>(HostAlloc(sizeof(SRefBlock), "SEfScriptRef"));
    if (!block)
      return nullptr;
    block->mpNext = gpRefBlocks;
    block->mnUsed = 0;
    gpRefBlocks = block;
  }
  return &gpRefBlocks->mRefs[gpRefBlocks->mnUsed++];
}

void FreeRefs()
{
  while (gpRefBlocks)
  {
    SRefBlock* next = gpRefBlocks->mpNext;
    HostFree(gpRefBlocks);
    gpRefBlocks = next;
  }
}

void AddBody(char* name, char* body, char* text, int file)
{
  const int hash = EfHashName(name);
  SEfScriptRef* head = gpIndex->FindRef(hash);
  // Only a name already in the chain is a duplicate; an empty chain needs no
  // look in the names table first.
  const int found = head ? NameIndex(name) : -1;
  if (found >= 0 && FindInChain(head, found))
  {
    HostLog(eLogWarning, "Effector '%s' is duplicated\n", name);
    return;
  }
  SEfScriptRef* ref = NewRef();
  if (!ref)
    return;
  ref->mnName = found >= 0 ? found : CName(name, NFM_Add).mfGetIndex();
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

// The names table hashes the same way into as many bins, so one function
// serves both.
static_assert(kNameHashSize == 0x2000, "effector bins are the names table's");

int EfHashName(const char* name)
{
  return CName::mfNameHash(name);
}

void EfIndexCreate()
{
  if (!gpIndex)
    gpIndex = new TIndex;
}

void EfIndexFree()
{
  FreeList();
  FreeRefs();
  if (!gpIndex)
    return;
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
