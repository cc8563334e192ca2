// setup.exe driven through its real windows: pages, edits, Apply, a refused
// width, the About box, Cancel, and the settings file's failures.
#include "setup/SetupIds.h"
#include "tests/setup/wine/WinDriver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;

namespace
{
const std::wstring kSheetTitle = L"Velcrest Setup";
const std::wstring kMessageTitle = L"Setup";
// Looked up as a child id of the sheet and used only to see whether Apply is enabled; presses go
// through PSM_PRESSBUTTON instead.
const int kApplyButton = 0x3021;

class CSetupProgram : public testing::Test
{
protected:
  // Puts the settings file in place before the launch, so the program finds it as it starts. A
  // null `ini` leaves the folder without one.
  void mfStart(const char* ini)
  {
    mFolder = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    if (ini)
      WriteText(mFolder / "Tavro.ini", ini);
    mfLaunch();
  }

  void mfLaunch()
  {
    // The test's folder becomes the program's working directory, which is how each test gets a
    // Tavro.ini of its own.
    mpProgram = std::make_unique<CProgram>(WinPath(TAVRO_SETUP_EXE), mFolder);
    ASSERT_TRUE(mpProgram->mfStarted());
  }

  void mfWaitSheet()
  {
    mhSheet = WaitProgramWindow(mpProgram->mfId(), L"#32770", kSheetTitle);
    ASSERT_NE(mhSheet, nullptr);
  }

  HWND mfPage() { return (HWND)SendMessageW(mhSheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

  // The switch is posted, so the page is polled until it exists, is visible and has the wanted
  // index; the index alone tells it from the page shown before.
  HWND mfShowPage(int index)
  {
    PostMessageW(mhSheet, PSM_SETCURSEL, index, 0);
    HWND page = nullptr;
    WaitFor([&] { return (page = mfPage()) != nullptr && IsWindowVisible(page) &&
                         SendMessageW(mhSheet, PSM_HWNDTOINDEX, (WPARAM)page, 0) == index; });
    return page;
  }

  // Posted, not sent: a press can open a message box, and a sent message would not return until
  // that box was answered.
  void mfPress(int button) { PostMessageW(mhSheet, PSM_PRESSBUTTON, button, 0); }

  // Waits for a message box, checks it says `words`, and answers OK.
  void mfAnswerMessage(const wchar_t* words, const char* screenshot = nullptr)
  {
    // The sheet, the About box and message boxes share the class #32770, so the exact title tells
    // them apart.
    HWND box = WaitProgramWindow(mpProgram->mfId(), L"#32770", kMessageTitle);
    ASSERT_NE(box, nullptr) << "no message box";
    std::wstring text = StaticTexts(box);
    EXPECT_NE(text.find(words), std::wstring::npos) << "the box says: " << fs::path(text).string();
    if (screenshot)
    {
      EXPECT_TRUE(KeepScreenshot(box, screenshot));
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waiting for the box to go keeps a following call from finding this one again and answering
    // it twice.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
  }

  std::string mfIni() { return ReadText(mFolder / "Tavro.ini"); }

  static void mfType(HWND page, int id, const wchar_t* text) { SetWindowTextW(GetDlgItem(page, id), text); }

  fs::path mFolder;
  std::unique_ptr<CProgram> mpProgram;
  // Null until mfWaitSheet has found the window; the page and button helpers need it set.
  HWND mhSheet = nullptr;
};

TEST_F(CSetupProgram, PagesEditApplyRefuseAboutAndCancel)
{
  // Width is written without spaces here and searched for as "Width = 1024" later, so only text
  // the program wrote can match. The comment and the [Custom] section must survive, while Gamma is
  // absent and has to be added by Apply.
  mfStart("; my settings\r\n[Video]\r\nWidth=800\r\n\r\n[Custom]\r\nKeep = yes\r\n");
  mfWaitSheet();
  HWND video = mfPage();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(video, IDC_WIDTH)), L"800");
  EXPECT_EQ(TextOf(GetDlgItem(video, IDC_GAMMA)), L"1.000");
  EXPECT_EQ(SendDlgItemMessageW(video, IDC_SUBSYSTEM, CB_GETCURSEL, 0, 0), 2);  // Auto
  EXPECT_TRUE(KeepScreenshot(mhSheet, "setup-video"));

  // An edit enables Apply, and Apply writes the whole document.
  mfType(video, IDC_WIDTH, L"1024");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mhSheet, kApplyButton)));
  mfPress(PSBTN_APPLYNOW);
  ASSERT_TRUE(WaitFor([&] { return mfIni().find("Width = 1024") != std::string::npos; })) << mfIni();
  std::string applied = mfIni();
  for (const char* kept : {"; my settings\r\n[Video]\r\n", "[Custom]\r\nKeep = yes\r\n", "Gamma = 1.000\r\n",
                           "[Engine]\r\nRenderDevice = Auto\r\n"})
    EXPECT_NE(applied.find(kept), std::string::npos) << kept << " in\n" << applied;

  HWND sound = mfShowPage(1);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(sound, IDC_SFXVOLUME, TBM_GETPOS, 0, 0), 255);
  EXPECT_EQ(IsDlgButtonChecked(sound, IDC_AUDIO_AUTO), BST_CHECKED);
  EXPECT_TRUE(KeepScreenshot(mhSheet, "setup-sound"));
  HWND render = mfShowPage(2);
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(render, IDC_TEXTUREDSKY), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageW(render, IDC_D3D_DEVICE, CB_GETCURSEL, 0, 0), 0);  // Best
  EXPECT_TRUE(KeepScreenshot(mhSheet, "setup-render"));

  // A width out of range is refused with the prompt; the page and the file stay.
  ASSERT_EQ(mfShowPage(0), video);
  mfType(video, IDC_WIDTH, L"5000");
  mfPress(PSBTN_APPLYNOW);
  mfAnswerMessage(L"between 320 and 2048", "setup-prompt");
  EXPECT_EQ(mfPage(), video);
  EXPECT_EQ(mfIni(), applied);

  // The About box is reached through the sheet's system menu command, posted because the box stays
  // open until it is answered.
  PostMessageW(mhSheet, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = WaitProgramWindow(mpProgram->mfId(), L"#32770", L"About Setup");
  ASSERT_NE(about, nullptr);
  EXPECT_NE(StaticTexts(about).find(L"Setup Version 1.0"), std::wstring::npos);
  EXPECT_TRUE(KeepScreenshot(about, "setup-about"));
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));

  // Cancel ends the program and writes nothing.
  mfType(video, IDC_WIDTH, L"640");
  mfPress(PSBTN_CANCEL);
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
  // 640 lies within 320 to 2048, so the unchanged file shows that Cancel dropped the edit, not
  // that the range check refused it.
  EXPECT_EQ(mfIni(), applied);
}

TEST_F(CSetupProgram, UnwritableFileIsReportedAndTheSheetStaysOpen)
{
  const char start[] = "[Video]\r\nWidth=800\r\n";
  mfStart(start);
  fs::create_directory(mFolder / "Tavro.ini.new");  // the temporary file cannot be made
  mfWaitSheet();
  mfType(mfPage(), IDC_WIDTH, L"900");
  mfPress(PSBTN_OK);
  mfAnswerMessage(L"Tavro.ini\": ", "setup-unwritable");
  // The program is expected to outlive this wait, so it is kept short: its full length is spent on
  // each passing run.
  EXPECT_FALSE(mpProgram->mfWaitExit(300));
  EXPECT_EQ(mfIni(), start);

  // With the obstacle gone, a second OK in the same sheet must save the 900 typed before the
  // failure.
  fs::remove(mFolder / "Tavro.ini.new");
  mfPress(PSBTN_OK);
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
  EXPECT_NE(mfIni().find("Width = 900"), std::string::npos) << mfIni();
}

TEST_F(CSetupProgram, UnreadableFileWarnsAtStartAndIsNotSavedOver)
{
  // mfStart would launch at once, and the directory has to stand in the file's place before that.
  mFolder = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directory(mFolder / "Tavro.ini");  // there, but no file to read
  mfLaunch();
  mfAnswerMessage(L"cannot be read");
  mfWaitSheet();
  mfPress(PSBTN_OK);
  mfAnswerMessage(L"could not be read");
  mfPress(PSBTN_CANCEL);
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
  EXPECT_TRUE(fs::is_directory(mFolder / "Tavro.ini"));
}
}  // namespace
