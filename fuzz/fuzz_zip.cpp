// The zip data archive on arbitrary files: read the directory, look up and
// read every entry. A fatal error is allowed only from the host; a crash, a
// hang or a block left behind is a finding.
//
// The seeds are the test writer's sample archives:
//   TAVRO_WRITE_SEEDS=fuzz/seeds/fuzz_zip build/fuzz/bin/fuzz_zip
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
#include "host/Host.h"
#include "tests/support/Files.h"
#include "tests/support/ZipWriter.h"

namespace
{
// Each fuzzing process reads from a file of its own.
const std::string& InputPath()
{
  static const std::string path = ScratchPath("fuzz_zip", ".zip");
  return path;
}

// Runs before libFuzzer starts, so it needs no host.
const bool gSeedsWritten = [] {
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return false;
  for (const auto& [name, bytes] : ZipSampleArchives())
    if (!WriteBytesFile(std::string(dir) + "/" + name, bytes.data(), bytes.size()))
      exit(1);
  exit(0);
}();

void ReadEverything(const char* path)
{
  CZipArchive archive(path);
  int count = 0;
  for (const SZipEntry* entry = archive.mfFirstEntry(); entry; entry = entry->mpNext, count++)
  {
    size_t size = 0;
    if (!archive.mfLookup(entry->mpszName, &size) || size != entry->mnSize)
      abort();
    uint8_t* data = archive.mfReadMember(entry->mpszName, &size);
    if (data && size != entry->mnSize)
      abort();
    HostFree(data);
  }
  if (count != archive.mfNumEntries())
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (!WriteBytesFile(InputPath(), data, size))
    return 0;
  const size_t before = CHost::gpCurrent->mMemory.mfLiveBlocks();
  try
  {
    ReadEverything(InputPath().c_str());
  }
  catch (const CHostError&)
  {
  }
  if (CHost::gpCurrent->mMemory.mfLiveBlocks() != before)
    abort();
  return 0;
}
