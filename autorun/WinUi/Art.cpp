/*
 * Draws the launcher's pictures with GDI into screen-compatible bitmaps. Each drawing gets its own
 * CCanvas, the helpers paint into its DC, and the finished bitmap is handed to the caller, who
 * must delete it.
 */
#include "autorun/WinUi/Art.h"

#include "autorun/Core/FormLayout.h"

#include <cmath>

namespace
{
// A memory bitmap compatible with the screen, selected into a DC for drawing.
class CCanvas
{
public:
  CCanvas(int width, int height)
  {
    HDC screen = GetDC(nullptr);
    mhDC = CreateCompatibleDC(screen);
    mhBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    mhOld = SelectObject(mhDC, mhBitmap);
  }
  // Puts the old bitmap back before the DC goes, because a bitmap can be selected into only one DC
  // at a time and the caller will select this one into its own. The bitmap itself is not deleted
  // here, so one that is never taken would leak.
  ~CCanvas()
  {
    SelectObject(mhDC, mhOld);
    DeleteDC(mhDC);
  }
  HDC mfDC() const { return mhDC; }
  // The handle is still selected into the canvas's DC; use it elsewhere only after the canvas is
  // destroyed.
  HBITMAP mfTake() { return mhBitmap; }

private:
  HDC mhDC;
  HBITMAP mhBitmap;
  HGDIOBJ mhOld;
};

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Text(HDC dc, RECT rect, const wchar_t* text, COLORREF colour, int height, int weight, UINT format)
{
  // A negative height asks for the height of the characters; a positive one would mean the whole
  // cell, with its internal leading.
  HFONT font = CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, text, -1, &rect, format | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

void Disc(HDC dc, int x, int y, int radius, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // The bounding box leaves out its right and bottom edges, hence the + 1: radius 26 gives a box
  // 53 pixels wide, centred on x.
  Ellipse(dc, x - radius, y - radius, x + radius + 1, y + radius + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}
}  // namespace

void MakeFaces(int width, int height, const std::wstring& label, HBITMAP (&faces)[kFaces])
{
  for (int face = 0; face < kFaces; face++)
  {
    // Made anew for each face, so the bitmap is released from its DC at the end of the pass.
    CCanvas canvas(width, height);
    const SFaceLook& look = kFaceLooks[face];
    RECT all = {0, 0, width, height};
    Fill(canvas.mfDC(), all, look.mFill);
    // The label keeps clear of the left strip the frame and the face colour show in.
    RECT text = {12, 0, width - 12, height};
    Text(canvas.mfDC(), text, label.c_str(), look.mLabel, 13, FW_BOLD, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    faces[face] = canvas.mfTake();
  }
}

HBITMAP MakePicture(int width, int height)
{
  CCanvas canvas(width, height);
  HDC dc = canvas.mfDC();
  // A night sky from deep blue to violet, a moon, and the title.
  for (int y = 0; y < height; y++)
  {
    // Runs from 0 to just under 1. With a height of 258 the top row is (10, 12, 40) and the last
    // one (79, 31, 119).
    double t = (double)y / height;
    RECT row = {0, y, width, y + 1};
    Fill(dc, row, RGB((int)(10 + 70 * t), (int)(12 + 20 * t), (int)(40 + 80 * t)));
  }
  for (int star = 0; star < 60; star++)
  {
    // Multiplying and wrapping scatters the stars the same way each time, within the upper two
    // thirds. At 204 by 258, star 3 lands on (15, 109). The height must be at least 2, or the
    // second divisor is zero.
    int x = (star * 73) % width, y = (star * 151) % (height * 2 / 3);
    SetPixel(dc, x, y, RGB(230, 230, 255));
  }
  Disc(dc, width * 2 / 3, height / 4, 26, RGB(250, 220, 140));
  // A dark disc, shifted right and up over the moon, leaves a crescent.
  Disc(dc, width * 2 / 3 + 10, height / 4 - 6, 24, RGB(14, 16, 48));
  RECT hills = {0, height * 3 / 4, width, height};
  Fill(dc, hills, RGB(20, 14, 30));
  RECT title = {0, height / 2 - 10, width, height / 2 + 24};
  Text(dc, title, L"VELCREST", RGB(250, 190, 60), 28, FW_HEAVY, DT_CENTER | DT_SINGLELINE);
  RECT subtitle = {0, height / 2 + 26, width, height / 2 + 46};
  Text(dc, subtitle, L"Trial", RGB(220, 220, 235), 16, FW_BOLD, DT_CENTER | DT_SINGLELINE);
  return canvas.mfTake();
}
