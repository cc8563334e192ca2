/*
 * Compiles the demo scene into level members and empties the map on failure, so a half-built level
 * never becomes a seed.
 */
#include "fuzz/FuzzDemoLevel.h"

#include <cstdio>

#include "tools/level/LevelCompile.h"

std::map<std::string, std::vector<uint8_t>> FuzzDemoLevelMembers()
{
  std::map<std::string, std::vector<uint8_t>> members;
  std::string error;
  if (!level::CompileSceneFile(TAVRO_DEMO_SCENE, members, error))
  {
    fprintf(stderr, "fuzz: the demo level: %s\n", error.c_str());
    members.clear();
  }
  return members;
}
