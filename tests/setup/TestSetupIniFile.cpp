/*
 * Checks loading and saving CSetupIni against real files in a temporary folder. A test writes or
 * blocks a file, loads it, changes a key and saves, then compares the raw bytes on disk. Saving
 * goes through a temporary file named like the target plus ".new", which then replaces it. The
 * failure tests rely on that: they block either the temporary file or the replacement and expect
 * the old file untouched and a reason given. What mfLoad found also decides whether a later mfSave
 * may go ahead.
 */
#include "setup/Core/FileText.h"
#include "setup/Core/SetupIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace
{
// Gives a test its own folder, named after the test, so tests of this fixture do not meet each
// other's files.
class CSetupIniFile : public testing::Test
{
protected:
  void SetUp() override
  {
    mDir = fs::temp_directory_path() /
           (std::string("tavro_setup_ini_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left, since TearDown would not have run
    // then.
    fs::remove_all(mDir);
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }

  std::string mfPath(const char* name) const { return (mDir / name).string(); }

  // Binary mode keeps "\r\n" as it stands, so line ends can be compared. A file that cannot be
  // opened reads as empty text.
  static std::string mfRead(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void mfWrite(const std::string& path, const std::string& text)
  {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a test loads it.
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path mDir;
};

TEST_F(CSetupIniFile, MissingFileGivesAnEmptyDocumentThatSaves)
{
  CSetupIni ini;
  // Missing is not an error: the document starts empty and may be saved, unlike Unreadable in the
  // last test.
  EXPECT_EQ(ini.mfLoad(mfPath("Tavro.ini")), EIniLoad::Missing);
  EXPECT_TRUE(ini.mfSections().empty());
  ini.mfSet("Video", "Width", "800");
  std::string reason;
  ASSERT_TRUE(ini.mfSave(mfPath("Tavro.ini"), reason)) << reason;
  EXPECT_EQ(mfRead(mfPath("Tavro.ini")), "[Video]\r\nWidth = 800\r\n");
  EXPECT_FALSE(fs::exists(mfPath("Tavro.ini.new")));
}

// A byte-order mark before the first section used to hide that section, so
// its keys were lost at the next save; the file keeps its mark.
TEST_F(CSetupIniFile, ByteOrderMarkIsReadPastAndWrittenBack)
{
  const std::string mark = "\xEF\xBB\xBF";
  const std::string path = mfPath("Tavro.ini");
  struct SCase
  {
    std::string mText;
    std::string mSaved;
  };
  // The mark is tried directly before a section and before a comment. The third case has no mark
  // and must not gain one.
  const SCase cases[] = {
      {mark + "[Video]\r\nWidth = 640\r\n", mark + "[Video]\r\nWidth = 640\r\nHeight = 480\r\n"},
      {mark + "; first\r\n[Video]\r\nWidth=640\r\n", mark + "; first\r\n[Video]\r\nWidth = 640\r\nHeight = 480\r\n"},
      {"[Video]\r\nWidth = 640\r\n", "[Video]\r\nWidth = 640\r\nHeight = 480\r\n"},
  };
  for (const SCase& c : cases)
  {
    mfWrite(path, c.mText);
    CSetupIni ini;
    ASSERT_EQ(ini.mfLoad(path), EIniLoad::Read);
    ASSERT_EQ(ini.mfSections().size(), 1u);
    EXPECT_EQ(ini.mfSections()[0].mName, "Video");
    EXPECT_EQ(ini.mfGetInt("Video", "Width", 0), 640);
    ini.mfSet("Video", "Height", "480");
    std::string reason;
    ASSERT_TRUE(ini.mfSave(path, reason)) << reason;
    EXPECT_EQ(mfRead(path), c.mSaved);
  }
}

TEST_F(CSetupIniFile, SaveReplacesTheOldFileWhole)
{
  std::string path = mfPath("Tavro.ini");
  // The long line is a comment after the last key, so it must survive at the end of the file, and
  // whole, although it has 3000 characters.
  mfWrite(path, "; keep\n[Video]\nWidth=640\n" + std::string(3000, ';') + "\n");
  CSetupIni ini;
  ASSERT_EQ(ini.mfLoad(path), EIniLoad::Read);
  // Finds the key blind to case, yet the saved file keeps the spelling "Video" and "Width".
  ini.mfSet("video", "width", "1024");
  std::string reason;
  ASSERT_TRUE(ini.mfSave(path, reason)) << reason;
  EXPECT_EQ(mfRead(path), "; keep\r\n[Video]\r\nWidth = 1024\r\n" + std::string(3000, ';') + "\r\n");
}

TEST_F(CSetupIniFile, FailedWriteLeavesTheOldFileAndSaysWhy)
{
  std::string path = mfPath("Tavro.ini");
  mfWrite(path, "[Video]\nWidth=640\n");
  fs::create_directory(path + ".new");  // the temporary file cannot be made
  CSetupIni ini;
  ini.mfLoad(path);
  ini.mfSet("Video", "Width", "800");
  std::string reason;
  EXPECT_FALSE(ini.mfSave(path, reason));
  EXPECT_FALSE(reason.empty());
  // The bare "\n" line ends and "Width=640" without blanks show that the old file was not
  // rewritten, since a save would have changed both.
  EXPECT_EQ(mfRead(path), "[Video]\nWidth=640\n");

  // Emptied so that the check below sees text from this second failure, not from the first.
  reason.clear();
  EXPECT_FALSE(ini.mfSave(mfPath("no such folder/Tavro.ini"), reason));
  EXPECT_FALSE(reason.empty());
}

#ifdef _WIN32
// Another program reading the file (without letting it be deleted) makes the
// replacing rename fail: a short hold is waited out, a lasting one is reported.
TEST_F(CSetupIniFile, FileHeldOpenByAnotherProgramIsWaitedForThenReported)
{
  std::string path = mfPath("Tavro.ini");
  mfWrite(path, "[Video]\nWidth=640\n");
  // Sharing leaves out FILE_SHARE_DELETE, and Windows then refuses to replace the file by a rename
  // while the handle is open.
  auto hold = [&] {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  };
  CSetupIni ini;
  ini.mfLoad(path);
  ini.mfSet("Video", "Width", "800");
  std::string reason;

  HANDLE held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The handle stays open for the whole call, so waiting cannot help: the save has to give up, say
  // why and remove its ".new" file.
  EXPECT_FALSE(ini.mfSave(path, reason));
  EXPECT_FALSE(reason.empty());
  CloseHandle(held);
  EXPECT_EQ(mfRead(path), "[Video]\nWidth=640\n");
  EXPECT_FALSE(fs::exists(path + ".new"));

  held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Lets go after 200 ms, while the save below is under way, so that save succeeds only by trying
  // again. The handle is copied into the thread. Keep returning checks such as ASSERT away from
  // here to join(): leaving with the thread unjoined would end the whole test program.
  std::thread release([held] {
    Sleep(200);
    CloseHandle(held);
  });
  reason.clear();
  EXPECT_TRUE(ini.mfSave(path, reason)) << reason;
  release.join();
  // The same document saves after its earlier failure, so a refused save does not lose the pending
  // change.
  EXPECT_EQ(mfRead(path), "[Video]\r\nWidth = 800\r\n");
}
#endif

TEST_F(CSetupIniFile, UnreadableFileRefusesToBeSavedOver)
{
  std::string path = mfPath("Tavro.ini");
  // A folder under the file's name exists but has no text to read, which tells Unreadable apart
  // from Missing.
  fs::create_directory(path);  // exists, cannot be read as a file
  CSetupIni ini;
  EXPECT_EQ(ini.mfLoad(path), EIniLoad::Unreadable);
  EXPECT_FALSE(ini.mfLoadReason().empty());
  ini.mfSet("Video", "Width", "800");
  std::string reason;
  // Saving now would replace settings that were not seen, so the save is refused and its reason
  // points back to the failed load.
  EXPECT_FALSE(ini.mfSave(path, reason));
  EXPECT_NE(reason.find("could not be read"), std::string::npos) << reason;
  EXPECT_TRUE(fs::is_directory(path));
}
}  // namespace
