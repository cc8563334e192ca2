// A mesh object in the view: the level of detail its distance asks for,
// the box of frame 0 against the frustum, and one render item.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelLod.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// Frame 0 spans translate .. translate + 255 * scale.
constexpr float kVertRange = 255.0f;
}  // namespace

CRModelMesh* CRModelMesh::mfLodFor(float distance)
{
  return ModelLodFor(this, CV_r_MeshModelLodBias.mfValue, distance, kMeshMaxLods);
}

CEffector* CRModelMesh::mfItemEffector() const
{
  if (mpCurEffector)
    return mpCurEffector;
  if (mSkins.Num() && mSkins[0])
    return mSkins[0];
  return gpDefaultEffector;
}

bool CRModelMesh::mfCullModel(SVec3 corners[8], const SRenderObject& object)
{
  if (!mFrames.Num())
  {
    HostLog(eLogWarning, "CRModelMesh::mfCullModel: no such frame %i", 0);
    HostLog(eLogWarning, "CRModelMesh::mfCullModel: no such oldframe %i", 0);
    return true;
  }
  const STMMFrame& frame = mFrames[0];
  const SVec3 mins = frame.mTranslate, maxs = frame.mTranslate + frame.mScale * kVertRange;
  const SViewState& view = gRenderer->mView;
  int all = 0xF;
  for (int c = 0; c < 8; c++)
  {
    const SVec3 local = {c & 1 ? maxs.x : mins.x, c & 2 ? maxs.y : mins.y, c & 4 ? maxs.z : mins.z};
    // The axes are the columns of the matrix the object is drawn with.
    corners[c] = Vec(object.mOrigin);
    for (int a = 0; a < 3; a++)
      corners[c] += Vec(object.mAxes[a]) * local[a];
    int mask = 0;
    for (int i = 0; i < 4; i++)
      if (Dot(corners[c], view.mFrustum[i].mNormal) - view.mFrustum[i].mfDist < 0.0f)
        mask |= 1 << i;
    all &= mask;
  }
  return all != 0;
}

void CRModelMesh::mfOcclude()
{
  TGUARD("CRModelMesh::mfOcclude")
  if (!mbValid || CV_r_NoMeshModel.mnValue || !gRenderer)
    return;
  SRenderObject* object = gRenderer->mPipe.mpCurObject;
  if (!object || ViewModelHidden(*object, gRenderer->mView))
    return;
  const float distance = Length(Vec(object->mOrigin) - gRenderer->mView.mEye);
  CRModelMesh* level = mfLodFor(distance);
  SVec3 corners[8];
  if (level->mfCullModel(corners, *object) || !level->mpElement)
    return;
  gRenderer->mfAddRendItem(level->mpElement, level->mfItemEffector(), 0, 0);
  TUNGUARD
}
