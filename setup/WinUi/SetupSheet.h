// The settings editor's pages on the sheet: each ties a page model to its
// dialog and to the one settings document.
#pragma once

#include "setup/Core/SetupPage.h"
#include "setup/WinUi/PropertySheet.h"

class CSetupPropertyPage : public CPropertyPage
{
public:
  CSetupPropertyPage(CSetupPage& model, CSetupIni& ini, std::string fileName);

protected:
  void mfOnInitDialog() override;
  bool mfOnKillActive() override;
  bool mfOnApply() override;
  void mfOnCommand(int id, int code) override;
  void mfOnScroll(int code) override;

private:
  bool mfUpdate(bool save);

  CSetupPage& mModel;
  CSetupIni& mIni;
  std::string mFileName;
  bool mbLoading = false;  // control notifications caused by the page itself
};

// The caption of the settings editor's message boxes.
extern const wchar_t kSetupMessageTitle[];

// The full name of `fileName` as the user knows it.
std::wstring FullFileName(const std::string& fileName);
