/*
 * Runs the start program's logic against a fake machine and checks what it asks for. The fake
 * turns each action of the launcher into one line of text, so a whole run is compared as an
 * ordered list, and its set of existing files decides whether a sound is played and whether a
 * program starts. The launcher tests make a new fake for each case, so no calls carry over. The
 * button's faces and its frame need no machine and are tested directly on the values their
 * functions return.
 */
#include "autorun/Core/ButtonState.h"
#include "autorun/Core/FormLayout.h"
#include "autorun/Core/Launcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// A machine that records what the launcher does, one line per call.
class CFakeEnv : public ILauncherEnv
{
public:
  // The four queries leave no line in the record, so the expected lists hold actions alone. An
  // empty path means that the game is not installed.
  std::string mfInstalledPath() override { return mInstalled; }
  std::string mfOwnFolder() override { return "E:\\"; }
  std::string mfCurrentDirectory() override { return mCurrent; }
  void mfSetCurrentDirectory(const std::string& folder) override { mfLog("cd " + folder); }
  bool mfFileExists(const std::string& file) override { return mExisting.count(file) != 0; }
  bool mfStart(const std::string& program, const std::string& folder, std::string& reason) override
  {
    // Logged before the outcome is known, so a failed start leaves its run line too. The reason is
    // filled in even on success; the launcher may show it only when the answer is false.
    mfLog("run " + program + " in " + folder);
    reason = "not found";
    return mExisting.count(program) != 0;
  }
  void mfPlaySound(const std::string& file) override { mfLog("sound " + file); }
  void mfOpenPage(const std::string& address) override { mfLog("open " + address); }
  void mfShowError(const std::string& text) override { mfLog("error " + text); }
  void mfCloseForm() override { mfLog("close"); }

  void mfLog(const std::string& line) { mCalls.push_back(line); }

  std::string mInstalled;
  // Differs from the program's own folder, so a path built from the wrong one of the two would
  // show up in the recorded lines.
  std::string mCurrent = "E:\\Setup\\Disk1";
  std::set<std::string> mExisting = {"E:\\sound.wav",        "E:\\qvx\\qvx.exe",          "E:\\DirectX\\dxsetup.exe",
                                     "E:\\GLSetup\\glsetup.exe", "E:\\WinSock\\w95ws2setup.exe", "C:\\Games\\Velcrest\\tavro.exe"};
  std::vector<std::string> mCalls;
};

using TCalls = std::vector<std::string>;

// An empty mszInstalled stands for no installation, and mbMenu is the answer expected from
// mfStart: true to go on to the menu.
struct SStartCase
{
  const char* mszName;
  const char* mszInstalled;
  bool mbSoundThere;
  bool mbMenu;
  TCalls mCalls;
};

TEST(AutorunStart, DecidesBetweenGameAndMenu)
{
  // In the stale case D:\Gone gets its separator and becomes D:\Gone\tavro.exe, which is not in
  // the fake's set. The start fails, the error line takes the place of the close, and mfStart
  // answers true. The trial installer is not run then; that belongs to the empty path.
  const SStartCase cases[] = {
    {"not installed: trial installer and menu", "", true, true,
     {"sound E:\\sound.wav", "run E:\\qvx\\qvx.exe in E:\\qvx\\"}},
    {"installed: the game and no menu", "C:\\Games\\Velcrest\\", true, false,
     {"cd E:\\", "sound E:\\sound.wav", "run C:\\Games\\Velcrest\\tavro.exe in C:\\Games\\Velcrest\\", "close"}},
    {"installed path without the separator", "C:\\Games\\Velcrest", true, false,
     {"cd E:\\", "sound E:\\sound.wav", "run C:\\Games\\Velcrest\\tavro.exe in C:\\Games\\Velcrest\\", "close"}},
    {"stale path: the error, then the menu", "D:\\Gone", true, true,
     {"cd E:\\", "sound E:\\sound.wav", "run D:\\Gone\\tavro.exe in D:\\Gone\\",
      "error Cannot start \"D:\\Gone\\tavro.exe\": not found"}},
    {"no sound file plays nothing", "", false, true, {"run E:\\qvx\\qvx.exe in E:\\qvx\\"}},
  };
  for (const SStartCase& test : cases)
  {
    CFakeEnv env;
    env.mInstalled = test.mszInstalled;
    if (!test.mbSoundThere)
      env.mExisting.erase("E:\\sound.wav");
    CLauncher launcher(env);
    EXPECT_EQ(launcher.mfStart(), test.mbMenu) << test.mszName;
    EXPECT_EQ(env.mCalls, test.mCalls) << test.mszName;
  }
}

struct SPressCase
{
  int mnButton;
  TCalls mCalls;
};

TEST(AutorunButtons, EachButtonDoesItsStepsInOrder)
{
  // The order of the steps differs by button: 2 plays the sound before it runs its program, while
  // the others that have a sound play it afterwards. Button 6 closes without a sound, and 9 has no
  // action, so pressing it does nothing.
  const SPressCase cases[] = {
    {2, {"sound E:\\sound.wav", "run E:\\qvx\\qvx.exe in E:\\qvx\\"}},
    {1, {"run E:\\DirectX\\dxsetup.exe in E:\\DirectX\\", "sound E:\\sound.wav"}},
    {8, {"run E:\\WinSock\\w95ws2setup.exe in E:\\WinSock\\", "sound E:\\sound.wav"}},
    {3, {"run E:\\GLSetup\\glsetup.exe in E:\\GLSetup\\", "sound E:\\sound.wav"}},
    {4, {"open https://www.example.com/velcrest/trial/", "sound E:\\sound.wav"}},
    {5, {"open https://forum.example.com/velcrest/", "sound E:\\sound.wav"}},
    {6, {"close"}},
    {9, {}},
  };
  for (const SPressCase& test : cases)
  {
    CFakeEnv env;
    CLauncher launcher(env);
    launcher.mfPress(test.mnButton);
    EXPECT_EQ(env.mCalls, test.mCalls) << "button " << test.mnButton;
  }
}

TEST(AutorunButtons, AProgramThatCannotStartShowsTheErrorAndStops)
{
  CFakeEnv env;
  // Taking the file out of the set makes the start answer false. The sound that normally follows
  // for button 1 must then be missing, and mfPress reports the failure.
  env.mExisting.erase("E:\\DirectX\\dxsetup.exe");
  CLauncher launcher(env);
  EXPECT_FALSE(launcher.mfPress(1));
  EXPECT_EQ(env.mCalls, (TCalls{"run E:\\DirectX\\dxsetup.exe in E:\\DirectX\\",
                                "error Cannot start \"E:\\DirectX\\dxsetup.exe\": not found"}));
}

TEST(AutorunButtons, EveryActionHasAVisibleButtonButThePlayOne)
{
  std::set<int> visible, hidden;
  // Picks one of the two sets for each button. The hidden one must end up holding exactly the play
  // button, whose action is therefore excused from having a visible button below.
  for (const SButtonPlace& button : FormButtons())
    (button.mbVisible ? visible : hidden).insert(button.mnButton);
  EXPECT_EQ(hidden, std::set<int>{kButtonPlay});
  for (const SButtonAction& action : ButtonActions())
    EXPECT_TRUE(visible.count(action.mnButton) || action.mnButton == kButtonPlay) << action.mnButton;
  // A separator is added only where the path lacks one, and a forward slash at the end counts as
  // one.
  EXPECT_EQ(WithSeparator("C:\\A"), "C:\\A\\");
  EXPECT_EQ(WithSeparator("C:\\A/"), "C:\\A/");
}

// The steps of a scripted mouse sequence. The release comes in two forms because mfMouseUp is told
// whether the pointer was inside the button.
enum EMouse
{
  Enter,
  Leave,
  Down,
  UpInside,
  UpOutside
};

struct SStateCase
{
  const char* mszName;
  bool mbDowned;
  std::vector<EMouse> mEvents;
  // Read with the same index as mEvents, so both lists need the same length.
  std::vector<int> mStates;  // after each event
};

TEST(AutorunButtonState, MouseEventsGiveTheseFaces)
{
  // The plain numbers are the same faces: 0 not active, 1 active, 2 pressed. In the drag case
  // leaving drops the press, so the release after coming back is treated like one without a down
  // and gives 0, where a normal click gives 1. With the downed setting, hovering keeps 0, and once
  // pressed the button stays at 2 through release and leave.
  const SStateCase cases[] = {
    {"hover", false, {Enter, Leave}, {kFaceActive, kFaceNotActive}},
    {"click", false, {Enter, Down, UpInside, Leave}, {kFaceActive, kFacePressed, kFaceActive, kFaceNotActive}},
    {"release outside", false, {Enter, Down, Leave, UpOutside}, {kFaceActive, kFacePressed, kFaceNotActive, kFaceNotActive}},
    {"drag back in", false, {Enter, Down, Leave, Enter, UpInside}, {1, 2, 0, 1, 0}},
    {"up without a down", false, {Enter, UpInside}, {kFaceActive, kFaceNotActive}},
    {"sticky pressed", true, {Enter, Down, UpInside, Leave}, {0, 2, 2, 2}},
  };
  for (const SStateCase& test : cases)
  {
    CButtonState button;
    button.mfSetDowned(test.mbDowned);
    for (size_t i = 0; i < test.mEvents.size(); i++)
    {
      SButtonEffect effect;
      switch (test.mEvents[i])
      {
      case Enter: effect = button.mfMouseEnter(); break;
      case Leave: effect = button.mfMouseLeave(); break;
      case Down: effect = button.mfMouseDown(true, true); break;
      case UpInside: effect = button.mfMouseUp(true); break;
      case UpOutside: effect = button.mfMouseUp(false); break;
      }
      // Holds even where the face stays the same, as in the last two steps of the sticky case.
      EXPECT_TRUE(effect.mbRepaint);
      EXPECT_EQ(button.mfState(), test.mStates[i]) << test.mszName << " event " << i;
    }
  }
}

TEST(AutorunButtonState, EffectsAndFaces)
{
  CButtonState button;
  SButtonEffect enter = button.mfMouseEnter();
  EXPECT_TRUE(enter.mbToFront);
  EXPECT_EQ(enter.meEvent, EButtonEvent::MouseEnter);
  EXPECT_TRUE(button.mfHover());
  EXPECT_EQ(button.mfMouseLeave().meEvent, EButtonEvent::MouseLeave);
  EXPECT_FALSE(button.mfHover());
  // Focus is taken only when both arguments are true; the next two lines turn off one at a time.
  EXPECT_TRUE(button.mfMouseDown(true, true).mbTakeFocus);
  EXPECT_FALSE(button.mfMouseDown(false, true).mbTakeFocus);
  EXPECT_FALSE(button.mfMouseDown(true, false).mbTakeFocus);
  EXPECT_EQ(ButtonFace(kFacePressed, true), kFacePressed);
  // A disabled button shows the disabled face even while its state is pressed.
  EXPECT_EQ(ButtonFace(kFacePressed, false), kFaceDisabled);
}

TEST(AutorunButtonState, SunkenFrameColoursItsEdges)
{
  SFrameLine lines[8];
  FrameLines(216, 26, lines);
  // The colour each edge pixel ends with, drawn in order as LineTo draws.
  std::vector<std::vector<int>> pixels(26, std::vector<int>(216, -1));
  for (const SFrameLine& line : lines)
  {
    // Each step is -1, 0 or 1, so a line may run in either direction: from x 215 to 0 gives -1.
    int dx = (line.mnX1 > line.mnX0) - (line.mnX1 < line.mnX0);
    int dy = (line.mnY1 > line.mnY0) - (line.mnY1 < line.mnY0);
    // Stops at the end point without painting it, as LineTo leaves out its last pixel. The loop
    // ends only if x and y arrive together, so the lines must be horizontal, vertical or exactly
    // diagonal. The bounds test lets an end point lie just outside the picture.
    for (int x = line.mnX0, y = line.mnY0; x != line.mnX1 || y != line.mnY1; x += dx, y += dy)
      if (x >= 0 && y >= 0 && x < 216 && y < 26)
        pixels[y][x] = (int)line.meColour;
  }
  using enum EFrameColour;
  // Row 10 and column 100 lie away from the corners, where lines of different colours meet. The
  // samples show two rings: Shadow outside and Text inside at the left and top, Highlight outside
  // and Face inside at the right and bottom.
  EXPECT_EQ(pixels[10][0], (int)Shadow);
  EXPECT_EQ(pixels[0][100], (int)Shadow);
  EXPECT_EQ(pixels[10][215], (int)Highlight);
  EXPECT_EQ(pixels[25][100], (int)Highlight);
  EXPECT_EQ(pixels[10][1], (int)Text);
  EXPECT_EQ(pixels[1][100], (int)Text);
  EXPECT_EQ(pixels[10][214], (int)Face);
  EXPECT_EQ(pixels[24][100], (int)Face);
  EXPECT_EQ(pixels[10][2], -1);  // the face picture shows inside
}
}  // namespace
