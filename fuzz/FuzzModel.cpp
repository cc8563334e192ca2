/*
 * Carries a pack of members between raw fuzz input and a loaded model. FuzzChunks and FuzzChunk
 * turn sound members into seed bytes, FuzzLayChunks reads such bytes back over a base pack, and
 * FuzzLoadModel writes the pack to disk, loads it and hands the model to the caller's questions.
 */
#include "fuzz/FuzzModel.h"

#include <algorithm>
#include <string>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "host/Host.h"
#include "tests/support/Files.h"

// The core's renderer reaches texture binding; a model load binds nothing.
int SEfTexSlot::mfSet(int)
{
  return 0;
}

void FuzzLoadModel(const CLevelFixture& pack, const char* stem, const char* extension, const char*& folder,
                   const std::function<void(CModel&)>& ask)
{
  const std::string path = ScratchPath(stem, extension);
  // Static because `folder` still points into it after the return.
  static std::string dir;
  dir = path.substr(0, path.rfind('/'));
  const std::string name = path.substr(dir.size() + 1);
  folder = dir.c_str();
  if (!pack.mfWrite(path))
    return;
  try
  {
    if (CModel* model = CModel::mfForName(name.c_str(), 0))
      ask(*model);
  }
  catch (const CHostError&)
  {
  }
  // Reached after a fatal error too, so no model carries over to the next input.
  CModel::mfClearAll();
}

std::vector<uint8_t> FuzzChunk(int member, const std::vector<uint8_t>& bytes)
{
  // Low byte first: 300 bytes give the length bytes 0x2C, 0x01.
  std::vector<uint8_t> chunk = {uint8_t(member), uint8_t(bytes.size()), uint8_t(bytes.size() >> 8)};
  chunk.insert(chunk.end(), bytes.begin(), bytes.end());
  return chunk;
}

CLevelFixture FuzzLayChunks(CLevelFixture pack, const char* const* names, int count, const uint8_t* data,
                            size_t size)
{
  size_t at = 0;
  while (at + 3 <= size)
  {
    const int member = data[at] % count;
    // A length past the end is cut to what is left: 500 claimed with 10 bytes remaining takes 10.
    const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
    pack[names[member]].assign(data + at + 3, data + at + 3 + length);
    at += 3 + length;
  }
  return pack;
}

std::vector<uint8_t> FuzzChunks(const std::map<std::string, std::vector<uint8_t>>& members, const char* const* names,
                                int count, const char* skip)
{
  std::vector<uint8_t> all;
  for (int m = 0; m < count; m++)
  {
    auto found = members.find(names[m]);
    if (found == members.end() || found->second.size() > 0xFFFF || (skip && found->first == skip))
      continue;
    const std::vector<uint8_t> chunk = FuzzChunk(m, found->second);
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  return all;
}
