#include "fuzz/FuzzDemoLevel.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/level/LevelCompile.h"

std::map<std::string, std::vector<uint8_t>> FuzzDemoLevelMembers()
{
  std::ifstream file(TAVRO_DEMO_SCENE, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  level::SScene scene;
  std::map<std::string, std::vector<uint8_t>> members;
  std::string error;
  if (!level::ParseScene(text.str(), scene, error) || !level::CompileLevel(scene, members, error))
  {
    fprintf(stderr, "fuzz: the demo level: %s\n", error.c_str());
    members.clear();
  }
  return members;
}
