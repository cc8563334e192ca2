// Preparation: classifies a compiled effector for the frame pipeline (sort,
// culling, draw routine, lightmap layer, merged layers, pass layout).
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// Settles what can be decided only once all blocks of an effector are known, in an order that
// matters because each step reads what earlier ones wrote. mfPrepare fixes the layers and adds a
// lightmap layer before ClassifyLayers marks lightmap slots and fills in texture generators; the
// merges need those marks, and PassLayout describes the slots that remain after merging. mnSort
// runs through nearly all of it: most steps set it only while it is eS_None, and whatever is still
// unset at the end becomes opaque.
constexpr int kClientAnimPolyBlend = 6;
constexpr uint32_t kLightmapBlockingBlend = 0x13;

TfnDrawLayer DrawFunc(int kind)
{
  return gRenderer ? gRenderer->mfGetDrawFunc(kind) : nullptr;
}

// Gives an effector without a material the host's first one, except in the system class. The list
// is reached through two pointers, so each is tested, along with the count.
void DefaultMaterial(CEffector* ef)
{
  if (ef->mpMaterial || ef->meClass == eEfSystem)
    return;
  if (gHost.mpnMaterials && *gHost.mpnMaterials > 0 && gHost.mppMaterials && *gHost.mppMaterials)
    ef->mpMaterial = (*gHost.mppMaterials)[0];
}

void SortAndCull(CEffector* ef)
{
  if (ef->mFlags & EF_SKY)
  {
    ef->mpfnDraw = DrawFunc(3);
    ef->mnSort = eS_Sky;
  }
  // The offset flag makes an unsorted effector a decal, and the next test gives every decal the
  // flag, so a script may name either one.
  if ((ef->mFlags & EF_POLYOFFSET) && ef->mnSort == eS_None)
    ef->mnSort = eS_Decal;
  if (ef->mnSort == eS_Decal)
    ef->mFlags |= EF_POLYOFFSET;
  // Creation flags count only when the script had no Cull statement; if both are present, culling
  // the back wins over no culling.
  if (!(ef->mFlags & EF_CULLSET))
  {
    if (ef->mnCreateFlags & EFC_CULLBACK)
      ef->meCull = eCULL_Back;
    else if (ef->mnCreateFlags & EFC_NOCULL)
      ef->meCull = eCULL_None;
  }
  // Comes after the decal rules and replaces whatever sort they left.
  if (ef->mFlags & EF_FOGONLY)
    ef->mnSort = eS_FogOnly;
  // Placed last so that it also replaces the sky's draw routine.
  if (EfClientEffectKind(ef->mpClientEffect) == kClientAnimPolyBlend)
    ef->mpfnDraw = DrawFunc(5);
}

void FixLayers(CEffector* ef)
{
  const bool animPoly = EfClientEffectKind(ef->mpClientEffect) == kClientAnimPolyBlend;
  for (int i = 0; i < ef->mLayers.Num(); i++)
  {
    SEfLayer& layer = ef->mLayers[i];
    if (layer.mSlots[0].meColorOp == eCO_None)
      layer.mSlots[0].meColorOp = eCO_Modulate;
    // Swapping these generators for Identity before MarkDynamic runs means they no longer make the
    // effector dynamic.
    if (CV_r_NoLightCalc.mnValue)
    {
      if (layer.meRgbGen == eRGB_LightingDiffuse || layer.meRgbGen == eRGB_DynLightingDiffuse)
        layer.meRgbGen = eRGB_Identity;
      if (layer.meAlphaGen == eALPHA_LightingSpecular || layer.meAlphaGen == eALPHA_DynLightingSpecular)
        layer.meAlphaGen = eALPHA_Identity;
    }
    if (animPoly && layer.mSlots[0].mpFirstFrame)
      layer.mState |= eES_ClientSequence;
  }
}

bool LayerIsDynamic(const SEfLayer& layer)
{
  const int rgb = layer.meRgbGen, alpha = layer.meAlphaGen;
  // Relies on the enum's order: generators numbered above eTG_Texture count as dynamic. Only the
  // first modifier is looked at, as a sign that the slot has any.
  return rgb == eRGB_LightingDiffuse || rgb == eRGB_LightingDiffuseSpecular || rgb == eRGB_DynLightingDiffuse ||
         alpha == eALPHA_LightingSpecular || alpha == eALPHA_DynLightingSpecular ||
         layer.mSlots[0].meTexGen > eTG_Texture || layer.mSlots[0].mTexMods[0].meType != eTM_None;
}

void MarkDynamic(CEffector* ef)
{
  bool dynamic = ef->mDeforms.Num() > 0;
  // One dynamic layer is enough, so the loop stops there; deforms alone suffice too.
  for (int i = 0; i < ef->mLayers.Num() && !dynamic; i++)
    dynamic = LayerIsDynamic(ef->mLayers[i]);
  if (dynamic)
    ef->mFlags |= EF_DYNAMIC;
}

// A texture-only effector with a lightmap draws the lightmap first and
// modulates its texture over it.
void InsertLightmapLayer(CEffector* ef)
{
  if (!ef->mLayers.Num() || !ef->mpLightmap || (ef->mFlags & EF_LAYERED))
    return;
  const SEfLayer& first = ef->mLayers[0];
  if (first.mSlots[0].mpTexture == ef->mpLightmap || first.meRgbGen == eRGB_FromClient ||
      (first.mState & kLightmapBlockingBlend))
    return;
  // Adding may move the array's storage, so `first` must not be used from here on.
  ef->mLayers.Add(1);
  const int count = ef->mLayers.Num();
  // Shifts the old layers up by one: with two layers count is now 3 and two are moved. The ranges
  // overlap, hence memmove, and the bytes carry the ownership of the layers' arrays with them.
  memmove(static_cast<void*>(&ef->mLayers[1]), static_cast<const void*>(&ef->mLayers[0]),
          sizeof(SEfLayer) * (size_t)(count - 1));
  SEfLayer& lightmap = ef->mLayers[0];
  // Layer 0 still holds copies of pointers that layer 1 now owns. They are wiped, not freed, since
  // freeing them would destroy layer 1's data.
  memset(static_cast<void*>(&lightmap), 0, sizeof lightmap);
  lightmap.mSlots[0].mpTexture = ef->mpLightmap;
  lightmap.mSlots[0].meColorOp = eCO_Modulate;
  lightmap.mState = lightmap.mPortalState = eES_DepthWrite;
  SEfLayer& texture = ef->mLayers[1];
  // Source times destination colour plus zero gives texture times lightmap. Depth was already
  // written by the lightmap layer.
  texture.mState = (texture.mState & ~(eES_BlendMask | eES_DepthWrite)) | eSRC_DST_COLOR | eDST_ZERO;
}

// Groups blend pairs by their effect; adding (ONE ONE) is counted with the modulating ones, and an
// unlisted pair gives eBC_None.
int BlendClass(uint32_t state)
{
  switch (state & eES_BlendMask)
  {
    case eSRC_ONE | eDST_ONE:
    case eSRC_DST_COLOR | eDST_ZERO:
    case eSRC_ZERO | eDST_SRC_COLOR:
    case eSRC_ZERO | eDST_ONE_MINUS_SRC_COLOR: return eBC_Modulating;
    case eSRC_ONE | eDST_ONE_MINUS_SRC_ALPHA: return eBC_Premultiplied;
    case eSRC_SRC_ALPHA | eDST_ONE_MINUS_SRC_ALPHA:
    case eSRC_ONE_MINUS_SRC_ALPHA | eDST_SRC_ALPHA: return eBC_Alpha;
    default: return eBC_None;
  }
}

void DefaultDetail(CEffector* ef)
{
  // A script's own detail texture or NoDetail comes first. This also ends repeated calls from the
  // layer loop once a texture has been found.
  if ((ef->mFlags & (EF_NODETAIL | EF_DETAIL)) || ef->mpDetail || ef->meClass != eEfWorld)
    return;
  STexture* tex = EfLoadTexture(VarString(CV_r_DetailDefault), 0, 0);
  if (tex && !(tex->mnFlags & kEfTexNotFound))
    ef->mpDetail = tex;
}

void ClassifyLayers(CEffector* ef)
{
  // Blended layers over a first layer that does not blend belong to a solid surface, so they are
  // sorted as opaque below and get no blend class.
  const bool firstBlends = ef->mLayers.Num() && EfLayerBlends(ef->mLayers[0]);
  for (int i = 0; i < ef->mLayers.Num(); i++)
  {
    SEfLayer& layer = ef->mLayers[i];
    SEfTexSlot& slot = layer.mSlots[0];
    if (ef->mpLightmap && slot.mpTexture == ef->mpLightmap)
    {
      slot.mbLightmap = 1;
      if (slot.meTexGen == eTG_Unset)
        slot.meTexGen = eTG_Lightmap;
      ef->mFlags |= EF_USESLIGHTMAP;
    }
    else if (slot.meTexGen == eTG_Unset)
      slot.meTexGen = eTG_Texture;
    if (firstBlends && EfLayerBlends(layer))
    {
      if (layer.mfCloudsDepth == 0.0f && !(ef->mFlags & EF_FOGONLY))
        layer.mnBlendClass = BlendClass(layer.mState);
      // The first blended layer decides: with depth writing it is SeeThrough, without it Banner.
      if (ef->mnSort == eS_None)
        ef->mnSort = (layer.mState & eES_DepthWrite) ? eS_SeeThrough : eS_Banner;
      continue;
    }
    if (ef->mnSort == eS_None && !(layer.mState & eES_NoDepthTest))
      ef->mnSort = eS_Opaque;
    DefaultDetail(ef);
  }
}

// Moves slot 0 of layer `from` into slot `to` of layer `into`, then drops
// layer `from` (its slot now belongs to the other layer).
void MergeSlot(CEffector* ef, int into, int to, int from)
{
  SEfTexSlot& target = ef->mLayers[into].mSlots[to];
  SEfTexSlot& source = ef->mLayers[from].mSlots[0];
  // The target's own arrays are released first, since the byte copy would otherwise lose them.
  target.mSeqName.Free();
  target.mFrames.Free();
  memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof target);
  // After the copy both slots point to the same arrays. The source gets fresh empty ones so that
  // removing its layer cannot free what the target now owns.
  new (&source.mSeqName) TArray<char>();
  new (&source.mFrames) TArray<STexture*>();
  EfRemoveLayer(ef, from);
}

void MergeMultitexture(CEffector* ef)
{
  if (!gRenderer || !gRenderer->mfIsMultitexture() || ef->mnSort == eS_Portal || ef->mLayers.Num() < 2)
    return;
  const SEfLayer& first = ef->mLayers[0];
  const SEfLayer& second = ef->mLayers[1];
  const uint32_t blend = second.mState & eES_BlendMask;
  if (EfLayerBlends(first) || (ef->mFlags & EF_BUMP))
    return;
  // Both pairs multiply the texture with what lies beneath, the effect a modulating second slot
  // gives in a single pass.
  if (blend != (eSRC_DST_COLOR | eDST_ZERO) && blend != (eSRC_ZERO | eDST_SRC_COLOR))
    return;
  // One pass has one state, and layer 0's is kept, so the two may differ only in the low nine
  // bits.
  if ((first.mState ^ second.mState) & ~0x1FFu)
    return;
  MergeSlot(ef, 0, 1, 1);
  ef->mFlags |= EF_MERGED;
}

void MergeBump(CEffector* ef)
{
  if (!gRenderer || !gRenderer->mfIsMultitexture() || !(ef->mFlags & EF_BUMP) || !ef->mLayers.Num())
    return;
  // Steps over a leading lightmap layer. The three layers needed then start at 1, so at least four
  // must exist.
  const int k = ef->mLayers[0].mSlots[0].mbLightmap ? 1 : 0;
  if (ef->mLayers.Num() <= k + 2)
    return;
  if (ef->mLayers[k].mSlots[0].meTexType != eTT_Base || ef->mLayers[k + 1].mSlots[0].meTexType != eTT_Bump ||
      ef->mLayers[k + 2].mSlots[0].meTexType != eTT_Env)
    return;
  // The higher layer goes first: removing k + 1 before it would shift the other one down to that
  // index. Base, bump and environment end in slots 0, 1 and 2 of layer k.
  MergeSlot(ef, k, 2, k + 2);
  MergeSlot(ef, k, 1, k + 1);
  ef->mFlags |= EF_MERGED;
}

void PortalStates(CEffector* ef)
{
  if (ef->mnSort != eS_Portal)
    return;
  for (int i = 0; i < ef->mLayers.Num(); i++)
  {
    SEfLayer& layer = ef->mLayers[i];
    // Swaps the two states; the former normal state, now in mPortalState, also writes depth unless
    // the layer is a lightmap.
    const uint32_t state = layer.mState;
    layer.mState = layer.mPortalState;
    layer.mPortalState = state;
    if (!layer.mSlots[0].mbLightmap)
      layer.mPortalState |= eES_DepthWrite;
  }
}

// 0 stands for a missing layer or a slot without texture, which is how PassLayout recognizes empty
// places.
int TexGenAt(CEffector* ef, int layer, int slot)
{
  if (layer >= ef->mLayers.Num())
    return 0;
  const SEfTexSlot& s = ef->mLayers[layer].mSlots[slot];
  return s.mpTexture || s.mpFirstFrame ? s.meTexGen : 0;
}

void PassLayout(CEffector* ef)
{
  for (int i = 0; i < ef->mLayers.Num(); i++)
    for (const SEfTexSlot& slot : ef->mLayers[i].mSlots)
      if (slot.mbLightmap)
        ef->mFlags |= EF_LIGHTMAPSLOT;
  // Slot 1 of layer 0 is normally filled by merging. An inserted lightmap merged with its texture
  // reads as Lightmap then Texture and gives type 2; left as two layers it gives type 4.
  const int t00 = TexGenAt(ef, 0, 0), t01 = TexGenAt(ef, 0, 1), t10 = TexGenAt(ef, 1, 0),
            t20 = TexGenAt(ef, 2, 0);
  int flags, type;
  if (t00 == eTG_Texture && t01 == eTG_Lightmap && t10 == 0)
    flags = 1, type = 1;
  else if (t00 == eTG_Lightmap && t01 == eTG_Texture && t10 == 0)
    flags = 1, type = 2;
  else if (t00 == eTG_Lightmap && t01 == 0 && t10 == eTG_Texture && t20 == 0)
    flags = 1, type = 4;
  else if (t00 == eTG_Texture && t01 == 0 && t10 == eTG_Lightmap && t20 == 0)
    flags = 1, type = 3;
  else if (t00 == eTG_Texture && t01 == 0 && t10 == 0)
    flags = 0, type = 7;
  else if (ef->mFlags & EF_LIGHTMAPSLOT)
    flags = 1, type = 5;
  else
    flags = 0, type = 6;
  // Bit 0 already tells whether a lightmap is used; 2 and 4 are each added at most once, so the
  // sum acts as a bit set: a dynamic lightmapped effector has 1 + 4 = 5.
  if (ef->mDeforms.Num() && (ef->mFlags & EF_NODEFORMEDGES))
    flags += 2;
  if (ef->mFlags & EF_DYNAMIC)
    flags += 4;
  ef->mnPassFlags = flags;
  ef->mnPassType = type;
}

void MarkSimple(CEffector* ef)
{
  if (ef->mLayers.Num() != 1 || ef->mDeforms.Num() || (ef->mFlags & EF_BUMP))
    return;
  const SEfLayer& layer = ef->mLayers[0];
  if (layer.mSlots[0].mTexMods[0].meType != eTM_None || layer.mSlots[1].mTexMods[0].meType != eTM_None)
    return;
  ef->mFlags2 |= EF2_SIMPLELAYER;
}
}  // namespace

void CEffector::mfPrepare(CEffector* ef)
{
  TGUARD("CEffector::mfPrepare")
  if (!ef)
    return;
  DefaultMaterial(ef);
  SortAndCull(ef);
  FixLayers(ef);
  MarkDynamic(ef);
  InsertLightmapLayer(ef);
  ClassifyLayers(ef);
  MergeMultitexture(ef);
  MergeBump(ef);
  // ClassifyLayers found no layer drawing the lightmap, so the effector lets go of it and accepts
  // any.
  if (ef->mpLightmap && !(ef->mFlags & EF_USESLIGHTMAP))
  {
    ef->mpLightmap = nullptr;
    ef->mnLightmap = kEfLightmapAny;
  }
  PortalStates(ef);
  PassLayout(ef);
  if (ef->mnSort == eS_None)
    ef->mnSort = eS_Opaque;
  MarkSimple(ef);
  TUNGUARD
}
