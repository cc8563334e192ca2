// The CD menu: starts the installed game, or the trial installer and the
// menu of installers and web pages.
#include "autorun/WinUi/AutorunIds.h"
#include "autorun/WinUi/WinLauncherEnv.h"
#include "setup/WinUi/WinText.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
  CLauncherForm form;
  CWinLauncherEnv env(form, LoadText(instance, IDS_TITLE));
  CLauncher launcher(env);
  if (!form.mfCreate(instance, LoadText(instance, IDS_CAPTION), [&launcher](int button) { launcher.mfPress(button); }))
    return 1;
  if (launcher.mfStart())
    form.mfShow();
  MSG message;
  while (form.mfWindow() && GetMessageW(&message, nullptr, 0, 0) > 0)
  {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
