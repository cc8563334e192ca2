/*
 * Runs a modal property sheet and routes its window messages to page objects. mfDoModal turns the
 * added pages into Win32 page records and blocks in PropertySheetW; a page's dialog procedure
 * finds its object through the window and calls the virtual handlers. The sheet object is reached
 * through spModal, which is set only during that call, so one sheet can be shown at a time.
 */
#include "setup/WinUi/PropertySheet.h"

CPropertySheet* CPropertySheet::spModal = nullptr;

PROPSHEETPAGEW CPropertyPage::mfSheetPage(HINSTANCE instance)
{
  PROPSHEETPAGEW page = {};
  page.dwSize = sizeof(page);
  page.dwFlags = PSP_USETITLE;
  page.hInstance = instance;
  page.pszTemplate = MAKEINTRESOURCEW(mnDialogId);
  // The record points at this page's title and at the page itself, so the page must stay in place
  // until the sheet closes.
  page.pszTitle = mTitle.c_str();
  page.pfnDlgProc = sfDialogProc;
  page.lParam = (LPARAM)this;
  return page;
}

void CPropertyPage::mfSetModified()
{
  PropSheet_Changed(GetParent(mhWnd), mhWnd);
}

INT_PTR CALLBACK CPropertyPage::sfDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  if (message == WM_INITDIALOG)
  {
    auto* page = (CPropertyPage*)((PROPSHEETPAGEW*)lparam)->lParam;
    SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)page);
    page->mhWnd = window;
    page->mfOnInitDialog();
    return TRUE;
  }
  auto* page = (CPropertyPage*)GetWindowLongPtrW(window, DWLP_USER);
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG has stored the pointer.
  if (!page)
    return FALSE;
  switch (message)
  {
  case WM_NOTIFY:
    return page->mfNotify(*(const NMHDR*)lparam);
  case WM_COMMAND:
    page->mfOnCommand(LOWORD(wparam), HIWORD(wparam));
    return TRUE;
  case WM_HSCROLL:
    page->mfOnScroll(LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CPropertyPage::mfNotify(const NMHDR& header)
{
  LONG_PTR result;
  switch (header.code)
  {
  case PSN_KILLACTIVE:
    // For PSN_KILLACTIVE, TRUE means stay on the page, the reverse of the handler's answer.
    result = mfOnKillActive() ? FALSE : TRUE;
    break;
  case PSN_APPLY:
    result = mfOnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    break;
  default:
    return FALSE;
  }
  // A dialog procedure's return value only tells that the message was handled; the answer itself
  // goes through DWLP_MSGRESULT.
  SetWindowLongPtrW(mhWnd, DWLP_MSGRESULT, result);
  return TRUE;
}

CPropertySheet::CPropertySheet(HINSTANCE instance, std::wstring title, int iconId)
  : mhInstance(instance), mTitle(std::move(title))
{
  mhIconLarge = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                  GetSystemMetrics(SM_CYICON), 0);
  mhIconSmall = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), 0);
}

void CPropertySheet::mfAddSystemMenuItem(int command, std::wstring text, std::function<void(HWND)> chosen)
{
  mMenuItems.push_back(SMenuItem{command, std::move(text), std::move(chosen)});
}

INT_PTR CPropertySheet::mfDoModal(HWND owner)
{
  std::vector<PROPSHEETPAGEW> pages;
  for (CPropertyPage* page : mPages)
    pages.push_back(page->mfSheetPage(mhInstance));
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_USEHICON | PSH_NOCONTEXTHELP;
  header.hwndParent = owner;
  header.hInstance = mhInstance;
  header.hIcon = mhIconSmall;
  header.pszCaption = mTitle.c_str();
  header.nPages = (UINT)pages.size();
  header.ppsp = pages.data();
  header.pfnCallback = sfCallback;
  // Set before the call because PSCB_INITIALIZED arrives inside it, and that callback has no
  // parameter for an object pointer.
  spModal = this;
  INT_PTR result = PropertySheetW(&header);
  spModal = nullptr;
  return result;
}

int CALLBACK CPropertySheet::sfCallback(HWND sheet, UINT message, LPARAM lparam)
{
  if (message == PSCB_INITIALIZED && spModal)
    spModal->mfInitialized(sheet);
  return 0;
}

void CPropertySheet::mfInitialized(HWND sheet)
{
  SendMessageW(sheet, WM_SETICON, ICON_BIG, (LPARAM)mhIconLarge);
  SendMessageW(sheet, WM_SETICON, ICON_SMALL, (LPARAM)mhIconSmall);
  HMENU menu = GetSystemMenu(sheet, FALSE);
  for (const SMenuItem& item : mMenuItems)
  {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, item.mnCommand, item.mText.c_str());
  }
  // Replacing the window procedure lets the added menu items be caught; the former one is kept for
  // everything else.
  mfnSheetProc = (WNDPROC)SetWindowLongPtrW(sheet, GWLP_WNDPROC, (LONG_PTR)sfSheetProc);
}

LRESULT CALLBACK CPropertySheet::sfSheetProc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam)
{
  CPropertySheet* self = spModal;
  if (message == WM_SYSCOMMAND)
    for (const SMenuItem& item : self->mMenuItems)
      if ((wparam & 0xFFF0) == (WPARAM)item.mnCommand)
      {
        item.mfnChosen(sheet);
        return 0;
      }
  return CallWindowProcW(self->mfnSheetProc, sheet, message, wparam, lparam);
}
