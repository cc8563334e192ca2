// What tavroview draws between the renderer's lock and unlock: the demo
// scene, or a level flown through.
#pragma once

class CHost;
class CRender3D;

class CViewerScene
{
public:
  virtual ~CViewerScene() = default;
  // Once the renderer is open; false (with a message) when the scene cannot
  // be shown.
  virtual bool mfInit(CHost& host, CRender3D* renderer) = 0;
  // One frame's content, `time` seconds into the run.
  virtual void mfDraw(float time) = 0;
};
