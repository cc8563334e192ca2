// The renderer's console variables: the records of the common list shared by
// both back-ends, registration of ordered lists, and the host's own display
// variables, which the renderer reads and sets by name.
//
// Every record is a static SConsoleVar reachable as CV_<name> (CV_r_Shininess):
// the host keeps mfValue, mnValue and mszValue current, so readers take the
// field they need at the moment of use. The prefix keeps the identifiers
// clear of driver headers that define macros spelled like the variables
// (GL_EXT_bgra and friends). Records must not move while registered.
#pragma once

#include <span>

#include "RenderDll/Common/Renderer/RenderVarReactions.h"
#include "Shared/Interface/ConsoleVar.h"

// The common list: name, default text, registration flags (0x10 and 0x20 are
// handed to the host unchanged), in registration order.
#define TAVRO_COMMON_VARS(X)               \
  X(r_Hand, "1", 0)                        \
  X(r_NoRefresh, "0", 0)                   \
  X(r_FullBright, "0", 0)                  \
  X(r_DrawObjects, "1", 0)                 \
  X(r_NoVis, "0", 0)                       \
  X(r_NoCull, "0", 0)                      \
  X(r_FacePlaneCull, "1", 0)               \
  X(r_LightLevel, "1.0", 0)                \
  X(r_Intensity, "1", 0)                   \
  X(r_VertexLight, "0", 0x20)              \
  X(r_MapOverbrightBits, "2", 0)           \
  X(r_OverbrightBits, "1", 0)              \
  X(r_ShowLightInfo, "0", 0)               \
  X(r_NoLightStyles, "0", 0)               \
  X(r_NoLightStylesFlare, "0", 0)          \
  X(r_SimpleMipmaps, "1", 0)               \
  X(r_HWLights, "1", 0)                    \
  X(r_NoParticles, "0", 0)                 \
  X(r_Curves, "1", 0)                      \
  X(r_TextureBits, "0", 0)                 \
  X(r_TexResolution, "1", 0)               \
  X(r_TexProcedures, "1", 0)               \
  X(r_AmbientLightScale, "0.5", 0)         \
  X(r_DirectLightScale, "1", 0)            \
  X(r_Shadows, "0", 0)                     \
  X(r_UseBumpmap, "0", 0x10)               \
  X(r_UseMultitexture, "1", 0x10)          \
  X(r_BorderTexture, "Detail/darkgrn", 0)  \
  X(r_ShowLines, "0", 0)                   \
  X(r_ShowNormals, "0", 0)                 \
  X(r_NormalsLength, "10", 0)              \
  X(r_Shininess, "15", 0)                  \
  X(r_MonoLightmap, "0", 0x10)             \
  X(r_SmoothDlights, "0", 0)               \
  X(r_DynamicLights, "1", 0)               \
  X(r_RB_AlwaysColors, "1", 0x10)          \
  X(r_SkyFlat, "0", 0)                     \
  X(r_SkyQuality, "1", 0x10)               \
  X(r_SkyColor, "Black", 0)                \
  X(r_SkyAlways, "1", 0)                   \
  X(r_CurveSubdivisions, "4", 0x10)        \
  X(r_CurveLodBias, "150", 0)              \
  X(r_MotModelRenderType, "1", 0x10)       \
  X(r_MotModelNoDeform, "0", 0)            \
  X(r_MotModelLodBias, "250", 0x10)        \
  X(r_NoMotModel, "0", 0)                  \
  X(r_MeshModelLodBias, "250", 0x10)       \
  X(r_NoMeshModel, "0", 0)                 \
  X(r_Custom_Offs_Viewmodel, "0", 0)       \
  X(r_NoHWgamma, "0", 0x20)                \
  X(r_WaveScale, "1", 0x10)                \
  X(r_TwoPartFog, "0", 0x10)               \
  X(r_LightMap, "0", 0)                    \
  X(r_DetailTextures, "0", 0)              \
  X(r_DetailDistance, "200", 0)            \
  X(r_DetailNums, "2", 0)                  \
  X(r_DetailScale, "8", 0)                 \
  X(r_DetailDefault, "Detail/dirty", 0x10) \
  X(r_LockPVS, "0", 0)                     \
  X(r_ZNear, "4", 0)                       \
  X(r_ZFar, "32768", 0)                    \
  X(r_NoPortals, "0", 0)                   \
  X(r_NoFog, "0", 0x10)                    \
  X(r_NoLightCalc, "0", 0)                 \
  X(r_PortalsRecursive, "0", 0)            \
  X(r_PortalsClip, "0", 0)                 \
  X(r_Coronas, "1", 0)                     \
  X(r_CoronaFade, "8", 0)                  \
  X(r_Trees, "1", 0)                       \
  X(r_SunFlares, "1", 0)                   \
  X(r_MeasureOverdraw, "0", 0)             \
  X(r_QuantizeDither, "0", 0x10)           \
  X(r_texture_filter_anisotropic, "0", 0)  \
  X(r_CompressTextures, "0", 0)

// A record with its name, default and flags; the host fills the rest.
constexpr SConsoleVar MakeConsoleVar(const char* name, const char* defaultText, int flags)
{
  SConsoleVar var{};
  var.mszName = name;
  var.mszDefault = defaultText;
  var.mnFlags = flags;
  return var;
}

// Helpers for a list given as X(name, default, flags) entries.
#define TAVRO_DECLARE_VAR(name, text, flags) extern SConsoleVar CV_##name;
#define TAVRO_DEFINE_VAR(name, text, flags) SConsoleVar CV_##name = MakeConsoleVar(#name, text, flags);
#define TAVRO_VAR_ADDRESS(name, text, flags) &CV_##name,

TAVRO_COMMON_VARS(TAVRO_DECLARE_VAR)

// An ordered list of records.
using TVarList = std::span<SConsoleVar* const>;

TVarList CommonVarList();

// Hands every record of the list to the host, in order.
void RegisterVarList(TVarList list);
void UnregisterVarList(TVarList list);

// The common list is registered once per process, whichever renderer comes
// first; unregistering passes every record and lets the next renderer
// register them again.
void RegisterCommonVars();
void UnregisterCommonVars();
bool CommonVarsRegistered();

// The text of a record. A host that left the string unset reads as the
// default text rather than a null pointer.
const char* VarString(const SConsoleVar& var);

// The host's variables, found by name ignoring case (the vid_ and scr_
// variables, and the renderer's own when it writes them back). A variable the
// host does not have reads as 0 or "".
SConsoleVar* HostVar(const char* name);
int HostVarInt(const char* name);
float HostVarFloat(const char* name);
const char* HostVarString(const char* name);
void HostVarSet(const char* name, const char* value);
void HostVarSetInt(const char* name, int value);
