/*
 * Compiles the demo scene, writes it as a pack and reads the bytes back; the first call does the
 * work and later ones share its result.
 */
#include "bench/BenchFiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tests/support/Files.h"
#include "tools/level/LevelCompile.h"

SBenchFile BenchFileAt(const std::string& path)
{
  ResCloseAll();
  SBenchFile out;
  // The path must hold a slash: "/tmp/a.tlv" gives "/tmp" and "a.tlv".
  out.mDir = path.substr(0, path.rfind('/'));
  out.mName = path.substr(out.mDir.size() + 1);
  std::ifstream in(path, std::ios::binary);
  out.mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return out;
}

const SBenchFile& BenchDemoLevel()
{
  static const SBenchFile demo = [] {
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    const std::string path = ScratchPath("bench_level", ".tlv");
    if (!level::CompileSceneFile(TAVRO_DEMO_SCENE, members, error) || !level::WriteLevelPack(path, members, error))
    {
      fprintf(stderr, "bench: the demo level: %s\n", error.c_str());
      // The static keeps this empty record too, so a failed compile is not tried again.
      return SBenchFile{};
    }
    return BenchFileAt(path);
  }();
  return demo;
}
