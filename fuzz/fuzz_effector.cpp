// Effector scripts of any content: the text is scanned as an effector file,
// every effector it holds is compiled for a few classes and copied, and the
// text is read once more with every keyword list of the language.
//
// Seeds are scripts written here:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_effector build/fuzz/bin/fuzz_effector
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "host/Host.h"

namespace
{
// Every texture exists except those whose name begins with "x", which the
// texture manager could not load.
class CRender3DFuzz : public CRender3D
{
public:
  CRender3DFuzz() : CRender3D(0, 0) {}
  // One renderer serves the whole run, so a destroy call leaves it standing.
  CRender3D* mfDestroy(int) override { return this; }
  TfnDrawLayer mfGetDrawFunc(int) override { return nullptr; }
  int mfIsBump() override { return mbBump; }
  int mfIsMultitexture() override { return 1; }
  STexture* mfLoadTexture(const char* name, int flags, int mode) override
  {
    if (!name)
      return nullptr;
    // A deque does not move its elements when it grows at the end, so records handed out earlier
    // stay valid until mfForget. The same name asked for twice gets two records.
    STexture& tex = mRecords.emplace_back();
    snprintf(tex.mName, sizeof tex.mName, "%s", name);
    tex.mnWidth = tex.mnHeight = 32;
    tex.mnMode = mode;
    // A failing name loses the caller's flags: "xtile" gets just the two failure bits, "tile" gets
    // what was asked.
    tex.mnFlags = name[0] == 'x' ? kEfTexFailed | kEfTexNotFound : (uint32_t)flags;
    return &tex;
  }
  void mfForget() { mRecords.clear(); }

private:
  std::deque<STexture> mRecords;
};

// Scratch folder of this process, set at the first input and then left alone, since
// gHost.mszEffectorsPath points into its text.
std::string gDir;
}  // namespace

// This back-end draws nothing.
int SEfTexSlot::mfSet(int)
{
  return mpTexture ? 1 : 0;
}

namespace
{

// Each entry becomes one seed file. Beside plain declarations they hold awkward ones: 'd' declared
// twice, sun flares whose names differ only in case, Div = 0, and a TreeDepth of 99 and of -5.
const char* const kSeeds[] = {
    ".StartScript\nVersion = 1.0\n.Effector 'a' { Params { Sort = 3 Cull = Back SkyBox = sky } "
    "Layer { Map = t Blend (ONE ONE) rgbGen 'Wave' { Type = Sin Amp = 1 } tcMod { Scroll { UScroll = 1 } } } }\n",
    ".StartScript .Effector 'b' { Layer { Sequence { Maps = w##1-4.tga Time = 0.1 Loop Random = -2 } } "
    "Layer { Map = $Lightmap Blend (DST_COLOR ZERO) } }",
    ".StartScript .Effector 'c' { Params { DeformVertexes 'Wave' { Div = 0 DeformGen { Type = Hill } } "
    "FogParms { Color = Red*2 Density = 1 } Lightning 'l' { Map = m Delay (1 2) } } TavroMap { LMRes = 4 } }",
    ".StartScript /* a /* nested */ comment */ .Effector 'd' ( Layer { Map = $AutoPic TexType = Bump } ) "
    "; tail\n.Effector 'd' { } Version = 2 .Effector 'e' { }",
    ".EndScript .StartScript .Effector 'p' { ClientEffect 'PolyBlend' { Orients (\n0x0 00) RGBStyle 'Decay' (0.5) "
    "AlphaStyle 'Decay' (1 0) } SunFlares 'sun' { Flare { Name = f Location = 1 Scale = 2 Color = Red*2 } } "
    "SunFlares 'SUN' { Flare { Name = g } } CurFlare = sun } .Effector 'q' { Layer { Sequence { Maps = w##1-4.tga "
    "Time = 0.1 Loop } AlphaGen 'VertDecay' (1 0 40000) } } .Effector 'r' { Layer { Sequence { Maps = w##2-3.tga "
    "Time = 0.2 } } ClientEffect 'ParticleSpray' { TotalParticles = 65536 Particle { StackSize = 32 Move { "
    "Type = Whirl WaveForm { Type = Sin Amp = 90 Clamp } } } } }",
    ".StartScript .Effector 'Procedures' { TexProcedure 'Water::Pool' { USize = 16 VSize = 16 WaveAmplitude = 255 "
    "Drop 'Whirly' { X = 300 Y = 9 Size = 250 Depth = 1 Speed = 3.5 } Drop 'DiagonalOsc1' { X = 3 SizeX = 255 } "
    "Drop 'RandomMover' { Speed = 200 } Drop 'RainDrops' { Size = 255 } } TexProcedure 'WaterPhong::Lit' { USize = 8 "
    "VSize = 8 BumpMapLight = 170 PhongSize = 255 Refraction BumpOnly Drop 'DrippyTap' { Speed = 255.99 } } "
    "TexProcedure 'Sparks::Fire' { USize = 8 VSize = 16 Rising LimitSparks = 9000 Heat = -1 Spark 'Sparkle' { X = 250 "
    "A = 255 B = 255 Heat = 9 } Spark 'SphereLightning' { C = 255 } Spark 'LineLightning' { Heat = 1 C = 3 A = 255 "
    "B = 1 } Spark 'Flocks' { C = 7 D = 255 } Spark 'Fountain' { Heat = 255 B = 200 } } TexProcedure 'Sparks::Pool' "
    "{ } } .Effector 'w' { Layer { Map = t Procedure = Pool } }",
    ".StartScript .Effector 't' { ClientEffect 'Tree' { EfBark = t EfLeaves = leaf LeafSize = 0.5 BranchSize = 0.1 "
    "Fullness = 3 Depth = 0.9 Spread = 1.5 Balance = -2 Twist = 1e30 Scale = 4 Character = 2147483647 "
    "TreeDepth = 99 } } .Effector 'leaf' { ClientEffect 'Tree' { Balance TreeDepth = -5 EfBark = t } }",
};

// A chain of effectors each naming the next in its Flare stage, longer than
// the depth the compiler follows.
std::string FlareChainSeed()
{
  // c0 names c1 and so on up to c39, which names c40. Only c40 has a layer, so the chain is 40
  // links long and ends in an effector that draws something.
  std::string text = ".StartScript\n";
  for (int i = 0; i < 40; i++)
    text += ".Effector 'c" + std::to_string(i) + "' { Flare { Flare = c" + std::to_string(i + 1) + " } }\n";
  return text + ".Effector 'c40' { Layer { Map = glow } }\n";
}

// Effectors that each declare materials, light materials, light styles, sun
// flares and client effects and lean on the ones before them: long inputs
// whose later declarations meet the state the earlier ones left.
std::string DeclarationChainSeed()
{
  std::string text = ".StartScript\nVersion = 1.0\n";
  for (int i = 0; i < 24; i++)
  {
    // The first effector has none before it, so its prev is itself: d0 maps d0 and takes m0 and
    // l0, which it has just declared. From d1 on, each leans on the one before. The number also
    // varies the values: 12 gives Friction = 0.12 and Sort = 12.
    const std::string n = std::to_string(i), prev = std::to_string(i ? i - 1 : 0);
    text += ".Effector 'd" + n + "' {\n DeclareMaterial 'm" + n + "' { Type = Metal FootSound = s" + n +
            " HitSound = h" + prev + " Friction = 0." + n + " }\n DeclareLightMaterial 'l" + n +
            "' { Both { Diffuse (1 0." + n + " 0 1) Shininess = " + n + " } Side = Front }\n LightStyle '" + n +
            "' { ValueString = az" + n + " }\n SunFlares 's" + n + "' { Flare { Name = f" + prev +
            " Location = 0." + n + " Scale = 2 Color = Blue } }\n CurFlare = s" + prev +
            "\n Params { LightMaterial = l" + prev + " Material = m" + prev + " Sort = " + n +
            " }\n ClientEffect 'PolyBlend' { RGBStyle 'Decay' (0.5) }\n Layer { Map = d" + prev +
            " rgbGen 'Wave' { Type = Sin Amp = " + n + " } }\n}\n";
  }
  return text;
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  // The seven fixed scripts become seed0.tes to seed6.tes, the two chains seed7.tes and seed8.tes.
  std::vector<std::string> seeds(std::begin(kSeeds), std::end(kSeeds));
  seeds.push_back(FlareChainSeed());
  seeds.push_back(DeclarationChainSeed());
  int n = 0;
  for (const std::string& seed : seeds)
  {
    FILE* file = fopen((std::string(dir) + "/seed" + std::to_string(n++) + ".tes").c_str(), "wb");
    // A short write or a failed close ends the process with status 1, so a truncated seed is not
    // reported as success.
    if (!file || fwrite(seed.data(), 1, seed.size(), file) != seed.size() || fclose(file) != 0)
      _exit(1);
  }
  _exit(0);  // no exit handlers: libFuzzer would take exit for a crash
}

CRender3DFuzz* Renderer()
{
  // Built on the first call and reused for every later input; mfForget clears its textures in
  // between.
  static CRender3DFuzz* renderer = [] {
    void* block = HostAlloc(sizeof(CRender3DFuzz), "new CRender3DFuzz");
    memset(block, 0, sizeof(CRender3DFuzz));
    return new (block) CRender3DFuzz;
  }();
  return renderer;
}

void ReadWithEveryList(const uint8_t* data, size_t size)
{
  // The list of tables ends at an entry without keywords.
  for (const SEfKeywordTable* table = gEfKeywordTables; table->mpKeywords; table++)
  {
    // A fresh copy for each list: the scanner takes a writable buffer, and whatever it changes
    // must reach neither the next list nor the fuzzer's own data. The added zero ends the text, as
    // the input need not hold one.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    char* buf = text.data();
    char *name, *value;
    // Bounds the scan at 100000 statements per list, so the loop ends even if kScrEnd is never
    // returned.
    for (int guard = 0; guard < 100000; guard++)
      if (ScrNextStatement(&buf, table->mpKeywords, &name, &value) == kScrEnd)
        break;
    float color[4] = {0, 0, 0, 0};
    ScrGetColor(text.data(), color);
  }
}

// Every declared procedure of a size up to 256 a few steps over a texture of
// its own: the rules meet the declared values.
void StepProcedures()
{
  for (int i = 0; i < CTexProcedure::mList.Num(); i++)
  {
    CTexProcedure* procedure = CTexProcedure::mList[i];
    const int width = procedure->mnUSize, height = procedure->mnVSize;
    // Sizes come from the fuzzed script, so this also bounds the work: at most 65536 pixels for
    // each procedure. Sides under 8 are passed over too.
    if (width < 8 || height < 8 || width > 256 || height > 256)
      continue;
    std::vector<uint8_t> pixels(size_t(width) * height, 7);
    // One byte per source pixel, one 32-bit colour per output pixel: a 16 by 16 procedure gets 256
    // of each.
    std::vector<uint32_t> palette(256, 0xff000000u), out(pixels.size());
    STexture tex{};
    tex.mnWidth = width;
    tex.mnHeight = height;
    tex.Data = pixels.data();
    tex.mpPalette = palette.data();
    procedure->mSource = &tex;
    // The argument alternates 1, 0, 1, 0, so both values are met over the eight frames.
    for (int step = 0; step < 8; step++)
      procedure->mfFrame(step & 1 ? 0 : 1);
    procedure->mfFillPixels(out.data());
    // The texture and its buffers end with this round while the procedure stays in the list, so it
    // must not keep the pointer.
    procedure->mSource = nullptr;
  }
}

// Runs one input through the whole life of the effector system. The script is on disk and the host
// path set before mfInit, and everything is torn down at the end, so each input starts without the
// effectors of the last.
void CompileAll(const uint8_t* data, size_t size)
{
  FILE* file = fopen((gDir + "/input.tes").c_str(), "wb");
  if (!file || (size && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
    abort();
  gHost.mszEffectorsPath = gDir.c_str();
  CRender3DFuzz* renderer = Renderer();
  // The input's length picks the bump setting: 101 bytes turn it on, 100 turn it off. A given
  // input thus replays the same way.
  renderer->mbBump = size & 1;
  CEffector::mfInit();
  std::vector<char> text(data, data + size);
  text.push_back(0);
  // The names are copied, so the loop below does not depend on the listing's own storage while
  // effectors are compiled.
  std::vector<std::string> names;
  if (char** listed = CEffector::mfListInScript(text.data()))
    for (char** p = listed; *p; p++)
      names.push_back(*p);
  for (const std::string& name : names)
    for (int efClass : {eEfWorld, eEfSkin, eEfPicture})
    {
      // Each name is compiled once per class, with 0 as the second argument for the world class
      // and -1 for the others. Only the copy is deleted here; the effector it was made from is
      // left in place.
      CEffector* ef = CEffector::mfForName(name.c_str(), efClass == eEfWorld ? 0 : -1, efClass, EFC_TRANSLUCENT);
      CEffector::mfDeleteEffector(CEffector::mfCopyEffector(ef));
    }
  // The procedures are stepped while their list still stands, before the shutdown. The texture
  // records go last, since effectors may point at them until then.
  StepProcedures();
  EfShutdown();
  renderer->mfForget();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The static initialiser runs once, at the first input; when seeds are asked for, the process
  // exits there and no input is run.
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (gDir.empty())
  {
    // The process id keeps parallel runs from overwriting each other's input.tes.
    gDir = (std::filesystem::temp_directory_path() / ("tavro_fuzz_effector_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(gDir);
  }
  ReadWithEveryList(data, size);
  CompileAll(data, size);
  return 0;
}
