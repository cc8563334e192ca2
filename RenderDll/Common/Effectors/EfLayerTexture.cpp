// The texture of a finished layer block: its states are completed, its
// load flags and mode chosen, and the map name resolved.
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
constexpr int kLogAutoMap = 5;

// ONE ZERO is no blending at all: the state writes depth and nothing else.
uint32_t FinishState(uint32_t state, uint32_t shared)
{
  if ((state & eES_BlendMask) == (eSRC_ONE | eDST_ZERO))
    state = eES_DepthWrite;
  return state | shared;
}

STexture* PreviousTexture(CEffector* ef, int index)
{
  return ef->mLayers[index - 1].mSlots[0].mpTexture;
}

// "$AutoProc": a bump texture computed from the previous layer's; the
// back-end makes it (this one makes none, so the layer fails).
STexture* AutoProc(CEffector* ef, int index)
{
  if (index == 0)
  {
    HostLog(kLogAutoMap, "$AutoProc map name specified for Layer 0 in Effector '%s'\n", ef->mName);
    return nullptr;
  }
  if (!PreviousTexture(ef, index))
  {
    HostLog(kLogAutoMap, "Missing Layer %d in Effector '%s'\n", index - 1, ef->mName);
    return nullptr;
  }
  ef->mFlags |= EF_AUTOPROC;
  return nullptr;
}

// "$AutoPic": the previous layer's texture loaded again as a bump texture.
STexture* AutoPic(CEffector* ef, int index, int flags, int mode)
{
  if (index == 0)
  {
    HostLog(kLogAutoMap, "$AutoPic map name specified for Layer 0 in Effector '%s'\n", ef->mName);
    return nullptr;
  }
  STexture* previous = PreviousTexture(ef, index);
  if (!previous)
  {
    HostLog(kLogAutoMap, "Missing Layer texture %d in Effector '%s'\n", index - 1, ef->mName);
    return nullptr;
  }
  ef->mFlags |= EF_AUTOPIC;
  return EfLoadTexture(previous->mName, flags, mode);
}

void LoadByMap(CEffector* ef, int index, const SEfLayerRead& read, int flags, int mode)
{
  SEfTexSlot& slot = ef->mLayers[index].mSlots[0];
  const char* map = read.mMap;
  const bool bump = read.meTexType == eTT_Bump;
  if (EfIs(map, "$Whiteimage"))
    slot.mpTexture = EfWhiteTexture();
  else if (EfIs(map, "$Lightmap"))
    slot.mpTexture = ef->mpLightmap ? ef->mpLightmap : EfMissingLightmap(ef);
  else if (bump && EfIs(map, "$AutoProc"))
    slot.mpTexture = AutoProc(ef, index);
  else if (bump && EfIs(map, "$AutoPic"))
    slot.mpTexture = AutoPic(ef, index, flags, mode);
  else if (map[0])
    slot.mpTexture = EfLoadTexture(map, flags, mode);
}

// A procedural texture; on failure the procedure goes and the not-found
// texture is drawn. A texture of unknown size (0: a checker that reads no
// pixels) is not compared.
void LoadProcedure(CEffector* ef, SEfTexSlot& slot, const SEfLayerRead& read, int flags)
{
  const char* name = EfIs(read.mMap, "$Whiteimage") ? "T00/white" : read.mMap;
  // Number -1: found by name or put in a free slot (the mode is no slot).
  STexture* tex = gRenderer ? gRenderer->mfLoadProcTexture(name, flags, 0, -1) : nullptr;
  int width = 0, height = 0;
  if (!tex)
  {
    if (!gHost.mbNoDisplay)
      HostLog(eLogWarning, "Couldn't load ProcTexture '%s' in Effector '%s'\n", name, ef->mName);
    slot.mpProcedure = nullptr;
    tex = EfNotFoundTexture();
  }
  else if (EfProcedureSize(slot.mpProcedure, &width, &height) && tex->mnWidth > 0 &&
           (tex->mnWidth != width || tex->mnHeight != height))
  {
    HostLog(eLogWarning, "Texture '%s' size not correspond to Procedure '%s' size in Effector '%s'\n", name,
            read.mProcedure, ef->mName);
    slot.mpProcedure = nullptr;
    tex = EfNotFoundTexture();
  }
  slot.mpTexture = tex;
}
}  // namespace

bool EfFinishLayer(CEffector* ef, int index, const SEfLayerRead& read)
{
  SEfLayer& layer = ef->mLayers[index];
  SEfTexSlot& slot = layer.mSlots[0];
  layer.mState = FinishState(layer.mState, read.mnSharedBits);
  layer.mPortalState = FinishState(layer.mPortalState, read.mnSharedBits);
  int flags = (ef->mFlags & EF_NOMIPMAPS) || read.mbNoMipmaps ? kEfLoadNoMips : 0;
  flags |= (int)read.mnBumpBits;
  if (EfLayerBlends(layer))
    flags |= kEfLoadBlended;
  if (ef->meClass == eEfPicture)
    flags |= kEfLoadDefault;
  int mode = (int)layer.mState;
  if (read.meTexType == eTT_Bump || read.meTexType == eTT_Env)
  {
    // Without bump mapping such a layer is simply not drawn.
    if (!gRenderer || !gRenderer->mfIsBump())
      return false;
    ef->mFlags |= EF_BUMP;
    mode = read.meTexType == eTT_Bump ? kEfModeBump : kEfModeEnv;
  }
  if (read.mProcedure[0])
    slot.mpProcedure = EfFindProcedure(read.mProcedure);
  if (slot.mpProcedure)
    LoadProcedure(ef, slot, read, flags);
  else
    LoadByMap(ef, index, read, flags, mode);
  slot.meTexType = read.meTexType;
  if (slot.mpTexture && !(slot.mpTexture->mnFlags & kEfTexFailed))
    return true;
  if (!gHost.mbNoDisplay)
    HostLog(eLogWarning, "Couldn't load Texture '%s' in Effector '%s'\n", read.mMap, ef->mName);
  return false;
}
