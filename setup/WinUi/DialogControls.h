// The exchange's controls over a real dialog's child windows.
#pragma once

#include "setup/Core/DataExchange.h"

#include <windows.h>

// Borrows the window handle and the title and owns neither, so an object can be made for one
// operation and dropped.
class CDialogControls : public IDialogControls
{
public:
  CDialogControls(HWND dialog, const wchar_t* promptTitle) : mhDialog(dialog), mszPromptTitle(promptTitle) {}

  std::string mfGetText(int id) override;
  void mfSetText(int id, const std::string& text) override;
  int mfGetCheck(int id) override;
  void mfSetCheck(int id, int check) override;
  void mfFillCombo(int id, const std::vector<std::string>& entries) override;
  int mfGetComboIndex(int id) override;
  void mfSetComboIndex(int id, int index) override;
  void mfSetSliderRange(int id, int low, int high) override;
  int mfGetSlider(int id) override;
  void mfSetSlider(int id, int position) override;
  void mfPrompt(int id, const std::string& text) override;

private:
  // The defaults serve messages that take no parameters.
  LRESULT mfSend(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

  HWND mhDialog;
  // Only the pointer is kept, so the title's characters must outlive this object.
  const wchar_t* mszPromptTitle;
};
