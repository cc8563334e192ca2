// The demo tavroview draws: a 3D view of sprites and beams with animated
// effectors and objects carrying poly blends inside a border, 2D lines and
// points, pictures from a texture pack and from image files, effector
// rectangles and text in the four fonts. Everything moves with the frame
// time, so a window shows motion and a written frame is repeatable.
#pragma once

#include <cstdint>
#include <vector>

#include "Shared/Interface/ViewRecords.h"
#include "host/viewer/ViewerScene.h"

class CHost;
class CRender3D;

class CViewerDemo final : public CViewerScene
{
public:
  // Finds the demo's effectors and sets the border texture; call once the
  // renderer is open.
  bool mfInit(CHost& host, CRender3D* renderer) override;
  // One frame's content between the renderer's lock and unlock.
  void mfDraw(float time) override;

private:
  void mfDrawView(float time);
  void mfDrawPictures();
  void mfDrawText(float time);
  void mfPlaceSprites(float time);

  CHost* mpHost = nullptr;
  CRender3D* mpRenderer = nullptr;
  int mnFlare = 0, mnRings = 0, mnBeam = 0, mnAnim = 0;
  std::vector<SSprite> mSprites;
  std::vector<SSprite*> mSpritePointers;
  std::vector<SRenderObject*> mObjects;  // the view's objects, by the placers below
  SRenderView mView{};
};

// The 2D line art under everything else: a grid, a spiral of points and
// three turning stars.
void ViewerDrawLines(CRender3D* renderer, float time);

// Objects whose effectors carry poly blends (glows, a tilted quad, a flash,
// a brightening quad, a beam and an animation that plays once), placed for
// `time` and appended to `objects`.
void ViewerPlaceBlends(CRender3D* renderer, float time, std::vector<SRenderObject*>& objects);

// Objects whose effectors carry particle sprays (a fountain, falling streaks
// that splash on a floor plane, drifting embers), appended to `objects`.
void ViewerPlaceSprays(CRender3D* renderer, float time, std::vector<SRenderObject*>& objects);
// The sun object: it puts the sun ahead and high, swinging slowly from side
// to side, for the current flare group.
void ViewerPlaceSun(float time, std::vector<SRenderObject*>& objects);
