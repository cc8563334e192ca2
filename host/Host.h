// One host: owns the services of the package table, fills the table, loads
// a renderer plug-in by file name and calls its export. The table's free
// functions reach the host through CHost::gpCurrent, so one host is current
// at a time (the most recently constructed one still alive).
#pragma once

#include <string>

#include "Shared/Interface/PackageInterface.h"
#include "host/HostConsole.h"
#include "host/HostFiles.h"
#include "host/HostLog.h"
#include "host/HostMemory.h"
#include "host/HostWorld.h"

class CRender3D;

class CHost
{
public:
  CHost();
  ~CHost();
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  static CHost* gpCurrent;

  CHostLogImpl mLog;
  CHostMemoryImpl mMemory{mLog};
  CHostFilesImpl mFiles{mLog};
  CHostConsole mConsole{mLog};
  CHostWorld mWorld;

  // Directories handed to the plug-in (all default to ".").
  std::string mModelsPath = ".", mTexturesPath = ".", mSystemPath = ".", mMapsPath = ".",
              mEffectorsPath = ".";
  char mszDeviceName[kDeviceNameSize] = {};
  int mnTextX = 0, mnTextY = 0;
  void* mpHitSurface = nullptr;
  int mnLastKey = 0;
  void* mhWnd = nullptr;
  void* mhInstance = nullptr;
  void* mpfnWndProc = nullptr;
  int mbNoDisplay = 0;
  int mbEditMode = 0;
  double mdSecondsPerCycle = 0;  // calibrated at construction

  // A table with every "in" entry filled; out entries null.
  SPackageInterface mfMakeTable();

  // Loads the plug-in file, fills mTable and calls the export with it;
  // returns the renderer, or null with a logged reason.
  CRender3D* mfLoadPlugin(const std::string& path);
  // The two halves, for callers that prepare the table themselves.
  bool mfOpenLibrary(const std::string& path);
  CRender3D* mfConstruct(SPackageInterface& table);
  // Destroys the renderer (slot 11 with the delete flag) and unloads.
  void mfUnloadPlugin();
  SPackageInterface mTable{};
  void* mpLibrary = nullptr;
  CRender3D* mpRenderer = nullptr;

  // The plug-in file for a renderer name ("Lumex") next to this program.
  static std::string mfPluginPath(const std::string& name);
};
