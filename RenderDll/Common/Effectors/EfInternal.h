// What the effector compiler's files share and nobody else needs.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"

struct STexture;

// Texture-manager flags the compiler reads back from a texture record.
inline constexpr uint32_t kEfTexNotFound = 0x4000;  // the "not found" copy of a detail texture
inline constexpr uint32_t kEfTexFailed = 0x20000;   // a layer texture that failed to load

// Load flags the compiler asks for.
inline constexpr int kEfLoadNoMips = 3;
inline constexpr int kEfLoadDefault = 0x4000;
inline constexpr int kEfLoadAutoProc = 0x10000;
inline constexpr int kEfLoadBlended = 0x40000;
inline constexpr int kEfLoadSky = 0x8000B;
inline constexpr int kEfLoadDetail = 0x200000;
inline constexpr int kEfModeSky = 101;
inline constexpr int kEfModeBump = 0xA0;
inline constexpr int kEfModeEnv = 0xB0;

// The lightmaps of the loaded level; the level loader sets them (no level:
// none).
extern STexture** gpEfLevelLightmaps;
extern int gnEfLevelLightmaps;

// Textures through the renderer's texture manager.
STexture* EfLoadTexture(const char* name, int flags, int mode);
STexture* EfWhiteTexture();
STexture* EfNotFoundTexture();
// The level's lightmap `number` (or the white one for -2); null for none.
STexture* EfLightmapTexture(const CEffector* ef, int number);
// The white texture after the "no lightmap" warning, which world effectors
// get outside no-display mode.
STexture* EfMissingLightmap(const CEffector* ef);

// Colours read from scripts, red and blue exchanged when the back-end wants.
void EfGetColor(const char* text, float* color);

// The argument of a statement: its quoted name when it has one, else its
// value or block; null when it has none (an empty text is none too).
char* EfArg(char* name, char* data);
bool EfHasText(const char* text);

// Case-blind comparisons of a script word.
bool EfIs(const char* text, const char* word);
bool EfStartsWith(const char* text, const char* prefix);

// Wave blocks (FogGen, Normal Wave, BumpEval Wave, DeformGen, layers);
// false when the wave has no form the evaluator can draw.
bool EfCompileWave(CEffector* ef, SEfWave* wave, char* text);
bool EfIsWaveForm(int form);
void EfCompileDeform(CEffector* ef, char* type, char* text);
void EfCompileSkyBox(CEffector* ef, const char* name);
void EfCompileLightning(CEffector* ef, char* text);
void EfCompileMapInfo(CEffector* ef, char* text);

// A new layer, zeroed, with both states at "write depth".
SEfLayer* EfAddLayer(CEffector* ef);
// Removes layers from `first` on, freeing what they own.
void EfCutLayers(CEffector* ef, int first);
void EfRemoveLayer(CEffector* ef, int index);

// The finished layer's texture; true when it is usable.
bool EfLoadLayerTexture(CEffector* ef, int index, int loadFlags, const char* map, int texType);

// Statements of the effector body that belong to light materials,
// declarations and client effects.
void EfCompileDeclaration(CEffector* ef, int keyword, char* name, char* data);
SLightMaterial* EfFindLightMaterial(const char* name);
// The render-element kind of a client effect (0 for none).
int EfClientEffectKind(const CREBase* effect);

// Script bodies: the index, the body of a name (null when none), and the
// names of the script files.
void EfIndexCreate();
void EfIndexFree();
const SEfScriptRef* EfFindBody(const char* name);
int EfHashName(const char* name);

// Frees the script files and their index.
void EfFreeScripts();
// Frees everything the effector system holds (table, template, scripts)
// so that the next mfInit starts afresh (the renderer's end). The system
// effectors' start-up lines stay a first-time-in-the-process matter.
void EfRelease();
// The same, and the next start-up logs its lines again (tests, tools).
void EfShutdown();

// A new record in slot `slot` (-1: the next unused one; copies take a copy
// slot), a copy of the template; null when the table is full.
CEffector* EfAlloc(int efClass, int slot);

// Compiles the body of `name` into `ef`; false when there is no body.
bool EfCompileByName(CEffector* ef, const char* name);
