// The base of every model, as far as the frame pipeline drives it: the
// pipeline makes a model current and lets it queue the render items of the
// current object. The operations of the model kinds follow `mfOcclude` in
// the order the host relies on; they come with the kinds.
#pragma once

inline constexpr int kModelNameSize = 256;

enum EModelKind
{
  eMK_Null = 0,
  eMK_Mesh = 3,
  eMK_Motion = 4,
  eMK_Level = 5,
  eMK_SubModel = 6,
};

class CModel
{
public:
  // The host deletes through this slot; the real destructor is not virtual.
  virtual CModel* mfDestroy(int deleteFlag) = 0;
  // The kind's own reading of the current pack.
  virtual int mfLoadModel(int fatal) = 0;
  // Culls the renderer's current object and queues its items.
  virtual void mfOcclude() {}

  // Deletes every model and empties the registry (the renderer's release of
  // a level's resources, and its end).
  static void mfClearAll();

  char mszName[kModelNameSize];
  int mnNumber;
  int mbLoadPending;
  int mbValid;
  int meKind;  // EModelKind

protected:
  ~CModel() = default;
};
