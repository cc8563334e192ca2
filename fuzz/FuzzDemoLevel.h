// The members of the level tool's demo level, for seeds of the level
// harnesses: a real compiled level rather than a hand-made one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Empty when the scene cannot be read or compiled (a message on stderr).
std::map<std::string, std::vector<uint8_t>> FuzzDemoLevelMembers();
