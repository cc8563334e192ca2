/*
 * Moves settings between the ini, a page's model and its dialog controls. Opening a page reads the
 * ini into the model and then fills the controls; leaving it moves the controls into the model,
 * and applying writes the model to the ini and saves the file. mbLoading keeps changes made by the
 * page itself from counting as the user's edits.
 */
#include "setup/WinUi/SetupSheet.h"

#include "setup/WinUi/DialogControls.h"
#include "setup/WinUi/WinText.h"

const wchar_t kSetupMessageTitle[] = L"Setup";

std::wstring FullFileName(const std::string& fileName)
{
  std::wstring name = Wide(fileName);
  wchar_t full[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH * 2, full, nullptr);
  // For a buffer that is too small the call returns the size it needs, and on failure 0; both fall
  // back to the name as given.
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(full, length) : name;
}

CSetupPropertyPage::CSetupPropertyPage(CSetupPage& model, CSetupIni& ini, std::string fileName)
  : CPropertyPage(model.mfDialogId(), Wide(model.mfTitle())), mModel(model), mIni(ini),
    mFileName(std::move(fileName))
{
}

bool CSetupPropertyPage::mfUpdate(bool save)
{
  CDialogControls controls(mfWindow(), kSetupMessageTitle);
  mbLoading = !save;
  bool ok = UpdateData(controls, save, [this](CDataExchange& dx) { mModel.mfExchange(dx); });
  mbLoading = false;
  return ok;
}

void CSetupPropertyPage::mfOnInitDialog()
{
  CDialogControls controls(mfWindow(), kSetupMessageTitle);
  mbLoading = true;
  mModel.mfInitControls(controls);
  mModel.mfRead(mIni);
  mfUpdate(false);
}

bool CSetupPropertyPage::mfOnKillActive()
{
  return mfUpdate(true);
}

bool CSetupPropertyPage::mfOnApply()
{
  // The controls are not read here: the sheet sends PSN_KILLACTIVE before PSN_APPLY, so
  // mfOnKillActive has already filled the model.
  mModel.mfWrite(mIni);
  std::string reason;
  if (mIni.mfSave(mFileName, reason))
    return true;
  std::wstring text = L"The settings could not be saved to \"" + FullFileName(mFileName) + L"\": " + Wide(reason) + L".";
  MessageBoxW(GetParent(mfWindow()), text.c_str(), kSetupMessageTitle, MB_OK | MB_ICONERROR);
  return false;
}

void CSetupPropertyPage::mfOnCommand(int id, int code)
{
  if (mbLoading)
    return;
  if (code == CBN_SELCHANGE)
  {
    CDialogControls controls(mfWindow(), kSetupMessageTitle);
    // Setting a control's text sends EN_CHANGE back into this method before the call returns.
    mbLoading = true;
    mModel.mfComboChanged(id, controls);
    mbLoading = false;
  }
  if (code == CBN_SELCHANGE || code == EN_CHANGE || code == BN_CLICKED)
    mfSetModified();
}

void CSetupPropertyPage::mfOnScroll(int code)
{
  // Releasing a slider.
  if (code == TB_ENDTRACK || code == TB_THUMBPOSITION)
    mfSetModified();
}
