/*
 * Builds the launcher's top-level window and links its buttons to the owner. mfCreate registers
 * the class, makes the hidden window and fills it with child controls, and mfShow and mfClose act
 * on it afterwards. A press goes from a button's mfnClick through the stored mfnPressed, which
 * receives the button's number. The window procedure finds its object through the window's user
 * data and clears mhWnd on destruction, so later mfShow and mfClose calls do nothing.
 */
#include "autorun/WinUi/LauncherForm.h"

#include "autorun/Core/FormLayout.h"
#include "autorun/WinUi/Art.h"
#include "setup/WinUi/WinText.h"

namespace
{
const wchar_t kFormClass[] = L"TForm1";
const DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
const DWORD kExStyle = WS_EX_TOOLWINDOW;
}  // namespace

CLauncherForm::~CLauncherForm()
{
  mButtons.clear();
  if (mhPicture)
    DeleteObject(mhPicture);
}

bool CLauncherForm::mfCreate(HINSTANCE instance, const std::wstring& caption, std::function<void(int)> pressed)
{
  mfnPressed = std::move(pressed);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = sfWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  windowClass.lpszClassName = kFormClass;
  // The result is not checked: with the class already registered this fails, and the window is
  // made from the existing class.
  RegisterClassW(&windowClass);
  RECT frame = {0, 0, kFormWidth, kFormHeight};
  // Grows the client size to the outer size that CreateWindowExW expects; FALSE means no menu bar.
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT desktop;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  // The work area leaves out the taskbar. One 1920 wide from 0 puts a 600 wide window at (1920 -
  // 600) / 2 = 660.
  int left = desktop.left + (desktop.right - desktop.left - width) / 2;
  int top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  mhWnd = CreateWindowExW(kExStyle, kFormClass, caption.c_str(), kStyle, left, top, width, height, nullptr, nullptr,
                          instance, this);
  if (!mhWnd)
    return false;
  mfCreateControls();
  return true;
}

void CLauncherForm::mfCreateControls()
{
  mhPicture = MakePicture(kImageRect.mnWidth, kImageRect.mnHeight);
  mImage.mfCreate(mhWnd, 0, kImageRect.mnLeft, kImageRect.mnTop, kImageRect.mnWidth, kImageRect.mnHeight);
  mImage.mfSetBackground(RGB(0, 0, 0), mhPicture);
  // Shown without activation; it stays unseen until mfShow shows the parent.
  ShowWindow(mImage.mfWindow(), SW_SHOWNA);
  for (const SButtonPlace& place : FormButtons())
  {
    auto button = std::make_unique<CBitmapButton>();
    const SRectPlace& rect = place.mRect;
    button->mfCreate(mhWnd, place.mnButton, rect.mnLeft, rect.mnTop, rect.mnWidth, rect.mnHeight);
    HBITMAP faces[kFaces];
    MakeFaces(rect.mnWidth, rect.mnHeight, Wide(place.mszLabel), faces);
    button->mfSetFaces(faces);
    button->mfSetFrame3D(true);
    int number = place.mnButton;
    // The number is captured by value because `place` ends with the loop pass.
    button->mfnClick = [this, number] { mfnPressed(number); };
    if (place.mbVisible)
      ShowWindow(button->mfWindow(), SW_SHOWNA);
    // The unique_ptr keeps each control at one address while the vector grows.
    mButtons.push_back(std::move(button));
  }
}

void CLauncherForm::mfShow()
{
  if (!mhWnd)
    return;
  ShowWindow(mhWnd, SW_SHOWNORMAL);
  UpdateWindow(mhWnd);
}

void CLauncherForm::mfClose()
{
  if (mhWnd)
    DestroyWindow(mhWnd);
}

LRESULT CALLBACK CLauncherForm::sfWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  // Messages that arrive before WM_NCCREATE find a null form, hence the check below.
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTW*)lparam)->lpCreateParams);
  auto* form = (CLauncherForm*)GetWindowLongPtrW(window, GWLP_USERDATA);
  if (message == WM_DESTROY && form)
  {
    form->mhWnd = nullptr;
    PostQuitMessage(0);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
