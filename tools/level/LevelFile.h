// Reading a level file back on its own terms, without the renderer: its
// members, every record count and cross-reference the loader relies on,
// and a listing of what it holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace level
{
using SMembers = std::map<std::string, std::vector<uint8_t>>;

// Every member of the pack, read whole; false with the pack's message.
bool ReadLevelPack(const std::string& path, SMembers& members, std::string& error);
// What is wrong with the level: one line per problem, none for a sound file.
std::vector<std::string> CheckLevel(const SMembers& members);
// Every member with its count and key fields.
void PrintLevelInfo(const SMembers& members, FILE* out);
// "level check FILE" and "level info FILE": the exit code (0 sound, 1 damaged
// or unreadable), the report on `out`.
int LevelCheckCommand(const std::string& path, FILE* out);
int LevelInfoCommand(const std::string& path, FILE* out);
}  // namespace level
