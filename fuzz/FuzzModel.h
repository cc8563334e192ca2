// What the model harnesses share: the pack written to the harness's scratch
// file, loaded through the registry as the host loads it, the loaded model
// questioned, and every model given back. A fatal error from the host ends
// the questioning and is a pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/Model.h"
#include "tests/support/LevelFixtures.h"

// `folder` is the host's path the kind is read from (maps or models); it is
// pointed at the scratch folder.
void FuzzLoadModel(const CLevelFixture& pack, const char* stem, const char* extension, const char*& folder,
                   const std::function<void(CModel&)>& ask);

// The model inputs' form: chunks of a member number (taken modulo the number
// of member names), a 2-byte little-endian length and the member's bytes.
std::vector<uint8_t> FuzzChunk(int member, const std::vector<uint8_t>& bytes);
// `pack` with each chunk of the input laid over its member (`names`, `count`).
CLevelFixture FuzzLayChunks(CLevelFixture pack, const char* const* names, int count, const uint8_t* data,
                            size_t size);
// Every member of `members` that a chunk can hold, as chunks in the order of
// `names`, leaving out the member named `skip` (if any).
std::vector<uint8_t> FuzzChunks(const std::map<std::string, std::vector<uint8_t>>& members, const char* const* names,
                                int count, const char* skip = nullptr);
