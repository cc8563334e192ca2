// Every control of the three pages: its key, default, range and mapping.
#include "setup/Core/SetupPage.h"
#include "setup/SetupIds.h"

#include <cstdio>

namespace
{
using enum EFieldKind;
using TNames = std::span<const char* const>;

// The position in each of these lists is the entry index a page holds, so reordering one changes
// what its combo or radio index means. For a ComboIndex field the index itself is stored in the
// file, and existing files would then read differently.
const char* const kDepths[] = {"16", "24", "32"};
const char* const kFrequencies[] = {"11025", "22050", "44100"};
const char* const kBits[] = {"8", "16"};
const char* const kAudioDevices[] = {"Auto", "DirectSound", "A3D"};
const char* const kQualities[] = {"Low", "High"};
const char* const kFilters[] = {"Bilinear", "Trilinear"};
// Runs parallel to kFilters: the user sees "Trilinear" at index 1, and the file gets
// GL_LINEAR_MIPMAP_LINEAR from index 1 here. Both lists must keep the same length and order.
const char* const kGLFilterModes[] = {"GL_LINEAR_MIPMAP_NEAREST", "GL_LINEAR_MIPMAP_LINEAR"};
const char* const kDevices[] = {"Best", "HAL", "TnLHAL", "RGB", "MMX", "REF"};

// Gives 0 when the text does not start with a number; text after the digits is ignored, so "22050
// Hz" gives 22050.
int StoredInt(const std::string& stored)
{
  int value = 0;
  sscanf(stored.c_str(), "%d", &value);
  return value;
}

// The results are positions in kAudioDevices. Unknown text selects 0 just as "Auto" does, and
// since 0 is a valid entry, saving the page then writes "Auto" in place of the unknown text.
int SelectAudioDevice(const std::string& stored)
{
  if (IniSameName(stored, "DirectSound"))
    return 1;
  return IniSameName(stored, "A3D") ? 2 : 0;
}

// Rounds up to the next offered rate and caps at the last: 11025 gives 0, 16000 gives 1 (22050),
// 48000 gives 2 (44100). Text that is no number counts as 0 and selects 11025.
int SelectFrequency(const std::string& stored)
{
  int value = StoredInt(stored);
  if (value <= 11025)
    return 0;
  return value > 22050 ? 2 : 1;
}

// Splits at 8 rather than matching the text, so "12" or "24" selects the 16-bit entry, and text
// that is no number selects 8.
int SelectBits(const std::string& stored)
{
  return StoredInt(stored) > 8 ? 1 : 0;
}

// Text other than the trilinear mode's name, in whatever case, selects Bilinear, so a different GL
// mode in the file is replaced by GL_LINEAR_MIPMAP_NEAREST on saving.
int SelectTextureMode(const std::string& stored)
{
  return IniSameName(stored, "GL_LINEAR_MIPMAP_LINEAR") ? 1 : 0;
}

// Builds a row for a check box. The default is given as the key holds it, not as the box shows it:
// for CheckInverted, "0" means checked.
constexpr SField Flag(EFieldKind kind, int id, const char* section, const char* key, const char* def)
{
  return SField{id, section, key, kind, def};
}

// Builds a row for an edit or slider. Left at 0 and 0, min is not below max, which turns the range
// check off.
constexpr SField Number(EFieldKind kind, int id, const char* section, const char* key, const char* def,
                        double min = 0, double max = 0)
{
  return SField{id, section, key, kind, def, min, max};
}

// Builds a row for a combo or radio group. ComboMapped and Radio rows must pass `select`, because
// ReadField calls it without a null test; the other kinds do not use it.
constexpr SField Combo(EFieldKind kind, int id, const char* section, const char* key, const char* def, TNames entries,
                       TNames written = {}, int (*select)(const std::string&) = nullptr)
{
  // Without a separate `written` list the shown entries are also the file's text: kBits shows "16"
  // and writes "16", while kFilters needs kGLFilterModes beside it.
  return SField{id, section, key, kind, def, 0, 0, entries, written.empty() ? entries : written, select};
}

// Gamma is spelled out as a full SField because the helpers take no display format: its edit shows
// "1.000", where the usual "%.6g" would show "1". The color and Z depth combos share one list but
// keep separate keys.
const SField kVideoFields[] = {
  Flag(CheckBool, IDC_FULLSCREEN, "Video", "FullScreen", "0"),
  Number(Int, IDC_WIDTH, "Video", "Width", "640", 320, 2048),
  Number(Int, IDC_HEIGHT, "Video", "Height", "480", 200, 2048),
  Combo(ComboText, IDC_COLORDEPTH, "Video", "ColorDepth", "16", kDepths),
  Combo(ComboText, IDC_ZDEPTH, "Video", "ZDepth", "16", kDepths),
  SField{IDC_GAMMA, "Video", "Gamma", Float, "1.000", 0.5, 3, {}, {}, nullptr, "%.3f"},
};

// A key is unique only together with its section: DopplerFactor, RolloffFactor, MinDistance and
// MaxDistance occur under both DirectSound3D and A3D. The radio row names just its first button;
// the ids for DirectSound and A3D must follow IDC_AUDIO_AUTO directly, in the order of
// kAudioDevices. The volumes give no range because a slider works on fixed positions from 0 to
// 255.
const SField kSoundFields[] = {
  Combo(Radio, IDC_AUDIO_AUTO, "Engine", "AudioDevice", "Auto", kAudioDevices, {}, SelectAudioDevice),
  Number(Slider, IDC_SFXVOLUME, "Sound", "SFXVolume", "1.0"),
  Number(Slider, IDC_CDVOLUME, "Sound", "CDVolume", "1.0"),
  Combo(ComboMapped, IDC_FREQUENCY, "Sound", "Frequency", "22050", kFrequencies, {}, SelectFrequency),
  Combo(ComboMapped, IDC_BITS, "Sound", "Bits", "16", kBits, {}, SelectBits),
  Number(Int, IDC_CHANNELS, "Sound", "Channels", "20", 8, 256),
  Flag(CheckBool, IDC_NOSOUND, "Sound", "NoSound", "0"),
  Number(Float, IDC_DS3D_DOPPLER, "DirectSound3D", "DopplerFactor", "0"),
  Number(Float, IDC_DS3D_ROLLOFF, "DirectSound3D", "RolloffFactor", "0"),
  Number(Float, IDC_DS3D_DISTANCE, "DirectSound3D", "DistanceFactor", "1.0"),
  Number(Float, IDC_DS3D_MIN, "DirectSound3D", "MinDistance", "400.0"),
  Number(Float, IDC_DS3D_MAX, "DirectSound3D", "MaxDistance", "1000.0"),
  Flag(CheckFloat, IDC_USEEAX, "DirectSound3D", "UseEAX", "1"),
  Flag(CheckFloat, IDC_EAXENVIRONMENT, "DirectSound3D", "EAXEnvironment", "1"),
  Number(Float, IDC_A3D_DOPPLER, "A3D", "DopplerFactor", "0"),
  Number(Float, IDC_A3D_ROLLOFF, "A3D", "RolloffFactor", "0"),
  Number(Float, IDC_A3D_DISTANCE, "A3D", "Distance", "100.0"),
  Number(Float, IDC_A3D_MIN, "A3D", "MinDistance", "3.0"),
  Number(Float, IDC_A3D_MAX, "A3D", "MaxDistance", "1000.0"),
  Flag(Check, IDC_A3D_REFLECTIONS, "A3D", "UseReflections", "1"),
  Flag(Check, IDC_A3D_OCCLUSIONS, "A3D", "UseOcclusions", "1"),
  Flag(Check, IDC_A3D_GEOMETRY, "A3D", "Geometry", "1"),
  Number(Float, IDC_A3D_REFDELAY, "A3D", "RefDelay", "2.0"),
  Number(Float, IDC_A3D_REFGAIN, "A3D", "RefGain", "0.4"),
  Number(Int, IDC_A3D_NUMPOLYS, "A3D", "NumPolys", "400"),
  Number(Float, IDC_A3D_BLOAT, "A3D", "Bloat", "2.0"),
  Number(Float, IDC_A3D_OCCFACTOR, "A3D", "OccFactor", "0.25", 0, 1),
  Number(Float, IDC_A3D_OCCEQ, "A3D", "Occ_Eq", "1.0", 0, 1),
  Number(Int, IDC_A3D_POLYSIZE, "A3D", "PolySize", "1000"),
  Number(Int, IDC_A3D_POLYREFLECT, "A3D", "PolyReflectSize", "1000"),
  Number(Float, IDC_A3D_FOGEQ, "A3D", "FogEq", "0.8"),
  Number(Float, IDC_A3D_WATEREQ, "A3D", "WaterEq", "0.2"),
};

// The inverted rows hold keys that switch something off, so NoFog = 0 shows a checked fog box. The
// two filter combos look alike but store differently: picking Trilinear writes
// GL_LINEAR_MIPMAP_LINEAR to OpenGL's TextureMode, and the index 1 to Direct3D's UseTrilinear.
const SField kRenderFields[] = {
  Flag(Check, IDC_CORONAS, "Render", "Coronas", "1"),
  Flag(Check, IDC_DETAILTEXTURES, "Render", "DetailTextures", "1"),
  Flag(CheckInverted, IDC_TEXTUREDSKY, "Render", "SkyFlat", "0"),
  Flag(Check, IDC_SUNFLARES, "Render", "SunFlares", "1"),
  Flag(Check, IDC_MULTITEXTURE, "Render", "UseMultitexture", "1"),
  Flag(Check, IDC_BUMPMAP, "Render", "UseBumpmap", "1"),
  Flag(CheckInverted, IDC_PORTALS, "Render", "NoPortals", "0"),
  Flag(CheckInverted, IDC_FOG, "Render", "NoFog", "0"),
  Flag(Check, IDC_DYNLIGHTS, "Render", "DynamicLights", "1"),
  Flag(Check, IDC_CURVES, "Render", "Curves", "1"),
  Flag(Check, IDC_TEXPROCEDURES, "Render", "TexProcedures", "1"),
  Combo(ComboIndex, IDC_TEXRESOLUTION, "Render", "TexResolution", "1", kQualities),
  Combo(ComboIndex, IDC_SKYQUALITY, "Render", "SkyQuality", "1", kQualities),
  Number(Int, IDC_LODBIAS, "Render", "MotModelLodBias", "250"),
  Number(Int, IDC_CURVELODBIAS, "Render", "CurveLodBias", "300"),
  Number(Float, IDC_CURVESUBDIV, "Render", "CurveSubdivisions", "4.0"),
  Number(Int, IDC_DETAILDISTANCE, "Render", "DetailDistance", "300"),
  Number(Float, IDC_DETAILSCALE, "Render", "DetailScale", "12.0"),
  Number(Int, IDC_DETAILNUMS, "Render", "DetailNums", "2"),
  Flag(Check, IDC_GL_SOFTWARE, "OpenGL", "AllowSoftware", "0"),
  Flag(Check, IDC_GL_EXTENSIONS, "OpenGL", "UseExtensions", "1"),
  Flag(Check, IDC_GL_CVA, "OpenGL", "EXT_compiled_vertex_array", "1"),
  Flag(Check, IDC_GL_S3TC, "OpenGL", "EXT_compress_textures", "1"),
  Flag(Check, IDC_GL_MULTITEXTURE, "OpenGL", "EXT_multitexture", "1"),
  Flag(Check, IDC_GL_COMBINE4, "OpenGL", "NV_texture_env_combine4", "1"),
  Combo(ComboMapped, IDC_GL_TEXFILTER, "OpenGL", "TextureMode", "GL_LINEAR_MIPMAP_NEAREST", kFilters, kGLFilterModes,
        SelectTextureMode),
  Flag(Check, IDC_GL_SQUARE, "OpenGL", "SquareTextures", "1"),
  Flag(Check, IDC_GL_MIPPROC, "OpenGL", "MipProcedures", "0"),
  Combo(ComboText, IDC_D3D_DEVICE, "Direct3D", "DeviceIID", "Best", kDevices),
  Flag(Check, IDC_D3D_MIPBUMP, "Direct3D", "MipBump", "1"),
  Flag(Check, IDC_D3D_SQUARE, "Direct3D", "SquareTextures", "1"),
  Flag(Check, IDC_D3D_MIPPROC, "Direct3D", "MipProcedures", "0"),
  Flag(Check, IDC_D3D_VSYNC, "Direct3D", "UseVSync", "1"),
  Combo(ComboIndex, IDC_D3D_TEXFILTER, "Direct3D", "UseTrilinear", "1", kFilters),
  Flag(Check, IDC_D3D_MIPMAP, "Direct3D", "UseMipmapping", "1"),
};
}  // namespace

// The span points into a static table, so it stays valid for the whole run and nothing is copied.
std::span<const SField> VideoFields()
{
  return kVideoFields;
}

std::span<const SField> SoundFields()
{
  return kSoundFields;
}

std::span<const SField> RenderFields()
{
  return kRenderFields;
}

// The order of the pushes is the order of the pages. Video has its own class because it overrides
// the page steps to handle the render device as well. The vector holds base pointers, and the
// base's virtual destructor lets them delete it correctly.
std::vector<std::unique_ptr<CSetupPage>> MakeSetupPages()
{
  std::vector<std::unique_ptr<CSetupPage>> pages;
  pages.push_back(std::make_unique<CVideoPage>());
  pages.push_back(std::make_unique<CSetupPage>(IDD_SOUND, "Sound", kSoundFields));
  pages.push_back(std::make_unique<CSetupPage>(IDD_RENDER, "Render", kRenderFields));
  return pages;
}
