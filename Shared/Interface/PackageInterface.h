// The table of host services and renderer results exchanged once at load,
// and the host objects reached through it. Host and plug-ins both include
// this header: field order and kinds are a binary contract. On 32-bit
// targets every byte offset is checked; 64-bit targets widen the pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

struct SConsoleVar;
struct STraceResult;

// Capacity of the host's device-name buffer (plug-in name, a point and the
// driver library name). The plug-in never writes more than this, NUL included.
inline constexpr int kDeviceNameSize = 256;

// Capacity of every path buffer the plug-in hands to CHostFiles::mfMakePath.
// The plug-in asks only for paths that fit (directory, one separator, name
// and the NUL), so a host that joins the two as they come never writes past
// it; our host writes at most this many bytes, NUL included.
inline constexpr int kHostPathSize = 1024;

// Host allocator. Slot 4 is never called by the renderer but keeps its place.
class CHostMemory
{
public:
  virtual void* mfAlloc(size_t size, const char* tag) = 0;
  virtual void* mfRealloc(void* block, size_t size, const char* tag) = 0;
  virtual void mfFree(void* block) = 0;
  virtual void mfReserved3() = 0;
  virtual int mfCheckpoint() = 0;

protected:
  ~CHostMemory() = default;  // never deleted through this interface
};

// Host log, fatal error and unwind history. Every operation is variadic;
// the first thirteen are the host's own and are never called by the renderer.
class CHostLog
{
public:
  virtual void mfReserved0(const char* fmt, ...) = 0;
  virtual void mfReserved1(const char* fmt, ...) = 0;
  virtual void mfReserved2(const char* fmt, ...) = 0;
  virtual void mfReserved3(const char* fmt, ...) = 0;
  virtual void mfReserved4(const char* fmt, ...) = 0;
  virtual void mfReserved5(const char* fmt, ...) = 0;
  virtual void mfReserved6(const char* fmt, ...) = 0;
  virtual void mfReserved7(const char* fmt, ...) = 0;
  virtual void mfReserved8(const char* fmt, ...) = 0;
  virtual void mfReserved9(const char* fmt, ...) = 0;
  virtual void mfReserved10(const char* fmt, ...) = 0;
  virtual void mfReserved11(const char* fmt, ...) = 0;
  virtual void mfReserved12(const char* fmt, ...) = 0;
  virtual void mfPrintf(const char* fmt, ...) = 0;
  virtual void mfLog(int level, const char* fmt, ...) = 0;
  // Never returns to the renderer: the host raises its own exception.
  [[noreturn]] virtual void mfFatal(const char* fmt, ...) = 0;
  virtual void mfUnwind(const char* fmt, ...) = 0;

protected:
  ~CHostLog() = default;
};

// Host file-path service. The renderer calls only slot 6.
class CHostFiles
{
public:
  virtual void mfReserved0() = 0;
  virtual void mfReserved1() = 0;
  virtual void mfReserved2() = 0;
  virtual void mfReserved3() = 0;
  virtual void mfReserved4() = 0;
  // Writes the full path of `name` inside `dir` into `out` (an empty name
  // gives the directory itself). `out` always holds kHostPathSize bytes.
  virtual void mfMakePath(const char* name, const char* dir, char* out) = 0;

protected:
  ~CHostFiles() = default;
};

// What both trace functions fill: fifteen 32-bit words on the original
// target. The renderer reads the fraction, the plane normal and the surface.
struct STraceResult
{
  int32_t mnWord0;
  int32_t mnWord1;
  float mfFraction;       // word 2: part of the move completed, 0 to 1
  int32_t mnWord3;
  int32_t mnWord4;
  int32_t mnWord5;
  float mNormal[3];       // words 6-8: normal of the plane hit
  int32_t mnWord9;
  int32_t mnWord10;
  void* mpSurface;        // word 11: surface hit; flags word at its byte 36
  int32_t mnWord12;
  int32_t mnWord13;
  int32_t mnWord14;
};

// Flag bit of a surface's flags word (byte 36 of the surface) for sky.
inline constexpr int kSurfaceFlagSky = 4;
inline constexpr int kSurfaceFlagsOffset = 36;

using TfnLEShort = int16_t (*)(int16_t);
using TfnLELong = int32_t (*)(int32_t);
using TfnLEFloat = float (*)(float);
using TfnFindMaterial = void* (*)(const char* name, int create);
using TfnSetLightStyle = void (*)(int style, const char* pattern);
using TfnObjectNotify = void (*)(int previous, int value);
using TfnFindSound = int (*)(const char* name, int flag);
using TfnRegisterVar = void (*)(SConsoleVar* var);
using TfnUnregisterVar = void (*)(SConsoleVar* var);
using TfnFindVar = SConsoleVar* (*)(const char* name);
using TfnSetVar = void (*)(const char* name, const char* value);
using TfnTrace = STraceResult* (*)(STraceResult* result, const float* start, const float* mins,
                                   const float* maxs, const float* end, void* ignore, int contentMask);
using TfnBoxTrace = STraceResult* (*)(STraceResult* result, const float* start, const float* end,
                                      const float* mins, const float* maxs, int hull, int contentMask);
using TfnBoxHull = int (*)(const float* mins, const float* maxs);
using TfnModelNumber = int (*)(const char* name);

class CModel;
class CEffector;
struct STexture;

// Size of the host-visible texture table.
inline constexpr int kMaxTextures = 4096;

// The host fills every "in" entry before calling the export; the plug-in
// writes the six "out" entries. Unused words keep their places as pointers.
struct SPackageInterface
{
  CHostMemory* mpMemory;              // in
  void* mpUnused4;                    //    not used by the renderer
  CHostLog* mpLog;                    // in
  CHostFiles* mpFiles;                // in
  const char* mszModelsPath;          // in
  const char* mszTexturesPath;        // in
  const char* mszSystemPath;          // in
  const char* mszMapsPath;            // in
  const char* mszEffectorsPath;       // in
  char* mszDeviceName;                // in/out, kDeviceNameSize bytes
  void* mpUnused40;                   //    not used by the renderer
  TfnLEShort mfnLEShort;              // in
  void* mpUnused48;                   //    not used by the renderer
  TfnLELong mfnLELong;                // in
  void* mpUnused56;                   //    not used by the renderer
  TfnLEFloat mfnLEFloat;              // in
  int* mpTextX;                       // in
  int* mpTextY;                       // in
  void** mppHitSurface;               // in; the renderer only ever sets it to null
  void* mpUnused76;                   //    not read
  double mdSecondsPerCycle;           // in
  int mbNoDisplay;                    // in
  void*** mppMaterials;               // in
  int* mpnMaterials;                  // in
  TfnFindMaterial mfnFindMaterial;    // in
  TfnSetLightStyle mfnSetLightStyle;  // in
  TfnObjectNotify mfnObjectNotify;    // in
  TfnFindSound mfnFindSound;          // in
  TfnRegisterVar mfnRegisterVar;      // in
  TfnUnregisterVar mfnUnregisterVar;  // in
  TfnFindVar mfnFindVar;              // in
  TfnSetVar mfnSetVar;                // in
  TfnTrace mfnTrace;                  // in
  TfnBoxTrace mfnBoxTrace;            // in
  TfnBoxHull mfnBoxHull;              // in
  int* mpLastKey;                     // in
  void** mphWnd;                      // in
  void** mphInstance;                 // in
  void** mpfnWndProc;                 // in
  int mbEditMode;                     // in
  TfnModelNumber mfnModelNumber;      // out
  CModel*** mppModels;                // out: address of the model array pointer
  int* mpnModels;                     // out
  STexture** mpTextures;              // out: kMaxTextures entries
  void* mpUnused180;                  //    not used by the renderer
  CEffector*** mppEffectors;          // out: address of the effector array pointer
  int* mpnEffectors;                  // out
};

TAVRO_CONTRACT_SIZE(STraceResult, 60);
TAVRO_CONTRACT_OFFSET(STraceResult, mfFraction, 8);
TAVRO_CONTRACT_OFFSET(STraceResult, mNormal, 24);
TAVRO_CONTRACT_OFFSET(STraceResult, mpSurface, 44);

TAVRO_CONTRACT_SIZE(SPackageInterface, 192);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpMemory, 0);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused4, 4);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpLog, 8);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpFiles, 12);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszModelsPath, 16);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszTexturesPath, 20);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszSystemPath, 24);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszMapsPath, 28);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszEffectorsPath, 32);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mszDeviceName, 36);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused40, 40);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnLEShort, 44);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused48, 48);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnLELong, 52);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused56, 56);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnLEFloat, 60);
// The record the host's hit surface points to: the renderer's status report
// reads the effector the host's own trace last hit; the words before the
// name belong to the host.
struct SHitSurface
{
  void* mpHost[10];
  const char* mszName;  // 11th word
  void* mpEffector;     // 12th word: the surface's effector, or null
};

TAVRO_CONTRACT_OFFSET(SHitSurface, mszName, 40);
TAVRO_CONTRACT_OFFSET(SHitSurface, mpEffector, 44);

TAVRO_CONTRACT_OFFSET(SPackageInterface, mpTextX, 64);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpTextY, 68);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mppHitSurface, 72);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused76, 76);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mdSecondsPerCycle, 80);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mbNoDisplay, 88);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mppMaterials, 92);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpnMaterials, 96);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnFindMaterial, 100);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnSetLightStyle, 104);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnObjectNotify, 108);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnFindSound, 112);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnRegisterVar, 116);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnUnregisterVar, 120);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnFindVar, 124);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnSetVar, 128);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnTrace, 132);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnBoxTrace, 136);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnBoxHull, 140);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpLastKey, 144);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mphWnd, 148);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mphInstance, 152);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpfnWndProc, 156);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mbEditMode, 160);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mfnModelNumber, 164);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mppModels, 168);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpnModels, 172);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpTextures, 176);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpUnused180, 180);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mppEffectors, 184);
TAVRO_CONTRACT_OFFSET(SPackageInterface, mpnEffectors, 188);

// The plug-in's one export.
class CRender3D;
using TfnPackageRenderConstructor = CRender3D* (*)(int32_t a, int32_t b, SPackageInterface* table);
inline constexpr const char* kPackageExportName = "PackageRenderConstructor";
