// Resource packs on arbitrary files: open, read every member every way,
// then append a member and read it back. A fatal error is allowed only from
// the host; a crash, a hang, a block left behind or a member that does not
// read back as written is a finding.
//
// Seeds are packs made by our own writer:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_respack build/fuzz/bin/fuzz_respack
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RenderDll/Common/Resources/ResFile.h"
#include "host/Host.h"
#include "tests/support/Files.h"

namespace
{
// Each fuzzing process reads from a file of its own.
const std::string& InputPath()
{
  static const std::string path = ScratchPath("fuzz_respack", ".tpk");
  return path;
}

void ReadMembers(CResFile& pack)
{
  for (int n = 0; n < pack.mfNumFiles(); n++)
  {
    uint8_t into[256];
    pack.mfFileRead(n, into, sizeof(into));
    if (void* piece = pack.mfFileRead2(n, 8))
      HostFree(piece);
    pack.mfFileSeek(n, 4, 2);
    const int length = pack.mfFileRead(n);
    if (length > 0 && !pack.mfFileGetBuf(n))
      abort();
    if (void* piece = pack.mfFileRead2(n, 3))
      HostFree(piece);
  }
}

// Appending to a pack that opened must work, and the new member must read
// back from where the flush put it.
void AppendMember(const std::string& path, int type)
{
  CResFile pack(path.c_str());
  if (!pack.Open(RA_READ | RA_WRITE))
    return;
  static char text[] = "appended member appended member";
  SResDirEntry entry = {};
  strcpy(entry.mszName, "fuzz appended");
  entry.mnSize = (int)sizeof(text);
  entry.mnType = type;
  entry.mpData = text;
  const int n = pack.mfFileAdd(&entry) - 1;
  if (n < 0 || pack.mfFlush() != 1)
    abort();
  if (pack.mfFileRead(n) != (int)sizeof(text) || memcmp(pack.mfFileGetBuf(n), text, sizeof(text)) != 0)
    abort();
}

void WriteSeed(const std::string& path, int members, int type)
{
  static const char* const contents[] = {
      "a member of text, a member of text, a member of text", "abc",
      "                                                            spaces", "x"};
  CResFile pack(path.c_str());
  if (!pack.Open(RA_CREATE))
    _exit(1);
  for (int i = 0; i < members; i++)
  {
    SResDirEntry entry = {};
    snprintf(entry.mszName, sizeof(entry.mszName), "Member%d", i);
    entry.mnSize = (int)strlen(contents[i % 4]);
    entry.mnType = (type < 0) ? (i % 2 ? kResTypeLzss : kResTypeStored) : type;
    entry.mpData = const_cast<char*>(contents[i % 4]);
    pack.mfFileAdd(&entry);
  }
  if (pack.mfFlush() != 1)
    _exit(1);
}

// Runs on the first input, when the host is installed.
void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  WriteSeed(std::string(dir) + "/one_stored.tpk", 1, kResTypeStored);
  WriteSeed(std::string(dir) + "/one_lzss.tpk", 1, kResTypeLzss);
  WriteSeed(std::string(dir) + "/mixed.tpk", 6, -1);
  WriteSeed(std::string(dir) + "/many_lzss.tpk", 20, kResTypeLzss);
  ResCloseAll();
  _exit(0);  // no exit handlers: libFuzzer would take exit for a crash
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  const std::string& path = InputPath();
  if (!WriteBytesFile(path, data, size))
    return 0;
  const size_t before = CHost::gpCurrent->mMemory.mfLiveBlocks();
  try
  {
    bool opened;
    {
      CResFile pack(path.c_str());
      opened = pack.Open(RA_READ) == 1;
      if (opened)
        ReadMembers(pack);
    }
    ResCloseAll();
    if (opened)
      AppendMember(path, size % 2 ? kResTypeLzss : kResTypeStored);
  }
  catch (const CHostError&)
  {
  }
  ResCloseAll();
  if (CHost::gpCurrent->mMemory.mfLiveBlocks() != before)
    abort();
  remove(path.c_str());
  return 0;
}
