// The launcher's environment on Windows: the registry, the program's own
// folder, process start, sound, the shell, message boxes and the form.
#pragma once

#include "autorun/Core/Launcher.h"
#include "autorun/WinUi/LauncherForm.h"

class CWinLauncherEnv : public ILauncherEnv
{
public:
  CWinLauncherEnv(CLauncherForm& form, std::wstring title) : mForm(form), mTitle(std::move(title)) {}

  std::string mfInstalledPath() override;
  std::string mfOwnFolder() override;
  std::string mfCurrentDirectory() override;
  void mfSetCurrentDirectory(const std::string& folder) override;
  bool mfFileExists(const std::string& file) override;
  bool mfStart(const std::string& program, const std::string& folder, std::string& reason) override;
  void mfPlaySound(const std::string& file) override;
  void mfOpenPage(const std::string& address) override;
  void mfShowError(const std::string& text) override;
  void mfCloseForm() override;

private:
  CLauncherForm& mForm;
  std::wstring mTitle;
};
