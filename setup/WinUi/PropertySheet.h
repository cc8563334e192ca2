// A small modal property sheet over comctl32: pages made from dialog
// resources, with the notifications a page answers (leaving it checks its
// values, Apply writes them) and extra items in the sheet's system menu.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

class CPropertyPage
{
public:
  CPropertyPage(int dialogId, std::wstring title) : mnDialogId(dialogId), mTitle(std::move(title)) {}
  virtual ~CPropertyPage() = default;

  PROPSHEETPAGEW mfSheetPage(HINSTANCE instance);
  HWND mfWindow() const { return mhWnd; }
  // Enables the sheet's Apply button.
  void mfSetModified();

protected:
  virtual void mfOnInitDialog() {}
  // False keeps the page in front (a value was refused).
  virtual bool mfOnKillActive() { return true; }
  // False keeps the sheet open.
  virtual bool mfOnApply() { return true; }
  virtual void mfOnCommand(int id, int code) {}
  virtual void mfOnScroll(int code) {}

private:
  static INT_PTR CALLBACK sfDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR mfNotify(const NMHDR& header);

  int mnDialogId;
  std::wstring mTitle;
  HWND mhWnd = nullptr;
};

class CPropertySheet
{
public:
  CPropertySheet(HINSTANCE instance, std::wstring title, int iconId);

  void mfAddPage(CPropertyPage& page) { mPages.push_back(&page); }
  // A separator and `text` in the system menu; choosing it calls `chosen`
  // with the sheet's window.
  void mfAddSystemMenuItem(int command, std::wstring text, std::function<void(HWND)> chosen);
  // Shows the sheet and returns when it closes.
  INT_PTR mfDoModal(HWND owner = nullptr);

private:
  struct SMenuItem
  {
    int mnCommand;
    std::wstring mText;
    std::function<void(HWND)> mfnChosen;
  };

  static int CALLBACK sfCallback(HWND sheet, UINT message, LPARAM lparam);
  static LRESULT CALLBACK sfSheetProc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam);
  void mfInitialized(HWND sheet);

  HINSTANCE mhInstance;
  std::wstring mTitle;
  HICON mhIconLarge, mhIconSmall;
  std::vector<CPropertyPage*> mPages;
  std::vector<SMenuItem> mMenuItems;
  WNDPROC mfnSheetProc = nullptr;
  static CPropertySheet* spModal;  // the sheet being shown; one at a time
};
