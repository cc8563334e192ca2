// The compiled effector and the effector system's shared state. The class
// owns the system: the script files and their index, the effector table,
// the template and the sky and lightning settings.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EfLayer.h"
#include "RenderDll/Common/Effectors/EfSettings.h"
#include "RenderDll/Common/Effectors/EfWave.h"
#include "Shared/TArray.h"

struct STexture;
struct SEfLayer;
struct SRenderObject;
struct SLightMaterial;
class CREBase;

inline constexpr int kEffectorNameSize = 64;

enum EEfClass
{
  eEfSystem = 0,
  eEfWorld = 1,
  eEfWorldEffect = 2,
  eEfSkin = 3,
  eEfMotion = 4,
  eEfPicture = 5,
  eEfCopy = 6,
  eEfLeaves = 7,
  eEfBark = 8,
};

// Behaviour flags (mFlags).
enum EEfFlags : uint32_t
{
  EF_BUMP = 0x1,
  EF_AUTOPROC = 0x2,
  EF_AUTOPIC = 0x4,
  EF_DETAIL = 0x8,
  EF_CULLSET = 0x10,
  EF_NOBREAKABLE = 0x20,
  EF_ORIENT = 0x80,
  EF_MATERIALS = 0x100,
  EF_LIGHTMAPSLOT = 0x200,
  EF_USESLIGHTMAP = 0x400,
  EF_LIGHTSTYLE = 0x800,
  EF_PROC1 = 0x1000,
  EF_SUNFLARES = 0x2000,
  EF_DYNAMIC = 0x4000,
  EF_NODEFORMEDGES = 0x8000,
  EF_NOSCRIPT = 0x10000,
  EF_SKY = 0x40000,
  EF_NODETAIL = 0x80000,
  EF_LIGHTNING = 0x100000,
  EF_FOGONLY = 0x200000,
  EF_POLYOFFSET = 0x800000,
  EF_NOMIPMAPS = 0x1000000,
  EF_LAYERED = 0x2000000,
  EF_MERGED = 0x4000000,
  EF_LIGHTDIFFUSE = 0x8000000,
  EF_PROC2 = 0x20000000,
  EF_DYNLIGHT = 0x40000000,
  EF_NOSPOTS = 0x80000000,
};

// mFlags2.
inline constexpr uint32_t EF2_SIMPLELAYER = 0x1;

// Create flags a caller gives mfForName.
inline constexpr int EFC_TRANSLUCENT = 0x10;
inline constexpr int EFC_FOGVOLUME = 0x400;
inline constexpr int EFC_CULLBACK = 0x10000;
inline constexpr int EFC_NOCULL = 0x20000;

enum EEfSort
{
  eS_None = 0,
  eS_Portal = 1,
  eS_Sky = 2,
  eS_Opaque = 3,
  eS_Decal = 4,
  eS_SeeThrough = 5,
  eS_Banner = 6,
  eS_UnderWater = 7,
  eS_Water = 8,
  eS_Additive = 9,
  eS_FogOnly = 12,
  eS_StencilShadow = 14,
  eS_Nearest = 15,
};

enum EEfCull
{
  eCULL_Front = 0,
  eCULL_Back = 1,
  eCULL_None = 2,
};

enum EEfNormal
{
  eNRM_Geometry = 0,
  eNRM_Front = 1,
  eNRM_Back = 2,
  eNRM_Custom = 3,
  eNRM_Wave = 4,
  eNRM_Edge = 5,
  eNRM_InvEdge = 6,
};

enum EEfBumpEval
{
  eBE_None = 0,
  eBE_Tavro = 1,
  eBE_Eye = 2,
  eBE_Wave = 3,
};

// Lightmap numbers with a meaning of their own.
inline constexpr int kEfLightmapNone = -1;
inline constexpr int kEfLightmapWhite = -2;
inline constexpr int kEfLightmapAny = -3;

// Effector table layout: ordinary slots, then copies.
inline constexpr int MAX_EFFECTORS = 1535;
inline constexpr int kEfFirstCopySlot = 1536;
inline constexpr int MAX_COPY_EFFECTORS = 2048 - kEfFirstCopySlot;

using TfnDrawLayer = void (*)(SEfLayer* layer);

class CEffector
{
public:
  // Whether the effector still plays for an object at a time; 1 when it
  // has no finite sequence.
  virtual int mfIsPlaying(SRenderObject* object, float time);

  char mName[kEffectorNameSize];
  int mnSlot;
  int meClass;  // EEfClass
  STexture* mpLightmap;
  int mnLightmap;
  int mnPassFlags;
  int mnPassType;
  int mnCreateFlags;
  uint32_t mFlags;  // EEfFlags
  uint32_t mFlags2;
  int mnSort;  // EEfSort
  int meCull;  // EEfCull
  TfnDrawLayer mpfnDraw;
  TArray<SEfLayer> mLayers;
  int mnTessSize;
  TArray<SEfDeform> mDeforms;
  STexture* mpDetail;
  int meNormal;  // EEfNormal
  float mNormal[3];
  SEfWave mNormalWave;
  int meBumpEval;  // EEfBumpEval
  SEfWave mBumpWave;
  float mfBumpScale;
  float mfBumpOffset;
  float mFogColor[4];
  int mnFogAxis;
  float mfFogDensity;
  SEfWave mFogGen;
  CREBase* mpClientEffect;
  int meSndEnvironment;
  void* mpMaterial;  // host material record
  SLightMaterial* mpLightMaterial;
  SEfMapInfo* mpMapInfo;

  // The effector system (one per process, on the renderer's thread).
  static void mfInit();
  static void mfInitSystem();
  static void mfLoadAll();
  static void mfClearAll();
  static CEffector* mfForName(const char* name, int lightmap, int efClass, int createFlags);
  static CEffector* mfCopyEffector(CEffector* ef);
  static void mfDeleteEffector(CEffector* ef);
  static char** mfListInScript(char* text);
  static void mfPrepare(CEffector* ef);

  // Compilation (the body and its blocks).
  static void mfCompile(CEffector* ef, char* body);
  static void mfCompileParams(CEffector* ef, char* text);
  static int mfCompileLayer(CEffector* ef, int index, char* text);
  static void mfCompileBlend(const char* text, CEffector* ef, uint32_t* src, uint32_t* dst);
  static void mfCompileTexModulate(CEffector* ef, SEfTexSlot* slot, char* text);
  static int mfCompileSequence(CEffector* ef, SEfTexSlot* slot, int layer, char* text);
  static int mfReadTexSequence(CEffector* ef, SEfTexSlot* slot, const char* pattern, int mode);
  static int mfReadAllImgFiles(CEffector* ef, SEfTexSlot* slot, const char* pattern);
  static void mfScanScript(char* text, int file);

  // Releases what the record owns (layers, deforms, map record, client
  // effect) and frees it.
  static void mfFree(CEffector* ef);
  // Frees one layer's owned parts (sequence names).
  static void mfFreeLayer(SEfLayer& layer);
  // Every animated slot of every layer shows the frame `time` has reached;
  // a slot with neither a texture nor frames ends its layer's slots.
  void mfAdvanceFrames(float time);
  // A copy of everything, layers and deforms deeply; slot and class kept.
  void mfCopyFrom(const CEffector& src);

  // Shared state.
  static SEfScriptFile mScripts[kMaxEffectorFiles];
  static int mnScripts;
  static SEfSky mSky;
  static SEfLightning mLightning;
  static CEffector* mpTemplate;
  static int mnMaxEffectors;  // ordinary slots usable (1535)
  static int mnFirstCopy;     // first copy slot (1536)
  static bool mbInitialized;
  static bool mbSystemLogged;
  static char* mpScriptNames[kMaxEffectorFiles + 1];  // for the host's tools, null-terminated
};

// The effector used where a slot is empty or a number out of range; null
// until the effector system has made it.
extern CEffector* gpDefaultEffector;
extern CEffector* gpDefaultModelEffector;
extern CEffector* gpStencilShadowEffector;

// The effector has a script body of its own.
bool EffectorHasScript(const CEffector* ef);

// The size of the first layer's texture; false when there is none.
bool EffectorImageSize(const CEffector* ef, int* width, int* height);
