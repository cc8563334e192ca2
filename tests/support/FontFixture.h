// A font an open can load: a script with an effector for every font name in
// an effectors folder, and the offset file of the first font, in a system
// folder named after the test. The host's paths point at them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RenderDll/Common/Package/HostServices.h"

struct STestFontDirs
{
  std::string mSystemDir;
  std::string mEffectorsDir;
};

inline STestFontDirs InstallTestFont(const std::string& prefix)
{
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  STestFontDirs dirs;
  dirs.mSystemDir = (std::filesystem::path(::testing::TempDir()) / (prefix + name)).string();
  std::filesystem::create_directories(dirs.mSystemDir);
  std::ofstream ofs(std::filesystem::path(dirs.mSystemDir) / "Font_medium.ofs", std::ios::binary);
  const unsigned char oneGlyph[12] = {1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0};
  ofs.write(reinterpret_cast<const char*>(oneGlyph), sizeof oneGlyph);
  ofs.close();
  dirs.mEffectorsDir = (std::filesystem::path(dirs.mSystemDir) / "Effectors").string();
  std::filesystem::create_directories(dirs.mEffectorsDir);
  std::ofstream script(std::filesystem::path(dirs.mEffectorsDir) / "fonts.tes");
  script << ".StartScript\n";
  for (const char* font : {"Font_medium", "Font_large", "Font_Menu", "Font_BoldMenu"})
    script << ".Effector '" << font << "' { Layer { Map = " << font << " } }\n";
  script << ".EndScript\n";
  return dirs;
}
