// tavrokit level: level files from scene descriptions.
//   level build SCENE OUT.tlv   compiles the scene into a level
//   level info FILE             every member, then the problems found
//   level check FILE            the problems only; exit 1 when there are any
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/common/ToolFail.h"
#include "tools/level/LevelCompile.h"
#include "tools/level/LevelFile.h"

namespace
{
constexpr const char* kVerb = "level";

int Usage(FILE* out, int code)
{
  fprintf(out,
          "usage: tavrokit level build SCENE OUT.tlv   compile a scene description into a level\n"
          "       tavrokit level info FILE             list every member and check the file\n"
          "       tavrokit level check FILE            check the file: exit 0 when sound, 1 when damaged\n"
          "The scene format is described in docs/FORMATS.md (\"Level scenes\").\n");
  return code;
}

// Works in stages, each fed by the one before: ParseScene fills the scene, CompileLevel turns it
// into members, WriteLevelPack puts them on disk. The first stage to fail ends the run with its
// error text. The check comes after the write, so a level with problems is still left at outPath
// when this returns 1.
int Build(const char* scenePath, const char* outPath)
{
  std::ifstream file(scenePath, std::ios::binary);
  if (!file)
    return ToolFail(kVerb, "can't read '%s'", scenePath);
  // ParseScene takes the whole text as one string. An empty file puts the stream in a failed
  // state, but str() still gives an empty string, so ParseScene decides what that means.
  std::stringstream text;
  text << file.rdbuf();
  level::SScene scene;
  std::string error;
  if (!level::ParseScene(text.str(), scene, error))
    return ToolFail(kVerb, "%s: %s", scenePath, error.c_str());
  level::SMembers members;
  if (!level::CompileLevel(scene, members, error))
    return ToolFail(kVerb, "%s: %s", scenePath, error.c_str());
  if (!level::WriteLevelPack(outPath, members, error))
    return ToolFail(kVerb, "%s", error.c_str());
  // Checks the members in memory, not the written file read back. Problems go to stderr, and the
  // summary below is printed either way.
  const std::vector<std::string> problems = level::CheckLevel(members);
  for (const std::string& problem : problems)
    fprintf(stderr, "tavrokit level: %s: %s\n", outPath, problem.c_str());
  // Counts come from byte sizes: a surface record takes 136 bytes and a lightmap page 49152, so an
  // SLighting member of 98304 bytes prints as 2 pages. The division drops a partial record.
  printf("%s: %zu rooms, %zu surfaces, %zu lightmap pages\n", outPath, scene.mRooms.size(),
         members["SSurfaces"].size() / 136, members["SLighting"].size() / 49152);
  return problems.empty() ? 0 : 1;
}

struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbLevel(int argc, char** argv)
{
  // Declared before any subcommand runs, so its destructor closes the packs on every return below,
  // once the subcommand has finished and its exit code is known.
  SCloseAll closeAll;
  if (argc >= 1 && (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0))
    return Usage(stdout, 0);
  if (argc == 3 && strcmp(argv[0], "build") == 0)
    return Build(argv[1], argv[2]);
  if (argc == 2 && strcmp(argv[0], "info") == 0)
    return level::LevelInfoCommand(argv[1], stdout);
  if (argc == 2 && strcmp(argv[0], "check") == 0)
    return level::LevelCheckCommand(argv[1], stdout);
  return Usage(stderr, 2);
}
