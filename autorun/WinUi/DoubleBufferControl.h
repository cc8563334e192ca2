// A child control that paints itself through an off-screen bitmap: a
// background colour and picture, an optional border (single or rounded) and
// an optional sunken 3D frame. Subclasses draw their face between the
// background and the frame.
#pragma once

#include <windows.h>

enum class EBorderStyle
{
  None,
  Single,
};

class CDoubleBufferControl
{
public:
  static const int kDefaultSize = 100;

  virtual ~CDoubleBufferControl();

  // Makes the window: a child of `parent` with control id `id`.
  HWND mfCreate(HWND parent, int id, int left, int top, int width = kDefaultSize, int height = kDefaultSize);
  HWND mfWindow() const { return mhWnd; }

  void mfSetBackground(COLORREF colour, HBITMAP picture = nullptr);
  void mfSetBorder(EBorderStyle style, bool round);
  void mfSetFrame3D(bool frame) { mbFrame3D = frame; }
  void mfSetDoubleBuffer(bool on) { mbDoubleBuffer = on; }
  void mfRepaint();

protected:
  // The face, drawn over the background.
  virtual void mfPaintFace(HDC dc, int width, int height) {}
  virtual LRESULT mfMessage(UINT message, WPARAM wparam, LPARAM lparam);

  bool mbDoubleBuffer = true;

private:
  static LRESULT CALLBACK sfWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void mfPaint(HDC dc);
  void mfDraw(HDC dc, int width, int height);
  HDC mfBuffer(HDC screen, int width, int height);

  HWND mhWnd = nullptr;
  COLORREF mBackground = RGB(0, 0, 0);
  HBITMAP mhBackground = nullptr;
  EBorderStyle meBorder = EBorderStyle::None;
  bool mbRound = false;
  bool mbFrame3D = false;
  HDC mhBufferDC = nullptr;
  HBITMAP mhBuffer = nullptr;
  HGDIOBJ mhOldBuffer = nullptr;
  int mnBufferWidth = 0, mnBufferHeight = 0;
};
