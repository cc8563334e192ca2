/*
 * Ties a renderer plug-in to the host's services. Loading opens the library, checks for its
 * export, builds a table of pointers into this host and passes it to the export; the renderer that
 * comes back is kept until unloading. The table's plain functions take no host argument, so they
 * go through CHost::gpCurrent, which the constructor sets and the destructor clears. A table must
 * therefore not be used after the host that made it is gone.
 */
#include "host/Host.h"

#include <cstring>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Platform/Platform.h"

CHost* CHost::gpCurrent = nullptr;

namespace
{
// The table's plain functions reach the current host. The byte-order
// conversions are the identity on the little-endian machines we build for.
int16_t LEShort(int16_t value) { return value; }
int32_t LELong(int32_t value) { return value; }
float LEFloat(float value) { return value; }

// Needs a live host: gpCurrent is null before the first one is built and after the current one is
// destroyed.
CHost& Current() { return *CHost::gpCurrent; }

void* FindMaterial(const char* name, int create) { return Current().mWorld.mfFindMaterial(name, create); }
void SetLightStyle(int style, const char* pattern) { Current().mWorld.mfSetLightStyle(style, pattern); }
void ObjectNotify(int previous, int value) { Current().mWorld.mfObjectNotify(previous, value); }
int FindSound(const char* name, int flag) { return Current().mWorld.mfFindSound(name, flag); }
void RegisterVar(SConsoleVar* var) { Current().mConsole.mfRegister(var); }
void UnregisterVar(SConsoleVar* var) { Current().mConsole.mfUnregister(var); }
SConsoleVar* FindVar(const char* name) { return Current().mConsole.mfFind(name); }
void SetVar(const char* name, const char* value) { Current().mConsole.mfSet(name, value); }

STraceResult* Trace(STraceResult* result, const float* start, const float* mins, const float* maxs,
                    const float* end, void* ignore, int contentMask)
{
  // The world's trace takes only the two end points, so the box, the ignored object and the
  // content mask have no effect on the result.
  return Current().mWorld.mfTrace(result, start, end);
}

STraceResult* BoxTrace(STraceResult* result, const float* start, const float* end, const float* mins,
                       const float* maxs, int hull, int contentMask)
{
  return Current().mWorld.mfTrace(result, start, end);
}

int BoxHull(const float* mins, const float* maxs) { return Current().mWorld.mfBoxHull(mins, maxs); }

// Seconds per time-stamp tick, measured against the millisecond clock over a
// short interval at start.
double CalibrateSecondsPerCycle()
{
  uint32_t startMs = PlatMilliseconds();
  uint64_t startCycles = PlatCycles();
  PlatSleep(20);
  uint32_t elapsedMs = PlatMilliseconds() - startMs;
  uint64_t elapsedCycles = PlatCycles() - startCycles;
  // A zero tick count would divide by zero and zero milliseconds would give a scale of 0, so one
  // nanosecond per tick is used instead. Normally 20 ms over 60,000,000 ticks gives 0.02 /
  // 60,000,000, about 3.3e-10 seconds.
  if (elapsedMs == 0 || elapsedCycles == 0)
    return 1e-9;
  return (elapsedMs / 1000.0) / (double)elapsedCycles;
}
}  // namespace

CHost::CHost()
{
  gpCurrent = this;
  mdSecondsPerCycle = CalibrateSecondsPerCycle();
}

CHost::~CHost()
{
  // Unload first, while the services are still alive and gpCurrent is not yet cleared: the
  // renderer may call back through the table as it is destroyed.
  mfUnloadPlugin();
  // A newer host may have become current; its pointer must stay.
  if (gpCurrent == this)
    gpCurrent = nullptr;
}

// The paths and the addresses point into this host, so a path string must not be assigned while a
// table is in use: its text may move. The clock scale, mbNoDisplay and mbEditMode are copied, so
// later changes to them do not reach a table already made.
SPackageInterface CHost::mfMakeTable()
{
  SPackageInterface table;
  memset(&table, 0, sizeof(table));
  table.mpMemory = &mMemory;
  table.mpLog = &mLog;
  table.mpFiles = &mFiles;
  table.mszModelsPath = mModelsPath.c_str();
  table.mszTexturesPath = mTexturesPath.c_str();
  table.mszSystemPath = mSystemPath.c_str();
  table.mszMapsPath = mMapsPath.c_str();
  table.mszEffectorsPath = mEffectorsPath.c_str();
  table.mszDeviceName = mszDeviceName;
  table.mfnLEShort = LEShort;
  table.mfnLELong = LELong;
  table.mfnLEFloat = LEFloat;
  table.mpTextX = &mnTextX;
  table.mpTextY = &mnTextY;
  table.mppHitSurface = &mpHitSurface;
  table.mdSecondsPerCycle = mdSecondsPerCycle;
  table.mbNoDisplay = mbNoDisplay;
  // The address of the list pointer, not its value: adding a material can move the list, and the
  // reader of the table then finds the new one.
  table.mppMaterials = &mWorld.mpMaterialList;
  table.mpnMaterials = &mWorld.mnMaterials;
  table.mfnFindMaterial = FindMaterial;
  table.mfnSetLightStyle = SetLightStyle;
  table.mfnObjectNotify = ObjectNotify;
  table.mfnFindSound = FindSound;
  table.mfnRegisterVar = RegisterVar;
  table.mfnUnregisterVar = UnregisterVar;
  table.mfnFindVar = FindVar;
  table.mfnSetVar = SetVar;
  table.mfnTrace = Trace;
  table.mfnBoxTrace = BoxTrace;
  table.mfnBoxHull = BoxHull;
  table.mpLastKey = &mnLastKey;
  table.mphWnd = &mhWnd;
  table.mphInstance = &mhInstance;
  table.mpfnWndProc = &mpfnWndProc;
  table.mbEditMode = mbEditMode;
  return table;
}

bool CHost::mfOpenLibrary(const std::string& path)
{
  // At most one plug-in is held, so an earlier one goes before its handle is overwritten.
  mfUnloadPlugin();
  mpLibrary = PlatLoadLibrary(path.c_str());
  if (!mpLibrary)
  {
    mLog.mfHostLog(3, "Can't load renderer '%s': %s\n", path.c_str(), PlatLibraryError());
    return false;
  }
  if (!PlatGetProc(mpLibrary, kPackageExportName))
  {
    mLog.mfHostLog(3, "Renderer '%s' has no %s\n", path.c_str(), kPackageExportName);
    mfUnloadPlugin();
    return false;
  }
  return true;
}

CRender3D* CHost::mfConstruct(SPackageInterface& table)
{
  if (!mpLibrary)
    return nullptr;
  auto construct = (TfnPackageRenderConstructor)PlatGetProc(mpLibrary, kPackageExportName);
  // The export gets the table's address, so the caller's table should live as long as the renderer
  // may use it.
  mpRenderer = construct(0, 0, &table);
  if (!mpRenderer)
    mLog.mfHostLog(3, "The renderer gave no renderer object\n");
  return mpRenderer;
}

CRender3D* CHost::mfLoadPlugin(const std::string& path)
{
  if (!mfOpenLibrary(path))
    return nullptr;
  // Kept in a member rather than a local, so the address stays valid after this returns.
  mTable = mfMakeTable();
  return mfConstruct(mTable);
}

void CHost::mfUnloadPlugin()
{
  // The renderer's code lives in the library, so it is destroyed before the library is freed. Both
  // pointers are then cleared, which keeps a second call from destroying it again.
  if (mpRenderer)
    mpRenderer->mfDestroy(1);
  mpRenderer = nullptr;
  PlatFreeLibrary(mpLibrary);
  mpLibrary = nullptr;
}

std::string CHost::mfPluginPath(const std::string& name)
{
  char dir[1024];
  // When the program directory can't be found, the result is just the name and the extension, a
  // relative path.
  std::string base = PlatProgramDir(dir, sizeof(dir)) ? std::string(dir) + "/" : std::string();
  return base + name + PlatLibraryExtension();
}
