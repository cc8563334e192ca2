// The top level of an effector body, and compiling an effector from the
// body its name indexes.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Renderer/Render3D.h"

namespace
{
// Turns the text of one effector body into layers, flags and declarations on a CEffector.
// EfCompileByName finds the body, copies it into a terminated buffer and hands it to mfCompile,
// which takes one statement at a time and routes it to the layer, parameter or declaration code. A
// declaration that fails its check is logged and dropped alone, so the statements after it still
// count. Flags gather along the way and are set before mfPrepare runs at the end.
void CompileLayerStatement(CEffector* ef, char* data)
{
  const int index = ef->mLayers.Num();
  if (!data)
  {
    HostLog(eLogWarning, "missing Layer block in Effector '%s'\n", ef->mName);
    return;
  }
  // The layer count taken before compiling marks where this layer starts, so a failed one is cut
  // back to that point and the earlier layers stay.
  if (!CEffector::mfCompileLayer(ef, index, data))
  {
    EfCutLayers(ef, index);
    return;
  }
  // Layer 0 and bump effectors are exempt. For the others the checks below only warn, and the
  // layer is kept.
  if (index == 0 || (ef->mFlags & EF_BUMP))
    return;
  const SEfLayer& layer = ef->mLayers[index];
  if (!EfLayerBlends(layer))
    HostLog(eLogWarning, "Effector '%s' has opaque maps defined after layer 0!!!\n", ef->mName);
  if (layer.mState & eES_DepthWrite)
    HostLog(eLogWarning, "Effector '%s' has depthmask enabled after layer 0!!!\n", ef->mName);
}

// "Class::Name": false (with the reason logged) when a part is missing.
bool CheckProcedureName(const char* name)
{
  if (!EfHasText(name))
  {
    HostLog(eLogWarning, "missing TexProcedure name in Procedures Effector (skipping)!\n");
    return false;
  }
  const char* colon = strchr(name, ':');
  if (colon == name)
  {
    HostLog(eLogWarning, "unknown procedure class (%s) in Procedure Effector (skipping)!\n", name);
    return false;
  }
  // For "Water::Wave" this stops at the first colon and the loop leaves "Wave". "Water" goes
  // straight to the terminator and "Water::" ends there too, so both are rejected below as having
  // no procedure name.
  const char* procedure = colon ? colon : name + strlen(name);
  while (*procedure == ':')
    procedure++;
  if (!*procedure)
  {
    HostLog(eLogWarning, "unknown procedure name for class (%s) in Procedure Effector (skipping)!\n", name);
    return false;
  }
  return true;
}

// Checks what the declaring statements need; false to skip the statement.
bool CheckDeclaration(CEffector* ef, int keyword, char* name, char* data)
{
  switch (keyword)
  {
    // CurFlare carries its name in the data, unlike Orient or LightStyle, which carry theirs in
    // the name.
    case eBK_CurFlare:
      if (EfHasText(data))
        return true;
      HostLog(eLogWarning, "missing CurFlare name in Effector '%s' (skipping)!\n", ef->mName);
      return false;
    case eBK_ClientEffect:
      // The first client effect stays: compiling a second PolyBlend, for instance, would delete it
      // in SetClientEffect.
      if (!ef->mpClientEffect)
        return true;
      HostLog(eLogWarning, "ClientEffect already defined in Effector '%s' (skipping)!\n", ef->mName);
      return false;
    case eBK_Orient:
      if (!EfHasText(name))
      {
        HostLog(eLogWarning, "missing Orients number in Orient Effector (skipping)!\n");
        return false;
      }
      // Set only once the check has passed, so a skipped statement leaves no flag behind.
      ef->mFlags |= EF_ORIENT;
      return true;
    case eBK_LightStyle:
      if (EfHasText(name))
        return true;
      HostLog(eLogWarning, "missing LightStyle number in LightStyles Effector (skipping)!\n");
      return false;
    case eBK_TexProcedure:
      if (!CheckProcedureName(name))
        return false;
      ef->mFlags |= EF_PROC1 | EF_PROC2;
      return true;
    case eBK_DeclareMaterial:
      if (EfHasText(name))
        return true;
      HostLog(eLogWarning, "missing Material name in 'Materials' Effector (skipping)!\n");
      return false;
    case eBK_DeclareLightMaterial:
      if (EfHasText(name))
        return true;
      HostLog(eLogWarning, "missing DeclareLightMaterial name in Effector '%s' (skipping)!\n", ef->mName);
      return false;
    // SunFlares passes here without a check; EfDeclareStatement tests its name.
    default:
      return true;
  }
}

void CompileStatement(CEffector* ef, int keyword, char* name, char* data)
{
  switch (keyword)
  {
    case eBK_Params:
      if (data)
        CEffector::mfCompileParams(ef, data);
      else
        HostLog(eLogWarning, "missing Params block in Effector '%s'\n", ef->mName);
      break;
    case eBK_Layer: CompileLayerStatement(ef, data); break;
    case eBK_TavroMap:
      if (gHost.mbEditMode && data)
        EfCompileMapInfo(ef, data);
      break;
    default:
      if (CheckDeclaration(ef, keyword, name, data))
        EfCompileDeclaration(ef, keyword, name, data);
      break;
  }
}
}  // namespace

void CEffector::mfCompile(CEffector* ef, char* body)
{
  TGUARD("CEffector::mfCompile")
  char* buf = body;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfBodyKeywords, &name, &data)) > 0)
    CompileStatement(ef, keyword, name, data);
  // The sky flag is shared by all effectors, so it is cleared as it is taken; otherwise the next
  // body compiled would be marked as a sky too.
  if (mSky.mbGiven)
  {
    mSky.mbGiven = 0;
    ef->mFlags |= EF_SKY;
  }
  // A body with no layers is still layered when it is a sky or fog only. Any other is prepared
  // without EF_LAYERED.
  if (!ef->mLayers.Num() && !(ef->mFlags & (EF_SKY | EF_FOGONLY)))
  {
    mfPrepare(ef);
    return;
  }
  ef->mFlags |= EF_LAYERED;
  if (ef->mLayers.Num() && (ef->mFlags & EF_FOGONLY))
    HostLog(eLogWarning, "Effector '%s' is marked as fogonly in addition to having regular layers %d\n", ef->mName,
            ef->mLayers.Num());
  mfPrepare(ef);
  TUNGUARD
}

namespace
{
constexpr int kLogNotFound = 8;  // a name without a body is common: a low-priority note

bool EndsWithNoCase(const char* text, const char* end)
{
  const size_t n = strlen(text), m = strlen(end);
  return n >= m && EfIs(text + n - m, end);
}

// The body to compile for a name: its "_bump" form first when the
// renderer maps bumps, as long as that name fits a name's size.
const SEfScriptRef* FindBodyFor(const char* name)
{
  if (gRenderer && gRenderer->mfIsBump() && !EndsWithNoCase(name, "_bump"))
  {
    // "wall" is looked up as "wall_bump" first. A result that snprintf had to cut is not looked
    // up, as it could match a different effector.
    char bump[kEffectorNameSize];
    const int n = snprintf(bump, sizeof bump, "%s_bump", name);
    if (n > 0 && n < (int)sizeof bump)
      if (const SEfScriptRef* ref = EfFindBody(bump))
        return ref;
  }
  return EfFindBody(name);
}
}  // namespace

bool EfCompileByName(CEffector* ef, const char* name)
{
  ScrErrorHeader = nullptr;
  const SEfScriptRef* ref = FindBodyFor(name);
  // The range must lie inside its script text before it is copied: offset 100 with length 50 needs
  // a size of at least 150. A bad reference counts as not found.
  if (ref && (ref->mnFile < 0 || ref->mnFile >= CEffector::mnScripts || ref->mnOffset < 0 || ref->mnLength < 0 ||
              ref->mnOffset + ref->mnLength > CEffector::mScripts[ref->mnFile].mnSize))
    ref = nullptr;
  if (!ref)
  {
    HostLog(kLogNotFound, "WARNING: Effector couldn't be found!\n");
    return false;
  }
  char* body = static_cast<char*>(HostAlloc((size_t)ref->mnLength + 1, "malloc"));
  memcpy(body, CEffector::mScripts[ref->mnFile].mpText + ref->mnOffset, (size_t)ref->mnLength);
  body[ref->mnLength] = 0;
  // The fixed text takes 26 characters and the terminator one, so 40 beyond the name size is
  // enough.
  char header[kEffectorNameSize + 40];
  snprintf(header, sizeof header, "Effector '%s' script error!\n", name);
  const char* saved = ScrErrorHeader;
  ScrErrorHeader = header;
  try
  {
    CEffector::mfCompile(ef, body);
  }
  catch (...)
  {
    // The header is a local array, so the shared pointer must leave it before this function ends,
    // also when compiling throws.
    ScrErrorHeader = saved;
    HostFree(body);
    throw;
  }
  ScrErrorHeader = saved;
  HostFree(body);
  return true;
}
