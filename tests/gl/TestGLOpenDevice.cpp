// Which library the device name opens: the name rules, the standard name,
// falling back from a library that fails, and the search of the current
// directory.
#include "GLOpenTest.h"

namespace
{
const std::string kExt = PlatLibraryExtension();
const char* const kCouldNotOpen = "CRender3DOpenGL::mfOpen() - could not open OpenGL library\n";

class GLDeviceNames : public CCoreTest
{
};

TEST_F(GLDeviceNames, LibraryPartOfTheDeviceName)
{
  EXPECT_STREQ(GLDeviceLibrary("Lumex.mygl"), "mygl");
  EXPECT_STREQ(GLDeviceLibrary("Lumex./opt/gl.d/libmy.so"), "/opt/gl.d/libmy.so") << "after the first point";
  EXPECT_STREQ(GLDeviceLibrary("Lumex"), "OpenGL32");
  EXPECT_STREQ(GLDeviceLibrary(""), "OpenGL32");
  EXPECT_STREQ(GLDeviceLibrary("Lumex."), "");
}

TEST_F(GLDeviceNames, SearchNames)
{
  for (const char* name : {"auto", "AUTO", "Automatic", "autodetect", "Default", "DEFAULT", "default"})
    EXPECT_TRUE(GLIsSearchDevice(name)) << name;
  for (const char* name : {"aut", "", "xauto", "Defaults", "Defaul", "opengl32"})
    EXPECT_FALSE(GLIsSearchDevice(name)) << name;
}

TEST_F(GLDeviceNames, FileOfALibraryName)
{
  GLSetSystemLibrary("system-gl-file");
  const struct
  {
    const char* mszLibrary;
    std::string mExpected;
  } cases[] = {
      {"opengl32", "system-gl-file"},
      {"OpenGL32", "system-gl-file"},
      {"mygl", "mygl" + kExt},
      {"mygl.dll", "mygl.dll"},
      {"libGL.so.1", "libGL.so.1"},
      {"/opt/gl.d/mygl", "/opt/gl.d/mygl" + kExt},
      {"C:\\gl.d\\mygl", "C:\\gl.d\\mygl" + kExt},
      {"opengl32.dll", "opengl32.dll"},
  };
  for (const auto& c : cases)
  {
    char* file = GLLibraryFileName(c.mszLibrary);
    EXPECT_EQ(file, c.mExpected) << c.mszLibrary;
    HostFree(file);
  }
  GLSetSystemLibrary(nullptr);
#ifdef _WIN32
  EXPECT_STREQ(GLSystemLibrary(), "opengl32.dll");
#else
  EXPECT_STREQ(GLSystemLibrary(), "libGL.so.1");
#endif
}

using CGLOpenDevice = CGLOpenTest;

// No point: the standard name, whose library is the system's (the one
// that "opengl32" stands for) and brings no pixel-format functions of its own.
TEST_F(CGLOpenDevice, NoPointOpensTheStandardName)
{
  GLSetSystemLibrary(mFakePath.c_str());
  ASSERT_EQ(mfOpen("Lumex"), 1);
  EXPECT_STREQ(mHost.mszDeviceName, "Lumex.Opengl32");
  EXPECT_STREQ(HostVarString("gl_Driver"), "Opengl32");
  EXPECT_TRUE(mHost.mLog.mfContains(mfOpening("Lumex.Opengl32").c_str(), 4));
  EXPECT_TRUE(mHost.mLog.mfContains(("Driver: " + mFakePath + "\n").c_str(), 4));
  EXPECT_EQ(mpGL->mGLC.mbDriverPixelFormat, 0);
  EXPECT_EQ(mfCallsOf("ChoosePixelFormat").size(), 1u);
  EXPECT_TRUE(mfCallsOf("wglChoosePixelFormat").empty());
}

// A name that fails is given up completely (nothing stays loaded or bound)
// and the standard name is tried.
TEST_F(CGLOpenDevice, FailingNamesFallBackToTheStandardName)
{
#ifdef _WIN32
  const std::string notGL = "kernel32";
  const std::string notGLFile = "kernel32.dll";
#else
  const std::string notGL = "libm.so.6";
  const std::string notGLFile = "libm.so.6";
#endif
  const struct
  {
    std::string mDevice;
    TLines mFailure;
  } cases[] = {
      {"Lumex.tavro_missing_gl", {mfCouldNotLoad("tavro_missing_gl" + kExt), kCouldNotOpen}},
      {"Lumex." + notGL, {"CRender3DOpenGL::mfLoadLibrary() : Library <" + notGLFile + "> isn't OpenGL library\n"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mDevice);
    for (bool standardOpens : {false, true})
    {
      mHost.mLog.mfClear();
      GLSetSystemLibrary(standardOpens ? mFakePath.c_str() : kNoSystemLibrary);
      EXPECT_EQ(mfOpen(c.mDevice), standardOpens ? 1 : 0);
      TLines expected = {mfOpening(c.mDevice)};
      expected.insert(expected.end(), c.mFailure.begin(), c.mFailure.end());
      expected.push_back(mfOpening(kGLStandardDevice));
      if (standardOpens)
        expected.push_back("Initializing OpenGL display...\n");
      else
        expected.insert(expected.end(), {mfCouldNotLoad(kNoSystemLibrary), kCouldNotOpen});
      TLines lines = mfLines();
      ASSERT_GE(lines.size(), 2 + expected.size());
      EXPECT_EQ(TLines(lines.begin() + 2, lines.begin() + 2 + (long)expected.size()), expected);
      if (!standardOpens)
      {
        EXPECT_EQ(lines.size(), 2 + expected.size());
        EXPECT_EQ(gGL.glClear, nullptr);
        EXPECT_EQ(mpGL->mGLC.mhLibHandle, nullptr);
      }
      mpGL->mfClose(0);
    }
  }
}

// The device-name buffer is the host's and has a fixed size.
TEST_F(CGLOpenDevice, OverlongNamesAreCutToTheDeviceNameBuffer)
{
  const std::string name = "Lumex." + std::string(2 * kDeviceNameSize, 'g');
  EXPECT_EQ(mpGL->mfTryDevice(name.c_str()), 0);
  EXPECT_EQ(strlen(mHost.mszDeviceName), (size_t)kDeviceNameSize - 1);
  EXPECT_EQ(std::string(mHost.mszDeviceName), name.substr(0, kDeviceNameSize - 1));
  EXPECT_TRUE(mHost.mLog.mfContains(mfCouldNotLoad(name.substr(6, kDeviceNameSize - 7) + kExt).c_str(), 4));
}

// A folder with a driver, a file that is no library, a directory and a hidden
// driver, both named like libraries.
class CGLOpenSearch : public CGLOpenTest
{
protected:
  void mfMakeFolder(const std::filesystem::path& dir, bool withDriver)
  {
    namespace fs = std::filesystem;
    if (withDriver)
    {
      fs::copy_file(mFakePath, dir / ("goodgl" + kExt));
      // Its own instance of fakegl: put to its defaults like the fixture's.
      mpGood = PlatLoadLibrary((dir / ("goodgl" + kExt)).string().c_str());
      ASSERT_NE(mpGood, nullptr);
      reinterpret_cast<void (*)()>(PlatGetProc(mpGood, "fakegl_Reset"))();
    }
    std::ofstream(dir / ("notgl" + kExt)) << "not a library\n";
    fs::create_directory(dir / ("dirgl" + kExt));
    fs::copy_file(mFakePath, dir / (".hiddengl" + kExt));
    std::ofstream(dir / "readme.txt") << "not a candidate\n";
  }

  // The candidates in the order the directory lists them.
  static TLines mfListed(const std::filesystem::path& dir)
  {
    TLines names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
      const std::string name = entry.path().filename().string();
      if (!entry.is_directory() && name[0] != '.' && entry.path().extension() == kExt)
        names.push_back(entry.path().stem().string());
    }
    return names;
  }

  // Closes before the folder goes: a loaded library cannot be deleted
  // everywhere.
  void mfDone()
  {
    mpGL->mfClose(0);
    if (mpGood)
      PlatFreeLibrary(mpGood);
    mpGood = nullptr;
  }

  void* mpGood = nullptr;
};

TEST_F(CGLOpenSearch, SearchTriesTheStandardNameThenEveryLibraryOfTheCurrentDirectory)
{
  for (const char* suffix : {".auto", ".Automatic", ".Default", ".DEFAULT"})
  {
    SCOPED_TRACE(suffix);
    mHost.mLog.mfClear();
    CTempCurrentDir dir("tavro_glopen_search");
    mfMakeFolder(dir.mfDir(), true);
    ASSERT_EQ(mfOpen(std::string("Lumex") + suffix), 1);
    EXPECT_STREQ(mHost.mszDeviceName, "Lumex.goodgl");

    TLines expected = {mfOpening(kGLStandardDevice), mfCouldNotLoad(kNoSystemLibrary), kCouldNotOpen};
    for (const std::string& name : mfListed(dir.mfDir()))
    {
      expected.push_back(mfOpening("Lumex." + name));
      if (name == "goodgl")
        break;
      expected.insert(expected.end(), {mfCouldNotLoad(name + kExt), kCouldNotOpen});
    }
    expected.push_back("Initializing OpenGL display...\n");
    EXPECT_EQ(mfBetween(mfLines(), expected.front(), expected.back()), expected);
    mfDone();
  }
}

// Directories and hidden files are no candidates: with only those and a
// file that is no library, nothing opens.
TEST_F(CGLOpenSearch, SearchSkipsDirectoriesAndHiddenFiles)
{
  CTempCurrentDir dir("tavro_glopen_search_bad");
  mfMakeFolder(dir.mfDir(), false);
  EXPECT_EQ(mfOpen("Lumex.auto"), 0);
  const TLines expected = {mfOpening(kGLStandardDevice), mfCouldNotLoad(kNoSystemLibrary), kCouldNotOpen,
                           mfOpening("Lumex.notgl"), mfCouldNotLoad("notgl" + kExt), kCouldNotOpen};
  const TLines lines = mfLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(TLines(lines.begin() + 2, lines.end()), expected);
  mfDone();
}
}  // namespace
