// A resource pack as a map of whole members, read and written through the
// core's pack code, for the tools that build packs from records of their own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using SPackMembers = std::map<std::string, std::vector<uint8_t>>;

// Every member of the pack, read whole; false with the pack's message.
bool ReadPackMembers(const std::string& path, SPackMembers& members, std::string& error);
// Replaces `path` with a pack of the non-empty members named in `order`, in
// that order (the order the loader reads them in).
bool WritePackMembers(const std::string& path, const SPackMembers& members, const std::vector<const char*>& order,
                      std::string& error);
