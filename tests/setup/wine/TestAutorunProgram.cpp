// autorun.exe driven under Wine: with and without the installed path, each
// button through the mouse, and the faces read back from the screen. Stand-in
// programs record their start, folder and command line.
#include "autorun/Core/ButtonState.h"
#include "autorun/Core/FormLayout.h"
#include "tests/setup/wine/WinDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;

namespace
{
const wchar_t kInstallKey[] = L"Software\\Ordane\\QVX";
// The form's caption ends with a blank and the error box's title below does not. The windows are
// looked up by these texts, so the blank has to stay.
const wchar_t kCaption[] = L"Автозапуск Velcrest Trial ";
const wchar_t kTitle[] = L"Автозапуск Velcrest Trial";
const wchar_t kPageHandler[] = L"https\\shell\\open\\command";

struct SStart
{
  std::string mName, mFolder, mCommand;
};

class CAutorunProgram : public testing::Test
{
protected:
  void SetUp() override
  {
    mRoot = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    mDisc = mRoot / "disc";
    mGame = mRoot / "game";
    fs::path standIn = WinPath(TAVRO_STANDIN_EXE);
    // Folder and file name pairs where the launcher expects its programs on the disc.
    const char* programs[][2] = {{"qvx", "qvx.exe"}, {"DirectX", "dxsetup.exe"}, {"WinSock", "w95ws2setup.exe"},
                                 {"GLSetup", "glsetup.exe"}};
    for (auto& program : programs)
    {
      fs::create_directories(mDisc / program[0]);
      fs::copy_file(standIn, mDisc / program[0] / program[1]);
    }
    fs::create_directories(mGame);
    fs::copy_file(standIn, mGame / "tavro.exe");
    fs::copy_file(standIn, mRoot / "browser.exe");
    fs::copy_file(WinPath(TAVRO_AUTORUN_EXE), mDisc / "autorun.exe");
    mLog = mRoot / "started.txt";
    SetEnvironmentVariableW(L"TAVRO_STANDIN_LOG", mLog.c_str());
    // Web pages open in the stand-in "browser".
    RegGetValueW(HKEY_CLASSES_ROOT, kPageHandler, nullptr, RRF_RT_REG_SZ, nullptr, mOldHandler, &mnOldHandler);
    // The path is quoted in case it contains blanks, and the shell puts the page's address in
    // place of %1, so it ends up in the logged command line.
    std::wstring handler = L"\"" + (mRoot / "browser.exe").wstring() + L"\" \"%1\"";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, kPageHandler, nullptr, REG_SZ, handler.c_str(),
                    (DWORD)(handler.size() + 1) * sizeof(wchar_t));
  }

  void TearDown() override
  {
    // A path left behind would make the next test start the game instead of showing the menu.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kInstallKey, L"Path");
    if (mnOldHandler)
      RegSetKeyValueW(HKEY_CLASSES_ROOT, kPageHandler, nullptr, REG_SZ, mOldHandler, mnOldHandler);
  }

  // Has to come before mfLaunch, so that the launcher finds the path when it starts. The size is
  // in bytes and includes the closing zero.
  void mfInstalledAt(const std::wstring& path)
  {
    RegSetKeyValueW(HKEY_CURRENT_USER, kInstallKey, L"Path", REG_SZ, path.c_str(),
                    (DWORD)(path.size() + 1) * sizeof(wchar_t));
  }

  void mfLaunch()
  {
    // Started from another folder: the launcher finds the disc by its own place.
    mpProgram = std::make_unique<CProgram>(mDisc / "autorun.exe", mRoot);
    // ASSERT needs a function returning void, and on failure it leaves this function alone: the
    // calling test goes on.
    ASSERT_TRUE(mpProgram->mfStarted());
  }

  // Reads the whole log anew on each call. A line counts once its newline is there, so one still
  // being written is left for the next call.
  std::vector<SStart> mfStarts()
  {
    std::vector<SStart> starts;
    std::string text = ReadText(mLog);
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    {
      std::string line = text.substr(at, end - at);
      // Splits at the first two bars alone, so a bar inside the command line stays part of it.
      // File and folder names cannot contain one on Windows.
      size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
      starts.push_back({line.substr(0, bar1), line.substr(bar1 + 1, bar2 - bar1 - 1), line.substr(bar2 + 1)});
    }
    return starts;
  }

  // Waits for the n-th start and gives it.
  SStart mfWaitStart(size_t count)
  {
    // Waits for at least this many starts, but then expects exactly this many, so an extra start
    // fails the test too. If the wait runs out, an empty SStart is returned and the caller's
    // comparisons fail without reading past the list.
    WaitFor([&] { return mfStarts().size() >= count; });
    std::vector<SStart> starts = mfStarts();
    EXPECT_EQ(starts.size(), count);
    return starts.size() >= count ? starts[count - 1] : SStart{};
  }

  static std::string Folder(const fs::path& path) { return path.string(); }

  HWND mfWaitForm() { return WaitProgramWindow(mpProgram->mfId(), L"TForm1", kCaption); }

  // Screen point of a place in the form's client area.
  static POINT ClientPoint(HWND form, int x, int y)
  {
    // The mouse and pixel helpers work in screen coordinates, while the button places are relative
    // to the form.
    POINT point = {x, y};
    ClientToScreen(form, &point);
    return point;
  }

  // Looks a button up by its number, not by its position in the list. A number that is not found
  // gives the first button.
  static const SButtonPlace& Button(int number)
  {
    for (const SButtonPlace& button : FormButtons())
      if (button.mnButton == number)
        return button;
    return FormButtons()[0];
  }

  // The colour of a button's face beside its label.
  static COLORREF FacePixel(HWND form, int number)
  {
    const SRectPlace& rect = Button(number).mRect;
    POINT point = ClientPoint(form, rect.mnLeft + 5, rect.mnTop + rect.mnHeight / 2);
    return ScreenPixel(point.x, point.y);
  }

  // Goes through the real pointer and not through a message, so the form sees the hover, the press
  // and the release in turn. The pauses give it time to handle one before the next.
  static void Click(HWND form, int number)
  {
    const SRectPlace& rect = Button(number).mRect;
    POINT centre = ClientPoint(form, rect.mnLeft + rect.mnWidth / 2, rect.mnTop + rect.mnHeight / 2);
    MouseTo(centre.x, centre.y);
    Sleep(100);
    MouseButton(true);
    Sleep(50);
    MouseButton(false);
  }

  fs::path mRoot, mDisc, mGame, mLog;
  std::unique_ptr<CProgram> mpProgram;
  wchar_t mOldHandler[1024] = {};
  // Goes into the read as the buffer's size in bytes and comes back as the size of the value,
  // which is what restoring it needs.
  DWORD mnOldHandler = sizeof(mOldHandler);
};

TEST_F(CAutorunProgram, InstalledGameStartsWithoutTheMenu)
{
  // The launcher has to put the separator between folder and file name itself.
  mfInstalledAt(mGame.wstring());  // no trailing separator
  mfLaunch();
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
  SStart game = mfWaitStart(1);
  EXPECT_EQ(game.mName, "tavro.exe");
  EXPECT_EQ(game.mFolder, Folder(mGame));
}

TEST_F(CAutorunProgram, StalePathShowsTheErrorThenTheMenu)
{
  // This folder was not created, so the stored path leads nowhere.
  mfInstalledAt((mRoot / "gone").wstring());
  mfLaunch();
  HWND box = WaitProgramWindow(mpProgram->mfId(), L"#32770", kTitle);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(StaticTexts(box).find(L"gone\\tavro.exe"), std::wstring::npos);
  // Posted, not sent, so the test does not wait on the other program while the box closes. IDOK is
  // what its button would report.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND form = mfWaitForm();
  ASSERT_NE(form, nullptr);
  // Without a stored path the menu starts the trial along with it; after the error nothing has
  // been started.
  EXPECT_TRUE(mfStarts().empty());
  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
}

TEST_F(CAutorunProgram, MenuStartsTheTrialAndEachButtonItsProgram)
{
  mfLaunch();
  HWND form = mfWaitForm();
  ASSERT_NE(form, nullptr);
  // The trial comes up by itself with the menu, before a button is clicked, and is therefore start
  // number one in all the counts below.
  SStart trial = mfWaitStart(1);
  EXPECT_EQ(trial.mName, "qvx.exe");
  EXPECT_EQ(trial.mFolder, Folder(mDisc / "qvx"));
  RECT client;
  GetClientRect(form, &client);
  EXPECT_EQ(client.right, kFormWidth);
  EXPECT_EQ(client.bottom, kFormHeight);
  Sleep(300);
  EXPECT_TRUE(KeepScreenshot(form, "autorun"));

  // Hover, press, and release outside: faces change, nothing starts.
  EXPECT_EQ(FacePixel(form, 1), kFaceLooks[kFaceNotActive].mFill);
  const SRectPlace& rect = Button(1).mRect;
  POINT centre = ClientPoint(form, rect.mnLeft + rect.mnWidth / 2, rect.mnTop + rect.mnHeight / 2);
  MouseTo(centre.x, centre.y);
  // The form repaints in its own time, so the pixel is polled for up to three seconds instead of
  // being read once.
  EXPECT_TRUE(WaitFor([&] { return FacePixel(form, 1) == kFaceLooks[kFaceActive].mFill; }, 3000));
  EXPECT_TRUE(KeepScreenshot(form, "autorun-hover"));
  MouseButton(true);
  EXPECT_TRUE(WaitFor([&] { return FacePixel(form, 1) == kFaceLooks[kFacePressed].mFill; }, 3000));
  EXPECT_TRUE(KeepScreenshot(form, "autorun-pressed"));
  // This place lies outside button 1. Moving there with the button still down and then letting go
  // must cancel the press.
  POINT outside = ClientPoint(form, 300, 400);
  MouseTo(outside.x, outside.y);
  MouseButton(false);
  EXPECT_TRUE(WaitFor([&] { return FacePixel(form, 1) == kFaceLooks[kFaceNotActive].mFill; }, 3000));
  // That nothing starts cannot be waited for, so a wrong start gets a moment to reach the log
  // before the count is checked.
  Sleep(300);
  EXPECT_EQ(mfStarts().size(), 1u);

  // An empty folder means it is not compared, as for the browser. An empty command text is found
  // in any string, so that check passes by itself.
  struct
  {
    int mnButton;
    const char* mszName;
    fs::path mFolder;
    const char* mszCommand;  // part of the command line
  } presses[] = {
    {1, "dxsetup.exe", mDisc / "DirectX", ""},
    {8, "w95ws2setup.exe", mDisc / "WinSock", ""},
    {3, "glsetup.exe", mDisc / "GLSetup", ""},
    {4, "browser.exe", "", "https://www.example.com/velcrest/trial/"},
    {5, "browser.exe", "", "https://forum.example.com/velcrest/"},
  };
  // Begins with the trial. The count goes up before the wait, so the first press waits for start 2
  // and the fifth for start 6.
  size_t count = 1;
  for (const auto& press : presses)
  {
    Click(form, press.mnButton);
    SStart start = mfWaitStart(++count);
    EXPECT_EQ(start.mName, press.mszName) << "button " << press.mnButton;
    if (!press.mFolder.empty())
    {
      EXPECT_EQ(start.mFolder, Folder(press.mFolder)) << "button " << press.mnButton;
    }
    EXPECT_NE(start.mCommand.find(press.mszCommand), std::string::npos) << start.mCommand;
  }
  // Button 6 closes the launcher and is kept for last, since the form is gone afterwards.
  Click(form, 6);
  EXPECT_TRUE(mpProgram->mfWaitExit(10000));
}
}  // namespace
