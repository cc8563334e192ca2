// The register-combiner programs of the bump pass. Each program is a table
// of combiner inputs and outputs sent in order, so the call stream is the
// program as written and nothing else.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

#ifndef GL_PRIMARY_COLOR_NV
#define GL_PRIMARY_COLOR_NV 0x852C
#endif
#ifndef GL_SECONDARY_COLOR_NV
#define GL_SECONDARY_COLOR_NV 0x852D
#endif

namespace
{
// The general stages run in this order, so what stage 0 writes to a spare register is what stage 1
// reads.
constexpr GLenum kStage0 = GL_COMBINER0_NV, kStage1 = GL_COMBINER1_NV;
// As combiner inputs these name the colours fetched by units 0 and 1: texA and the cube map, as
// mfSetCombiners binds them.
constexpr GLenum kTex0 = GL_TEXTURE0_ARB, kTex1 = GL_TEXTURE1_ARB;

// One general-combiner input: stage, portion, variable, then its source.
struct SCombInput
{
  // The order matches the arguments of glCombinerInputNV and the tables fill it by position; all
  // six share one type, so a swapped pair would still compile.
  GLenum meStage, mePortion, meVariable, meInput, meMapping, meUsage;
};

// One general-combiner output.
struct SCombOutput
{
  // meAB, meCD and meSum are destination registers for A x B, C x D and their sum; GL_DISCARD_NV
  // drops a result.
  GLenum meStage, mePortion, meAB, meCD, meSum, meScale;
  // mbABDot makes A x B a dot product, and such a row must discard its sum. mbMux turns the sum
  // into a choice by spare 0's alpha: A x B below one half, C x D otherwise.
  GLboolean mbABDot, mbMux;
};

// One final-combiner input.
struct SFinalInput
{
  GLenum meVariable, meInput, meMapping, meUsage;
};

struct SCombProgram
{
  // Stages past this count don't run, so it must cover the highest stage named in the tables.
  int mnStages;
  const SCombInput* mpInputs;
  int mnInputs;
  const SCombOutput* mpOutputs;
  int mnOutputs;
  const SFinalInput* mpFinal;
  int mnFinal;
};

// The constant 1 and 0 of a combiner.
constexpr GLenum kOne = GL_UNSIGNED_INVERT_NV;
// Also clamps negatives to 0, which is how a dot product facing away is cut off.
constexpr GLenum kId = GL_UNSIGNED_IDENTITY_NV;
// Maps 0..1 to -1..1: 0.75 becomes 0.5, 0.5 becomes 0 and 0 becomes -1.
constexpr GLenum kExp = GL_EXPAND_NORMAL_NV;

// Modes 1 and 2: the diffuse dot product, and in alpha a self-shadowing
// term from the normal's height: 4 x 2 x expand(normal blue).
const SCombInput kDiffuseInputs[] = {
    {kStage0, GL_RGB, GL_VARIABLE_A_NV, kTex0, kExp, GL_RGB},
    {kStage0, GL_RGB, GL_VARIABLE_B_NV, kTex1, kExp, GL_RGB},
    {kStage0, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, kOne, GL_ALPHA},
    {kStage0, GL_ALPHA, GL_VARIABLE_B_NV, kTex1, kExp, GL_BLUE},
    {kStage0, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, kOne, GL_ALPHA},
    {kStage0, GL_ALPHA, GL_VARIABLE_D_NV, kTex1, kExp, GL_BLUE},
};
const SCombOutput kDiffuseOutputs[] = {
    {kStage0, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_TRUE, GL_FALSE},
    {kStage0, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_SCALE_BY_FOUR_NV, GL_FALSE, GL_FALSE},
};
// The final stage computes A x B + (1 - A) x C + D, with G as alpha. With A at 1 and a dot product
// of 0.4, the colour is 0.4 + 0.5 = 0.9.
const SFinalInput kFinalMode1[] = {
    {GL_VARIABLE_A_NV, GL_SPARE0_NV, kId, GL_ALPHA},
    {GL_VARIABLE_B_NV, GL_SPARE0_NV, kId, GL_RGB},
    {GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, kId, GL_RGB},
    {GL_VARIABLE_G_NV, GL_SPARE0_NV, kId, GL_ALPHA},
};
// As mode 1, but the dot product first passes through E x F, which scales it by constant colour 1:
// with A at 1, 0.4 gives 0.4 x 0.3 + 0.5 = 0.62.
const SFinalInput kFinalMode2[] = {
    {GL_VARIABLE_A_NV, GL_SPARE0_NV, kId, GL_ALPHA},
    {GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, kId, GL_RGB},
    {GL_VARIABLE_E_NV, GL_SPARE0_NV, kId, GL_RGB},
    {GL_VARIABLE_F_NV, GL_CONSTANT_COLOR1_NV, kId, GL_RGB},
    {GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, kId, GL_RGB},
    {GL_VARIABLE_G_NV, GL_SPARE0_NV, kId, GL_ALPHA},
};

// Modes 3 and 4: the specular dot product, kept only where it is positive
// (the mux by its own sign), weighted by the normal's height.
const SCombInput kSpecularInputs[] = {
    {kStage0, GL_RGB, GL_VARIABLE_A_NV, kTex0, kExp, GL_RGB},
    {kStage0, GL_RGB, GL_VARIABLE_B_NV, kTex1, kExp, GL_RGB},
    {kStage0, GL_ALPHA, GL_VARIABLE_A_NV, kTex1, kId, GL_BLUE},
    {kStage0, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, kOne, GL_ALPHA},
    {kStage1, GL_RGB, GL_VARIABLE_A_NV, GL_ZERO, kId, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_B_NV, GL_ZERO, kId, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_C_NV, GL_SPARE0_NV, kId, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_RGB},
    {kStage1, GL_ALPHA, GL_VARIABLE_A_NV, kTex1, kExp, GL_BLUE},
    {kStage1, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, kOne, GL_ALPHA},
};
// Stage 0 puts unit 1's unexpanded blue in spare 0's alpha, and the stage 1 mux tests that: below
// 0.5 it picks A x B, which is 0. Otherwise it takes C x D, the dot product times itself with C
// clamped: 0.5 gives 0.25, -0.5 gives 0. Stage 1 then replaces the alpha with the expanded blue.
const SCombOutput kSpecularOutputs[] = {
    {kStage0, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_TRUE, GL_FALSE},
    {kStage0, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_FALSE, GL_FALSE},
    {kStage1, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_FALSE, GL_TRUE},
    {kStage1, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_FALSE, GL_FALSE},
};
// F is not set: it keeps what the mode before it configured.
const SFinalInput kFinalSpecular[] = {
    {GL_VARIABLE_A_NV, GL_E_TIMES_F_NV, kId, GL_RGB},  {GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, kId, GL_RGB},
    {GL_VARIABLE_C_NV, GL_ZERO, kId, GL_RGB},          {GL_VARIABLE_D_NV, GL_ZERO, kId, GL_RGB},
    {GL_VARIABLE_E_NV, GL_SPARE0_NV, kId, GL_RGB},     {GL_VARIABLE_G_NV, GL_SPARE0_NV, kId, GL_ALPHA},
};

// Mode 5: the texture's normal against the vertex colour's, halved, then
// the texture scaled by it plus one minus the secondary colour.
const SCombInput kColorInputs[] = {
    {kStage0, GL_RGB, GL_VARIABLE_A_NV, kTex0, kExp, GL_RGB},
    {kStage0, GL_RGB, GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV, kExp, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_A_NV, kTex0, kExp, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_B_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_C_NV, GL_SECONDARY_COLOR_NV, kOne, GL_RGB},
    {kStage1, GL_RGB, GL_VARIABLE_D_NV, GL_ZERO, kOne, GL_RGB},
};
// Worked for one channel: a dot product of 0.8 is halved to 0.4; a texture value of 0.75 expands
// to 0.5, giving 0.2; a secondary colour of 0.9 adds 0.1, so spare 1 holds 0.3.
const SCombOutput kColorOutputs[] = {
    {kStage0, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_SCALE_BY_ONE_HALF_NV, GL_TRUE, GL_FALSE},
    {kStage1, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE1_NV, GL_NONE, GL_FALSE, GL_FALSE},
};
// B is 1 while C and D are 0, so spare 1 passes through with negatives clamped to 0.
const SFinalInput kFinalColor[] = {
    {GL_VARIABLE_A_NV, GL_SPARE1_NV, kId, GL_RGB}, {GL_VARIABLE_B_NV, GL_ZERO, kOne, GL_RGB},
    {GL_VARIABLE_C_NV, GL_ZERO, kId, GL_RGB},      {GL_VARIABLE_D_NV, GL_ZERO, kId, GL_RGB},
    {GL_VARIABLE_G_NV, GL_SPARE0_NV, kId, GL_ALPHA},
};

// The length is deduced from the array type, so a table can grow without a count to maintain; a
// plain pointer would not compile.
template <int N>
constexpr int Count(const SCombInput (&)[N]) { return N; }
template <int N>
constexpr int Count(const SCombOutput (&)[N]) { return N; }
template <int N>
constexpr int Count(const SFinalInput (&)[N]) { return N; }

// A macro keeps each table's name an array, usable both as the pointer and for Count.
#define TAVRO_COMB_PROGRAM(stages, inputs, outputs, final) \
  {stages, inputs, Count(inputs), outputs, Count(outputs), final, Count(final)}
// Indexed by mode - 1, so the row order is fixed; modes 3 and 4 share the same tables.
const SCombProgram kPrograms[] = {
    TAVRO_COMB_PROGRAM(1, kDiffuseInputs, kDiffuseOutputs, kFinalMode1),
    TAVRO_COMB_PROGRAM(1, kDiffuseInputs, kDiffuseOutputs, kFinalMode2),
    TAVRO_COMB_PROGRAM(2, kSpecularInputs, kSpecularOutputs, kFinalSpecular),
    TAVRO_COMB_PROGRAM(2, kSpecularInputs, kSpecularOutputs, kFinalSpecular),
    TAVRO_COMB_PROGRAM(2, kColorInputs, kColorOutputs, kFinalColor),
};
#undef TAVRO_COMB_PROGRAM

const float kHalfGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float kShadowing[4] = {0.3f, 0.3f, 0.3f, 0.3f};

// Sends only what the tables list. Combiner settings persist in the context, so an input or output
// left out keeps its earlier setting.
void SendProgram(int mode, const SCombProgram& p)
{
  gGL.glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, p.mnStages);
  // Constant colour 0 is the D term of the final tables of modes 1 and 2.
  if (mode <= 2)
    gGL.glCombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kHalfGrey);
  if (mode == 2)
    gGL.glCombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, kShadowing);
  for (int i = 0; i < p.mnInputs; i++)
  {
    const SCombInput& in = p.mpInputs[i];
    gGL.glCombinerInputNV(in.meStage, in.mePortion, in.meVariable, in.meInput, in.meMapping, in.meUsage);
  }
  for (int i = 0; i < p.mnOutputs; i++)
  {
    const SCombOutput& out = p.mpOutputs[i];
    // The bias and the C x D dot product have no table field: they are fixed at none and off.
    gGL.glCombinerOutputNV(out.meStage, out.mePortion, out.meAB, out.meCD, out.meSum, out.meScale, GL_NONE,
                           out.mbABDot, GL_FALSE, out.mbMux);
  }
  for (int i = 0; i < p.mnFinal; i++)
  {
    const SFinalInput& in = p.mpFinal[i];
    gGL.glFinalCombinerInputNV(in.meVariable, in.meInput, in.meMapping, in.meUsage);
  }
}
}  // namespace

// Every path past the range check leaves unit 0 current, with 2D texturing on and texA bound.
void CRender3DOpenGL::mfSetCombiners(int mode, STexture* texA, GLuint cubeMap)
{
  // Also keeps the later index into kPrograms within its five rows.
  if (mode < 0 || mode > 5)
    return;
  if (mode == 0)
  {
    // The combiner switch covers all units, and with it off the texture environments take effect
    // again.
    gGL.glDisable(GL_REGISTER_COMBINERS_NV);
    GLTexSelectUnit(this, 1);
    gGL.glDisable(GL_TEXTURE_CUBE_MAP_EXT);
    // A cube map overrides a 2D texture on the same unit, so both targets go off to leave unit 1
    // without a texture.
    gGL.glDisable(GL_TEXTURE_2D);
    GLTexSelectUnit(this, 0);
    gGL.glEnable(GL_TEXTURE_2D);
    GLTexBind(this, texA);
    return;
  }
  TASSERT(mGLC.mgl_Bump);
  GLTexSelectUnit(this, 1);
  gGL.glEnable(GL_TEXTURE_CUBE_MAP_EXT);
  // Binds to the current unit, so unit 1 has to be selected first.
  gGL.glBindTexture(GL_TEXTURE_CUBE_MAP_EXT, cubeMap);
  GLTexSelectUnit(this, 0);
  gGL.glEnable(GL_TEXTURE_2D);
  GLTexBind(this, texA);
  SendProgram(mode, kPrograms[mode - 1]);
  // Switched on last, once the textures and the program are in place.
  gGL.glEnable(GL_REGISTER_COMBINERS_NV);
}
