/*
 * A child window that paints itself in layers, directly or through an off-screen bitmap that is
 * kept between paints. Messages reach the object through a pointer stored in the window's user
 * data, and derived controls override mfMessage and mfPaintFace. The setters only store values and
 * invalidate the window; the drawing happens at the next WM_PAINT.
 */
#include "autorun/WinUi/DoubleBufferControl.h"

#include "autorun/Core/FormLayout.h"

namespace
{
const wchar_t kClassName[] = L"TDoubleBufferControl";

void RegisterOnce()
{
  static bool registered = false;
  if (registered)
    return;
  WNDCLASSW windowClass = {};
  // Windows start out with the default procedure; mfCreate puts in sfWindowProc once the object
  // pointer is stored.
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  registered = true;
}

COLORREF FrameColour(EFrameColour colour)
{
  switch (colour)
  {
  case EFrameColour::Shadow: return GetSysColor(COLOR_BTNSHADOW);
  case EFrameColour::Highlight: return GetSysColor(COLOR_BTNHIGHLIGHT);
  case EFrameColour::Text: return GetSysColor(COLOR_BTNTEXT);
  case EFrameColour::Face: return GetSysColor(COLOR_BTNFACE);
  }
  return 0;
}

void DrawFrame3D(HDC dc, int width, int height)
{
  SFrameLine lines[8];
  FrameLines(width, height, lines);
  for (const SFrameLine& line : lines)
  {
    HPEN pen = CreatePen(PS_SOLID, 1, FrameColour(line.meColour));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, line.mnX0, line.mnY0, nullptr);
    LineTo(dc, line.mnX1, line.mnY1);
    // The pen must leave the DC before it is deleted, as GDI objects should not be deleted while
    // selected.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}
}  // namespace

CDoubleBufferControl::~CDoubleBufferControl()
{
  if (mhBufferDC)
  {
    // The buffer bitmap can be deleted only when no DC holds it, so the DC's original bitmap goes
    // back first.
    SelectObject(mhBufferDC, mhOldBuffer);
    DeleteDC(mhBufferDC);
    DeleteObject(mhBuffer);
  }
  // The window is not destroyed here. Clearing the pointer sends its later messages to
  // DefWindowProcW instead of to a dead object.
  if (mhWnd)
    SetWindowLongPtrW(mhWnd, GWLP_USERDATA, 0);
}

HWND CDoubleBufferControl::mfCreate(HWND parent, int id, int left, int top, int width, int height)
{
  RegisterOnce();
  mhWnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, left, top, width, height, parent,
                          (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
  // Stored before the procedure is swapped, so sfWindowProc finds its object from the first
  // message on. Messages sent during CreateWindowExW get default handling and never reach
  // mfMessage.
  SetWindowLongPtrW(mhWnd, GWLP_USERDATA, (LONG_PTR)this);
  SetWindowLongPtrW(mhWnd, GWLP_WNDPROC, (LONG_PTR)sfWindowProc);
  return mhWnd;
}

void CDoubleBufferControl::mfSetBackground(COLORREF colour, HBITMAP picture)
{
  mBackground = colour;
  // Only the handle is kept and the destructor does not delete it, so the picture has to stay
  // valid while the control may paint.
  mhBackground = picture;
  mfRepaint();
}

void CDoubleBufferControl::mfSetBorder(EBorderStyle style, bool round)
{
  meBorder = style;
  mbRound = round;
  mfRepaint();
}

void CDoubleBufferControl::mfRepaint()
{
  // Before mfCreate there is no window, so settings made early are simply stored. FALSE leaves the
  // old pixels in place until the paint.
  if (mhWnd)
    InvalidateRect(mhWnd, nullptr, FALSE);
}

LRESULT CALLBACK CDoubleBufferControl::sfWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  auto* control = (CDoubleBufferControl*)GetWindowLongPtrW(window, GWLP_USERDATA);
  if (!control)
    return DefWindowProcW(window, message, wparam, lparam);
  return control->mfMessage(message, wparam, lparam);
}

LRESULT CDoubleBufferControl::mfMessage(UINT message, WPARAM wparam, LPARAM lparam)
{
  switch (message)
  {
  case WM_ERASEBKGND:
    // The paint covers every pixel; erasing first would flicker.
    if (mbDoubleBuffer)
      return 1;
    break;
  case WM_PAINT:
  {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(mhWnd, &paint);
    mfPaint(dc);
    EndPaint(mhWnd, &paint);
    return 0;
  }
  }
  return DefWindowProcW(mhWnd, message, wparam, lparam);
}

HDC CDoubleBufferControl::mfBuffer(HDC screen, int width, int height)
{
  // On a size change only the bitmap is replaced; the DC is kept. Setting mhBuffer to null makes
  // the code below create a new one, while at an unchanged size the existing buffer is reused.
  if (mhBufferDC && (mnBufferWidth != width || mnBufferHeight != height))
  {
    SelectObject(mhBufferDC, mhOldBuffer);
    DeleteObject(mhBuffer);
    mhBuffer = nullptr;
  }
  if (!mhBufferDC)
    mhBufferDC = CreateCompatibleDC(screen);
  if (!mhBuffer)
  {
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too.
    mhBuffer = CreateCompatibleBitmap(screen, width, height);
    mhOldBuffer = SelectObject(mhBufferDC, mhBuffer);
    mnBufferWidth = width;
    mnBufferHeight = height;
  }
  return mhBufferDC;
}

void CDoubleBufferControl::mfPaint(HDC dc)
{
  RECT client;
  GetClientRect(mhWnd, &client);
  // A client rectangle starts at (0, 0), so its right and bottom are the size.
  int width = client.right, height = client.bottom;
  if (!mbDoubleBuffer)
    return mfDraw(dc, width, height);
  HDC buffer = mfBuffer(dc, width, height);
  mfDraw(buffer, width, height);
  BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
}

// The layers go from back to front: fill and border, background picture, the derived control's
// face, then the 3D frame. A later layer covers the earlier ones wherever it draws.
void CDoubleBufferControl::mfDraw(HDC dc, int width, int height)
{
  HBRUSH brush = CreateSolidBrush(mBackground);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, meBorder == EBorderStyle::Single ? GetStockObject(BLACK_PEN) : GetStockObject(NULL_PEN));
  // At width 216 a null pen would fill only columns 0 to 214; passing 217 reaches column 215. The
  // black pen draws that edge itself.
  int extra = meBorder == EBorderStyle::Single ? 0 : 1;  // a null pen leaves the right and bottom edges
  if (mbRound)
    RoundRect(dc, 0, 0, width + extra, height + extra, width / 10, height / 10);
  else
    Rectangle(dc, 0, 0, width + extra, height + extra);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  if (mhBackground)
  {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, mhBackground);
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  mfPaintFace(dc, width, height);
  if (mbFrame3D)
    DrawFrame3D(dc, width, height);
}
