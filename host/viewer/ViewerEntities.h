// The level's entity text as the host reads it: blocks of quoted key and
// value pairs between braces.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SViewerEntity
{
  std::vector<std::pair<std::string, std::string>> mKeys;

  // The value of `key`, or empty.
  const std::string& mfValue(const char* key) const;
  // The first three numbers of `key`'s value; false when it has fewer.
  bool mfVector(const char* key, float out[3]) const;
};

// Every entity in order. Text past a block that does not close, or a token
// outside quotes, ends the list: what came before is kept.
std::vector<SViewerEntity> ViewerParseEntities(const char* text);
