// What the mesh tool writes, for seeds of the mesh harness: real imported
// files rather than a hand-typed one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using TFuzzMembers = std::map<std::string, std::vector<uint8_t>>;

// Named member sets: the demo's urn imported from the glTF the tool draws,
// each of its coarser levels, and the urn with a second frame. Empty when
// the import fails (a message on stderr).
std::vector<std::pair<std::string, TFuzzMembers>> FuzzDemoMeshes();
