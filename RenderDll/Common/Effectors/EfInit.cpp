// Starting the effector system: the table, the script files, and the
// system effectors every renderer has.
#include <cstdio>
#include <cstring>
#include <new>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "Shared/Util/Text.h"

namespace
{
// Tried in this order on each run of mfInitSystem; "Procedures" stays in the list to fix its
// place, though its own function compiles it.
const char* const kSystemEffectors[] = {"SunFlares", "Orients", "LightStyles", "Procedures", "Materials",
                                        "LightMaterials"};
// An upper bound for the loop over numbered bodies, so the last name that can be tried is
// "Procedures1023".
constexpr int kMaxProcedureFiles = 1024;

bool gbLog;

void Log(const char* fmt, const char* text = "")
{
  if (gbLog)
    HostLog(eLogStartup, fmt, text);
}

// An ordinary effector drawn with the white texture, writing depth; made
// once and kept (its texture is taken again when defaults are rebuilt).
CEffector* BuiltIn(CEffector* existing, const char* name)
{
  // Given a record from an earlier run, this keeps it and only renews the texture and the
  // preparation; name and flags are set on a new record alone.
  CEffector* ef = existing;
  if (!ef)
  {
    ef = EfAlloc(eEfSystem, -1);
    if (!ef)
      return nullptr;
    TextCopy(ef->mName, name);
    ef->mnLightmap = kEfLightmapNone;
    ef->mFlags |= EF_NOSCRIPT;  // built here, not from a script body
  }
  if (!ef->mLayers.Num())
    EfAddLayer(ef);
  // Tested again because the layer may not have been added.
  if (ef->mLayers.Num())
    ef->mLayers[0].mSlots[0].mpTexture = EfWhiteTexture();
  CEffector::mfPrepare(ef);
  return ef;
}

// A lookup can hand back a record without having compiled a script, so the default effector and
// those built in code count as failures here.
bool Compiled(const CEffector* ef)
{
  return ef && ef != gpDefaultEffector && !(ef->mFlags & EF_NOSCRIPT);
}

void CompileProcedures()
{
  Log("Compile System Effector '%s'...", "Procedures");
  if (!Compiled(CEffector::mfForName("Procedures", kEfLightmapNone, eEfSystem, 0)))
  {
    Log("Fail.\n");
    return;
  }
  // Starts at 1 to count the plain "Procedures" body. If "Procedures1" and "Procedures2" compile
  // and "Procedures3" does not, n stops at 3, the number of bodies compiled. A gap in the
  // numbering ends the search.
  int n = 1;
  for (; n < kMaxProcedureFiles; n++)
  {
    char name[32];
    snprintf(name, sizeof name, "Procedures%d", n);
    if (!Compiled(CEffector::mfForName(name, kEfLightmapNone, eEfSystem, 0)))
      break;
  }
  if (gbLog)
    HostLog(eLogStartup, "Ok (%d Files).\n", n);
}
}  // namespace

void CEffector::mfInit()
{
  TGUARD("CEffector::mfInit")
  if (mbInitialized)
    return;
  mbInitialized = true;
  gpEffectors = static_cast<CEffector**>(HostAlloc(sizeof(CEffector*) * kEffectorSlots, "Effectors"));
  memset(gpEffectors, 0, sizeof(CEffector*) * kEffectorSlots);
  gnEffectors = 0;
  // Nulled so that BuiltIn makes new records and does not take ones from before a release for
  // existing.
  gpDefaultEffector = gpDefaultModelEffector = gpStencilShadowEffector = nullptr;
  mnMaxEffectors = MAX_EFFECTORS;
  mnFirstCopy = kEfFirstCopySlot;
  void* block = HostAlloc(sizeof(CEffector), "new CEffector");
  memset(block, 0, sizeof(CEffector));
  mpTemplate = new (block) CEffector;
  // Needs the order above: EfAlloc copies the template, and the system effectors are looked up by
  // names whose bodies come from the scripts.
  mfLoadAll();
  mfInitSystem();
  TUNGUARD
}

// May run again: the built-in records are reused, and the start-up lines appear the first time
// only. The default effector comes first because Compiled compares against it.
void CEffector::mfInitSystem()
{
  TGUARD("CEffector::mfInitSystem")
  if (!gpEffectors)
    return;
  gbLog = !mbSystemLogged;
  mbSystemLogged = true;
  Log("Construct Effector '<Default>'...");
  gpDefaultEffector = BuiltIn(gpDefaultEffector, "<default>");
  Log("Ok.\n");
  Log("Construct Effector '<Stencil Shadow>'...");
  gpStencilShadowEffector = BuiltIn(gpStencilShadowEffector, "<Stencil Shadow>");
  if (gpStencilShadowEffector)
  {
    // Set after BuiltIn has prepared the record, and again on every run.
    gpStencilShadowEffector->mnSort = eS_StencilShadow;
    gpStencilShadowEffector->mFlags |= EF_LIGHTDIFFUSE;
  }
  Log("Ok.\n");
  for (const char* name : kSystemEffectors)
  {
    if (strcmp(name, "Procedures") == 0)
    {
      CompileProcedures();
      continue;
    }
    Log("Compile System Effector '%s'...", name);
    Log(Compiled(mfForName(name, kEfLightmapNone, eEfSystem, 0)) ? "Ok.\n" : "Fail.\n");
  }
  Log("Compile Default Model Effector (\"Models/<Default>\")...");
  // Whatever the lookup gives is kept as the model default; Compiled decides only which word is
  // logged.
  gpDefaultModelEffector = mfForName("Models/<Default>", kEfLightmapNone, eEfMotion, 0);
  Log(Compiled(gpDefaultModelEffector) ? "Ok.\n" : "Fail.\n");
  Log("\n");
  TUNGUARD
}

// Procedures and effectors are cleared while the table still stands; the template and scripts
// follow. Clearing the flag at the end lets mfInit build everything again.
void EfRelease()
{
  if (!CEffector::mbInitialized)
    return;
  CTexProcedure::mfClearAll();
  CEffector::mfClearAll();
  if (gpEffectors)
    HostFree(gpEffectors);
  gpEffectors = nullptr;
  gnEffectors = 0;
  if (CEffector::mpTemplate)
    CEffector::mfFree(CEffector::mpTemplate);
  CEffector::mpTemplate = nullptr;
  EfFreeScripts();
  CEffector::mSky = SEfSky{};
  CEffector::mLightning = SEfLightning{};
  CEffector::mbInitialized = false;
}

void EfShutdown()
{
  EfRelease();
  CEffector::mbSystemLogged = false;
}
