// The three-state picture button's rules: which face shows after each mouse
// event, and what the control must do about it.
#pragma once

enum EButtonFace
{
  kFaceNotActive,
  kFaceActive,
  kFacePressed,
  kFaceDisabled,
  kFaces
};

enum class EButtonEvent
{
  None,
  MouseEnter,
  MouseLeave,
};

struct SButtonEffect
{
  bool mbRepaint = false;
  bool mbToFront = false;
  bool mbTakeFocus = false;
  EButtonEvent meEvent = EButtonEvent::None;
};

class CButtonState
{
public:
  int mfState() const { return mnState; }
  bool mfHover() const { return mbHover; }
  bool mfDowned() const { return mbDowned; }
  void mfSetDowned(bool downed) { mbDowned = downed; }

  SButtonEffect mfMouseEnter();
  SButtonEffect mfMouseLeave();
  SButtonEffect mfMouseDown(bool enabled, bool visible);
  SButtonEffect mfMouseUp(bool inside);
  SButtonEffect mfEnabledChanged();

private:
  int mnState = kFaceNotActive;
  bool mbHover = false;
  bool mbDowned = false;  // sticky pressed
};

// The face a button shows: the current state's when enabled.
int ButtonFace(int state, bool enabled);
