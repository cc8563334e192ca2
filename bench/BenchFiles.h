// Files the benchmarks load, written once per run to a scratch path: the
// level tool's demo scene compiled, or any pack a fixture writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SBenchFile
{
  std::string mDir, mName;      // the folder and the file's name in it
  std::vector<uint8_t> mBytes;  // the file as written; empty when it could not be made
};

// The file at `path` just written: its folder, name and bytes (every pack
// closed first, so none is read from the cache).
SBenchFile BenchFileAt(const std::string& path);
const SBenchFile& BenchDemoLevel();
