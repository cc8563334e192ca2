/*
 * Turns mouse messages into CButtonState calls and carries out the effects they return. Moves and
 * leave messages keep the hover state, a press captures the mouse, and a release inside the button
 * reports the click. Painting picks the face from that state, and other messages go on to the base
 * control.
 */
#include "autorun/WinUi/BitmapButton.h"

#include <windowsx.h>

CBitmapButton::~CBitmapButton()
{
  for (HBITMAP face : mhFaces)
    if (face)
      DeleteObject(face);
}

void CBitmapButton::mfSetFaces(const HBITMAP (&faces)[kFaces])
{
  for (int i = 0; i < kFaces; i++)
    mhFaces[i] = faces[i];
  mfRepaint();
}

void CBitmapButton::mfSetTransparent(bool transparent)
{
  mbTransparent = transparent;
  // Switching transparency off again leaves double buffering on.
  if (transparent)
    mbDoubleBuffer = true;
  mfRepaint();
}

void CBitmapButton::mfPaintFace(HDC dc, int width, int height)
{
  // The disabled face is chosen only at paint time, so the stored state survives disabling and
  // shows again afterwards.
  HBITMAP face = mhFaces[ButtonFace(mState.mfState(), IsWindowEnabled(mfWindow()))];
  if (!face)
    return;
  BITMAP size;
  GetObjectW(face, sizeof(size), &size);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, face);
  // The colour left out is read from the face's own bottom-left pixel, so the face must already be
  // selected into the source DC.
  if (mbTransparent)
    TransparentBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, size.bmWidth, size.bmHeight,
                   GetPixel(source, 0, size.bmHeight - 1));
  else
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// The owner's callbacks come last, after the window's order, focus and repaint have been dealt
// with.
void CBitmapButton::mfApply(const SButtonEffect& effect)
{
  if (effect.mbToFront)
    SetWindowPos(mfWindow(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (effect.mbTakeFocus)
    SetFocus(mfWindow());
  if (effect.mbRepaint)
    mfRepaint();
  if (effect.meEvent == EButtonEvent::MouseEnter && mfnMouseEnter)
    mfnMouseEnter();
  if (effect.meEvent == EButtonEvent::MouseLeave && mfnMouseLeave)
    mfnMouseLeave();
}

bool CBitmapButton::mfInside(POINT point) const
{
  RECT client;
  GetClientRect(mfWindow(), &client);
  return PtInRect(&client, point);
}

// Entering and leaving follow the pointer, also while the button holds
// the mouse during a press.
void CBitmapButton::mfMouseMove(POINT point)
{
  bool inside = mfInside(point);
  if (inside && !mState.mfHover())
  {
    // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again on each entry.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, mfWindow(), 0};
    TrackMouseEvent(&track);
    mfApply(mState.mfMouseEnter());
  }
  else if (!inside && mState.mfHover())
    mfApply(mState.mfMouseLeave());
}

LRESULT CBitmapButton::mfMessage(UINT message, WPARAM wparam, LPARAM lparam)
{
  // While the mouse is captured, positions left of or above the button are negative; these macros
  // keep the sign, which LOWORD and HIWORD would lose.
  POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message)
  {
  case WM_MOUSEMOVE:
    mfMouseMove(point);
    return 0;
  case WM_MOUSELEAVE:
    // During a press the capture keeps moves coming from outside the button, so mfMouseMove
    // decides about leaving instead.
    if (mState.mfHover() && GetCapture() != mfWindow())
      mfApply(mState.mfMouseLeave());
    return 0;
  case WM_LBUTTONDOWN:
    SetCapture(mfWindow());
    mfApply(mState.mfMouseDown(IsWindowEnabled(mfWindow()), IsWindowVisible(mfWindow())));
    return 0;
  case WM_LBUTTONUP:
  {
    // Has to be read before ReleaseCapture clears it. It tells a press that began here from a
    // release that merely ended here.
    bool pressed = GetCapture() == mfWindow();
    bool inside = mfInside(point);
    ReleaseCapture();
    mfApply(mState.mfMouseUp(inside));
    if (pressed && inside && mfnClick)
      mfnClick();
    return 0;
  }
  case WM_ENABLE:
    mfApply(mState.mfEnabledChanged());
    return 0;
  }
  return CDoubleBufferControl::mfMessage(message, wparam, lparam);
}
