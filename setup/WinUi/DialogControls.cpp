/*
 * Reads and writes the controls of a settings page as Win32 calls on the children of one dialog,
 * each found by its control id. Strings are UTF-8 for the caller and UTF-16 at the window. Nothing
 * is cached, so a read gives what the control holds at that moment.
 */
#include "setup/WinUi/DialogControls.h"

#include "setup/WinUi/WinText.h"

#include <commctrl.h>

LRESULT CDialogControls::mfSend(int id, UINT message, WPARAM wparam, LPARAM lparam)
{
  return SendDlgItemMessageW(mhDialog, id, message, wparam, lparam);
}

std::string CDialogControls::mfGetText(int id)
{
  return Utf8(WindowText(GetDlgItem(mhDialog, id)));
}

void CDialogControls::mfSetText(int id, const std::string& text)
{
  SetDlgItemTextW(mhDialog, id, Wide(text).c_str());
}

int CDialogControls::mfGetCheck(int id)
{
  return IsDlgButtonChecked(mhDialog, id) == BST_CHECKED;
}

void CDialogControls::mfSetCheck(int id, int check)
{
  CheckDlgButton(mhDialog, id, check ? BST_CHECKED : BST_UNCHECKED);
}

void CDialogControls::mfFillCombo(int id, const std::vector<std::string>& entries)
{
  // Emptying the list also drops the selection, so the index has to be set after filling.
  mfSend(id, CB_RESETCONTENT);
  for (const std::string& entry : entries)
    mfSend(id, CB_ADDSTRING, 0, (LPARAM)Wide(entry).c_str());
}

int CDialogControls::mfGetComboIndex(int id)
{
  // CB_GETCURSEL gives -1 when no row is selected.
  return (int)mfSend(id, CB_GETCURSEL);
}

void CDialogControls::mfSetComboIndex(int id, int index)
{
  mfSend(id, CB_SETCURSEL, (WPARAM)index);
}

void CDialogControls::mfSetSliderRange(int id, int low, int high)
{
  mfSend(id, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
}

int CDialogControls::mfGetSlider(int id)
{
  return (int)mfSend(id, TBM_GETPOS);
}

void CDialogControls::mfSetSlider(int id, int position)
{
  mfSend(id, TBM_SETPOS, TRUE, position);
}

void CDialogControls::mfPrompt(int id, const std::string& text)
{
  // The box is modal, so focus moves to the control only after the user closes it.
  MessageBoxW(mhDialog, Wide(text).c_str(), mszPromptTitle, MB_OK | MB_ICONEXCLAMATION);
  HWND control = GetDlgItem(mhDialog, id);
  SetFocus(control);
  SendMessageW(control, EM_SETSEL, 0, -1);
}
