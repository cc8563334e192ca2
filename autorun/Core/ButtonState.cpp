/*
 * Each handler updates the face and the hover flag and returns the work as a SButtonEffect, so no
 * window is touched here.
 */
#include "autorun/Core/ButtonState.h"

SButtonEffect CButtonState::mfMouseEnter()
{
  if (!mbDowned)
    mnState = kFaceActive;
  mbHover = true;
  return SButtonEffect{true, true, false, EButtonEvent::MouseEnter};
}

SButtonEffect CButtonState::mfMouseLeave()
{
  if (!mbDowned)
    mnState = kFaceNotActive;
  mbHover = false;
  return SButtonEffect{true, false, false, EButtonEvent::MouseLeave};
}

SButtonEffect CButtonState::mfMouseDown(bool enabled, bool visible)
{
  mnState = kFacePressed;
  return SButtonEffect{true, false, enabled && visible, EButtonEvent::None};
}

SButtonEffect CButtonState::mfMouseUp(bool inside)
{
  mnState = inside && mnState == kFacePressed ? kFaceActive : kFaceNotActive;
  // Applied last, so a sticky button shows pressed again wherever the mouse was released.
  if (mbDowned)
    mnState = kFacePressed;
  return SButtonEffect{true};
}

SButtonEffect CButtonState::mfEnabledChanged()
{
  return SButtonEffect{true};
}

int ButtonFace(int state, bool enabled)
{
  return enabled ? state : kFaceDisabled;
}
