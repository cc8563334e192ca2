// The settings editor: reads Tavro.ini from the current folder and shows
// the Video, Sound and Render pages; each page's Apply writes the file.
#include "setup/SetupIds.h"
#include "setup/WinUi/SetupSheet.h"
#include "setup/WinUi/WinText.h"

namespace
{
const char kSettingsFile[] = "Tavro.ini";

// Esc and the close box arrive as IDCANCEL, so they end the dialog just as OK does.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
  if (message == WM_INITDIALOG)
    return TRUE;
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL))
  {
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

void WarnUnreadable(const CSetupIni& ini)
{
  std::wstring text = L"The settings file \"" + FullFileName(kSettingsFile) + L"\" exists but cannot be read: " +
                      Wide(ini.mfLoadReason()) +
                      L".\n\nSetup shows the default settings and will not save over that file.";
  MessageBoxW(nullptr, text.c_str(), kSetupMessageTitle, MB_OK | MB_ICONWARNING);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
  // The common control classes, the sliders among them, must be registered before a dialog that
  // uses them is created.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  CSetupIni ini;
  // An unreadable file only brings the warning; the sheet still opens.
  if (ini.mfLoad(kSettingsFile) == EIniLoad::Unreadable)
    WarnUnreadable(ini);

  // The pages refer to the models and the ini, and the sheet to the pages; with this order of
  // declaration the sheet is destroyed first and the models after the pages.
  std::vector<std::unique_ptr<CSetupPage>> models = MakeSetupPages();
  std::vector<std::unique_ptr<CSetupPropertyPage>> pages;
  CPropertySheet sheet(instance, LoadText(instance, IDS_SHEET_TITLE), IDR_MAINFRAME);
  for (auto& model : models)
  {
    // Each page is allocated on its own, so its address holds when the vector grows.
    pages.push_back(std::make_unique<CSetupPropertyPage>(*model, ini, kSettingsFile));
    sheet.mfAddPage(*pages.back());
  }
  sheet.mfAddSystemMenuItem(IDM_ABOUTBOX, LoadText(instance, IDS_ABOUTBOX), [instance](HWND owner) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, AboutProc, 0);
  });
  sheet.mfDoModal();
  return 0;
}
