/*
 * Turns a button number into a list of steps and runs them through the environment until one
 * fails. Start-up takes the same path, pressing the trial or the play button itself. mfStart has
 * to run first, because it reads the installed folder that the RunGame step uses.
 */
#include "autorun/Core/Launcher.h"

namespace
{
const char kGameProgram[] = "tavro.exe";
const char kSound[] = "sound.wav";

using enum ELaunchStep;

// Step order matters, since a failed start ends the list: button 7 closes the form only once the
// game has started, and the installers play their sound only after a successful start.
const SButtonAction kActions[] = {
  {2, {{Sound}, {Run, "qvx.exe", "qvx\\"}}, 2},
  {7, {{Sound}, {RunGame}, {Close}}, 3},
  {1, {{Run, "dxsetup.exe", "DirectX\\"}, {Sound}}, 2},
  {8, {{Run, "w95ws2setup.exe", "WinSock\\"}, {Sound}}, 2},
  {3, {{Run, "glsetup.exe", "GLSetup\\"}, {Sound}}, 2},
  {4, {{OpenPage, "https://www.example.com/velcrest/trial/"}, {Sound}}, 2},
  {5, {{OpenPage, "https://forum.example.com/velcrest/"}, {Sound}}, 2},
  {6, {{Close}}, 1},
};

// The current directory up to and including its first '\' (the drive's root).
std::string DriveRoot(const std::string& folder)
{
  // "D:\menu\bin" gives "D:\"; a folder without a backslash comes back whole.
  size_t separator = folder.find('\\');
  return separator == std::string::npos ? folder : folder.substr(0, separator + 1);
}
}  // namespace

std::span<const SButtonAction> ButtonActions()
{
  return kActions;
}

std::string WithSeparator(const std::string& folder)
{
  // An empty folder stays empty; adding a separator would turn it into the root of the current
  // drive.
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
    return folder;
  return folder + "\\";
}

bool CLauncher::mfStart()
{
  mInstalledPath = mEnv.mfInstalledPath();
  if (mInstalledPath.empty())
  {
    // The result is ignored: the menu is shown even when the trial installer cannot start.
    mfPress(kButtonTrial);
    return true;
  }
  mEnv.mfSetCurrentDirectory(DriveRoot(mEnv.mfCurrentDirectory()));
  // A stale path shows the error and then the menu.
  return !mfPress(kButtonPlay);
}

bool CLauncher::mfPress(int button)
{
  for (const SButtonAction& action : kActions)
  {
    if (action.mnButton != button)
      continue;
    for (int i = 0; i < action.mnSteps; i++)
      if (!mfStep(action.mSteps[i]))
        return false;
    return true;
  }
  return false;
}

bool CLauncher::mfStep(const SLaunchStep& step)
{
  std::string own = WithSeparator(mEnv.mfOwnFolder());
  switch (step.meStep)
  {
  case Sound:
    // A missing sound file is not a failure, so the steps after it still run.
    if (mEnv.mfFileExists(own + kSound))
      mEnv.mfPlaySound(own + kSound);
    return true;
  case Run:
    return mfRun(own + step.mszFolder + step.mszFile, own + step.mszFolder);
  case RunGame:
    return mfRun(WithSeparator(mInstalledPath) + kGameProgram, WithSeparator(mInstalledPath));
  case OpenPage:
    mEnv.mfOpenPage(step.mszFile);
    return true;
  case Close:
    mEnv.mfCloseForm();
    return true;
  }
  return false;
}

bool CLauncher::mfRun(const std::string& program, const std::string& folder)
{
  std::string reason;
  if (mEnv.mfStart(program, folder, reason))
    return true;
  mEnv.mfShowError("Cannot start \"" + program + "\": " + reason);
  return false;
}
