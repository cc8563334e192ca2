// The CD menu's decisions: what happens at start, and what each button does
// and in which order, over an environment the tests can fake.
#pragma once

#include <span>
#include <string>

// What the launcher asks of the machine. Folders end with a separator.
class ILauncherEnv
{
public:
  virtual ~ILauncherEnv() = default;
  // The installed game's folder from the registry; empty when absent.
  virtual std::string mfInstalledPath() = 0;
  // The folder of the launcher's own program file (the disc root in normal use).
  virtual std::string mfOwnFolder() = 0;
  virtual std::string mfCurrentDirectory() = 0;
  virtual void mfSetCurrentDirectory(const std::string& folder) = 0;
  virtual bool mfFileExists(const std::string& file) = 0;
  // Starts `program` in `folder` with no command line; false with the
  // system's reason when it cannot start.
  virtual bool mfStart(const std::string& program, const std::string& folder, std::string& reason) = 0;
  virtual void mfPlaySound(const std::string& file) = 0;
  virtual void mfOpenPage(const std::string& address) = 0;
  virtual void mfShowError(const std::string& text) = 0;
  virtual void mfCloseForm() = 0;
};

enum class ELaunchStep
{
  Sound,    // "sound.wav" beside the launcher, when it is there
  Run,      // mszFile in mszFolder, both under the launcher's folder
  RunGame,  // "tavro.exe" in the installed folder
  OpenPage, // mszFile is the address
  Close,
};

struct SLaunchStep
{
  ELaunchStep meStep;
  const char* mszFile = nullptr;
  const char* mszFolder = nullptr;
};

struct SButtonAction
{
  int mnButton;  // the N of BitmapButtonN
  SLaunchStep mSteps[3];
  int mnSteps;
};

// The buttons' actions in the order they run.
std::span<const SButtonAction> ButtonActions();

// `folder` with a trailing separator ('\' unless it already ends with '\' or '/').
std::string WithSeparator(const std::string& folder);

class CLauncher
{
public:
  explicit CLauncher(ILauncherEnv& env) : mEnv(env) {}

  // The start-up step; true when the menu is to be shown.
  bool mfStart();
  // Runs button N's steps; a program that cannot start reports the error and
  // ends the steps there. False for a button with no action or when a step failed.
  bool mfPress(int button);

  const std::string& mfInstalledPath() const { return mInstalledPath; }

private:
  bool mfStep(const SLaunchStep& step);
  bool mfRun(const std::string& program, const std::string& folder);

  ILauncherEnv& mEnv;
  std::string mInstalledPath;
};

// Buttons of the form.
enum
{
  kButtonTrial = 2,
  kButtonPlay = 7,
  kButtonClose = 6,
};
