// The launcher's window: a tool window of fixed client size, black, centred
// on the desktop, with the picture and the column of picture buttons.
#pragma once

#include "autorun/WinUi/BitmapButton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLauncherForm
{
public:
  ~CLauncherForm();

  // Makes the window hidden; `pressed` runs with the button's number.
  bool mfCreate(HINSTANCE instance, const std::wstring& caption, std::function<void(int)> pressed);
  void mfShow();
  void mfClose();
  HWND mfWindow() const { return mhWnd; }

private:
  static LRESULT CALLBACK sfWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void mfCreateControls();

  HWND mhWnd = nullptr;
  HBITMAP mhPicture = nullptr;
  CDoubleBufferControl mImage;
  std::vector<std::unique_ptr<CBitmapButton>> mButtons;
  std::function<void(int)> mfnPressed;
};
