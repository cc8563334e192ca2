// Runs a test body in an empty directory of its own (files written to the
// current directory land there) and goes back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class CTempCurrentDir
{
public:
  explicit CTempCurrentDir(const std::string& name)
      : mOld(std::filesystem::current_path()), mDir(std::filesystem::path(::testing::TempDir()) / name)
  {
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir);
    std::filesystem::current_path(mDir);
  }
  ~CTempCurrentDir()
  {
    std::filesystem::current_path(mOld);
    std::filesystem::remove_all(mDir);
  }
  const std::filesystem::path& mfDir() const { return mDir; }

private:
  std::filesystem::path mOld;
  std::filesystem::path mDir;
};
