// The three-state picture button: a face bitmap for not active, active
// (under the mouse), pressed, and disabled; clicks and the mouse entering
// and leaving are reported to the owner.
#pragma once

#include "autorun/Core/ButtonState.h"
#include "autorun/WinUi/DoubleBufferControl.h"

#include <functional>

class CBitmapButton : public CDoubleBufferControl
{
public:
  // Takes the bitmaps; they live as long as the button.
  void mfSetFaces(const HBITMAP (&faces)[kFaces]);
  // Draws the faces with their bottom-left colour left out; needs double buffering.
  void mfSetTransparent(bool transparent);
  void mfSetDowned(bool downed) { mState.mfSetDowned(downed); }
  int mfState() const { return mState.mfState(); }

  std::function<void()> mfnClick;
  std::function<void()> mfnMouseEnter;
  std::function<void()> mfnMouseLeave;

  ~CBitmapButton() override;

protected:
  void mfPaintFace(HDC dc, int width, int height) override;
  LRESULT mfMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
  void mfApply(const SButtonEffect& effect);
  void mfMouseMove(POINT point);
  bool mfInside(POINT point) const;

  CButtonState mState;
  HBITMAP mhFaces[kFaces] = {};
  bool mbTransparent = false;
};
