// Writing test data to files: whole buffers, and a scratch path of this
// process's own so parallel runs never share a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool WriteBytesFile(const std::string& path, const uint8_t* data, size_t size);

inline bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  return WriteBytesFile(path, bytes.data(), bytes.size());
}

// "/tmp/tavro_<stem>_<process id><extension>".
std::string ScratchPath(const char* stem, const char* extension);
