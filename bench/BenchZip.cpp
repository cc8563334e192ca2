// The zip data archive: reading a deflated member against one zlib call on
// the same stream in memory, and reading a large directory against a plain
// pass over the same bytes. The directory figure at two sizes shows that the
// work grows in step with the entry count.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
// The benchmark program has no test library to link; the writer is compiled in.
#include "tests/support/ZipWriter.h"

namespace
{
std::string TempPath(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("tavro_bench_" + name)).string();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    abort();
  fclose(file);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
    abort();
  fseek(file, 0, SEEK_END);
  std::vector<uint8_t> bytes((size_t)ftell(file));
  fseek(file, 0, SEEK_SET);
  if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    abort();
  fclose(file);
  return bytes;
}

// An archive file that lives as long as one benchmark run.
struct STempArchive
{
  std::string mPath;

  STempArchive(const std::string& name, const std::vector<uint8_t>& bytes) : mPath(TempPath(name))
  {
    WriteFile(mPath, bytes);
  }
  ~STempArchive() { std::remove(mPath.c_str()); }
};

// One deflated member of a megabyte of text, as a level pack might be.
struct SReadFixture
{
  std::string mData = ZipText(1 << 20, 11);
  std::string mStream = ZipDeflate(mData);
  STempArchive mFile{"read.zip", CZipWriter().mfAdd("level.tlv", mData, 8).mfBuild()};
};

void ZipReadOurs(benchmark::State& state)
{
  const SReadFixture fixture;
  const std::string& path = fixture.mFile.mPath;
  CZipArchive archive(path.c_str());
  for (auto _ : state)
  {
    size_t size = 0;
    uint8_t* data = archive.mfReadMember("level.tlv", &size);
    if (size != fixture.mData.size())
      state.SkipWithError("member not read");
    benchmark::DoNotOptimize(data);
    HostFree(data);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.mData.size());
}

void ZipReadAnchor(benchmark::State& state)
{
  const SReadFixture fixture;
  for (auto _ : state)
  {
    uint8_t* out = (uint8_t*)malloc(fixture.mData.size());
    z_stream stream = {};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = (Bytef*)fixture.mStream.data();
    stream.avail_in = (uInt)fixture.mStream.size();
    stream.next_out = out;
    stream.avail_out = (uInt)fixture.mData.size();
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
      state.SkipWithError("stream not inflated");
    inflateEnd(&stream);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.mData.size());
}

// An archive of `count` small stored members with texture-like names.
std::vector<uint8_t> DirectoryArchive(int count)
{
  CZipWriter writer;
  char name[64];
  for (int i = 0; i < count; i++)
  {
    snprintf(name, sizeof(name), "textures/set%02d/tex%05d.ttx", i % 37, i);
    writer.mfAdd(name, "texel");
  }
  return writer.mfBuild();
}

void ZipDirectoryOurs(benchmark::State& state, int count)
{
  const STempArchive file("directory.zip", DirectoryArchive(count));
  for (auto _ : state)
  {
    CZipArchive archive(file.mPath.c_str());
    if (archive.mfNumEntries() != count)
      state.SkipWithError("directory not read");
  }
  state.SetItemsProcessed((int64_t)state.iterations() * count);
}

// Reads the file and walks its central directory once, name by name.
void ZipDirectoryAnchor(benchmark::State& state, int count)
{
  const STempArchive file("directory.zip", DirectoryArchive(count));
  for (auto _ : state)
  {
    const std::vector<uint8_t> bytes = ReadFile(file.mPath);
    const size_t end = bytes.size() - 22;
    size_t at = ZipGet32(bytes, end + 16);
    uint32_t names = 0;
    int entries = 0;
    while (at + 46 <= end && bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2)
    {
      const size_t nameLength = bytes[at + 28] | (bytes[at + 29] << 8);
      names = (uint32_t)crc32(names, bytes.data() + at + 46, (uInt)nameLength);
      at += 46 + nameLength + (bytes[at + 30] | (bytes[at + 31] << 8)) + (bytes[at + 32] | (bytes[at + 33] << 8));
      entries++;
    }
    if (entries != count)
      state.SkipWithError("directory not walked");
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * count);
}
}  // namespace

BENCHMARK(ZipReadOurs)->Name("ZipRead/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ZipReadAnchor)->Name("ZipRead/anchor")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZipDirectoryOurs, 2k, 2000)->Name("ZipDirectory2k/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZipDirectoryAnchor, 2k, 2000)->Name("ZipDirectory2k/anchor")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZipDirectoryOurs, 20k, 20000)->Name("ZipDirectory20k/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZipDirectoryAnchor, 20k, 20000)->Name("ZipDirectory20k/anchor")->Unit(benchmark::kMicrosecond);
