/*
 * Parses and compiles the demo scene, writes it as a level pack and reads the file back into
 * memory. This happens on the first call; later calls return the same object. If a step fails, its
 * error is printed and all fields stay empty.
 */
#include "bench/BenchDemoLevel.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tests/support/Files.h"
#include "tools/level/LevelCompile.h"

const SBenchDemoLevel& BenchDemoLevel()
{
  static SBenchDemoLevel demo = [] {
    SBenchDemoLevel out;
    std::ifstream file(TAVRO_DEMO_SCENE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    level::SScene scene;
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    const std::string path = ScratchPath("bench_level", ".tlv");
    // Short-circuiting stops at the first failure, so `error` belongs to that step.
    if (!level::ParseScene(text.str(), scene, error) || !level::CompileLevel(scene, members, error) ||
        !level::WriteLevelPack(path, members, error))
    {
      fprintf(stderr, "bench: the demo level: %s\n", error.c_str());
      return out;
    }
    ResCloseAll();
    // /tmp/a.tlv splits into /tmp and a.tlv.
    out.mDir = path.substr(0, path.rfind('/'));
    out.mName = path.substr(out.mDir.size() + 1);
    std::ifstream in(path, std::ios::binary);
    out.mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
  }();
  return demo;
}

