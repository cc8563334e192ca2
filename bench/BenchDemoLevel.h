// The level tool's demo scene compiled once per run and written to a
// scratch file, for the level benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SBenchDemoLevel
{
  std::string mDir, mName;      // the maps folder and the file's name in it
  std::vector<uint8_t> mBytes;  // the file as written; empty when it could not be made
};

const SBenchDemoLevel& BenchDemoLevel();
