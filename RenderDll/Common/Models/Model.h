// The base of every model and the process-wide registry of models. The
// order of the virtual operations is what the host relies on: it reaches
// the records through the model list it was handed.
#pragma once

#include <cstdint>

inline constexpr int kModelNameSize = 256;

enum EModelKind
{
  eMK_Null = 0,
  eMK_Mesh = 3,
  eMK_Motion = 4,
  eMK_Level = 5,
  eMK_SubModel = 6,
};

struct SLevelLeaf;

class CModel
{
public:
  // The host deletes through this slot; the real destructor is not virtual.
  virtual CModel* mfDestroy(int deleteFlag) = 0;                              // 1
  // The kind's own reading of the current pack.
  virtual void mfLoadModel() {}                                               // 2
  // Culls the renderer's current object and queues its items.
  virtual void mfOcclude() {}                                                 // 3
  // 4-25: operations of the mesh and motion kinds, named when those kinds
  // come; every other kind answers 0.
  virtual int mfKindOp4() { return 0; }
  virtual int mfKindOp5() { return 0; }
  virtual int mfKindOp6() { return 0; }
  virtual int mfKindOp7() { return 0; }
  virtual int mfKindOp8() { return 0; }
  virtual int mfKindOp9() { return 0; }
  virtual int mfKindOp10() { return 0; }
  virtual int mfKindOp11() { return 0; }
  virtual int mfKindOp12() { return 0; }
  virtual int mfKindOp13() { return 0; }
  virtual int mfKindOp14() { return 0; }
  virtual int mfKindOp15() { return 0; }
  virtual int mfKindOp16() { return 0; }
  virtual int mfKindOp17() { return 0; }
  virtual int mfKindOp18() { return 0; }
  virtual int mfKindOp19() { return 0; }
  virtual int mfKindOp20() { return 0; }
  virtual int mfKindOp21() { return 0; }
  virtual int mfKindOp22() { return 0; }
  virtual int mfKindOp23() { return 0; }
  virtual int mfKindOp24() { return 0; }
  virtual int mfKindOp25() { return 0; }
  // 26-29: visibility of a level (ModelBsp.h); other kinds have none.
  virtual int mfDecompressVis(const uint8_t*, uint8_t*) { return 0; }         // 26
  virtual SLevelLeaf* mfPointInLeaf(const float* point);                      // 27
  virtual uint8_t* mfClusterPVS(int) { return nullptr; }                      // 28
  virtual uint8_t* mfClusterPHS(int) { return nullptr; }                      // 29

  // Deletes every model and empties the registry (the renderer's release of
  // a level's resources, and its end).
  static void mfClearAll();

  char mszName[kModelNameSize];
  int mnNumber;
  int mbLoadPending;
  int mbValid;
  int meKind;  // EModelKind

  // The registry. Finds a record by name (case ignored) or creates it by the
  // name's ending; null for an ending no kind has.
  static CModel* mfFindName(const char* name);
  // mfFindName, then mfLoadModel(fatal); null when the model is not loaded.
  static CModel* mfForName(const char* name, int fatal);
  // Loads a pending record by its kind: 1 when the model is valid.
  int mfLoadModel(int fatal);

protected:
  ~CModel() = default;
};
