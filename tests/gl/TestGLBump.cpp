// Bump mapping against fakegl: the combiner programs as call streams, the
// per-vertex vectors, the cube map's faces, the passes of a bump layer (with
// combiners and with the dot3 fallback) and the fixed-function lights.
#include <cstdio>

#include "GLRBTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
using TLines = std::vector<std::string>;

// No padding and lower case, as in the fake library's records, because calls are compared as text:
// 0 gives "0x0".
std::string Hex(unsigned v)
{
  char text[16];
  snprintf(text, sizeof text, "0x%x", v);
  return text;
}

// Combiner registers and mappings by their values.
constexpr unsigned kStage0 = 0x8550, kStage1 = 0x8551, kRGB = 0x1907, kAlpha = 0x1906, kBlue = 0x1905;
// A to D are inputs both of the general stages and of the final combiner; E, F and G exist in the
// final one alone.
constexpr unsigned kVarA = 0x8523, kVarB = 0x8524, kVarC = 0x8525, kVarD = 0x8526, kVarE = 0x8527, kVarF = 0x8528,
                   kVarG = 0x8529;
// kEF is the product of the final inputs E and F, readable as a register. kDiscard as an output
// throws the result away.
constexpr unsigned kTex0 = 0x84C0, kTex1 = 0x84C1, kZero = 0, kSpare0 = 0x852E, kSpare1 = 0x852F,
                   kConst0 = 0x852A, kConst1 = 0x852B, kPrimary = 0x852C, kSecondary = 0x852D, kEF = 0x8531,
                   kDiscard = 0x8530;
// kInvert gives 1 - x, so kZero inverted is the constant 1. kExpand gives 2x - 1, turning a colour
// back into a vector component: 0.5 becomes 0. kSigned lets negative values through, where
// kIdentity clamps them to 0.
constexpr unsigned kIdentity = 0x8536, kInvert = 0x8537, kExpand = 0x8538, kSigned = 0x853C;
constexpr unsigned kScaleNone = 0, kScale4 = 0x853F, kScaleHalf = 0x8540;

// One input setting as the fake library records it. The usage picks the component read, so kBlue
// in an alpha portion takes a vector's z.
std::string In(unsigned stage, unsigned portion, unsigned var, unsigned input, unsigned mapping, unsigned usage)
{
  return "glCombinerInputNV (" + Hex(stage) + ", " + Hex(portion) + ", " + Hex(var) + ", " + Hex(input) + ", " +
         Hex(mapping) + ", " + Hex(usage) + ")";
}

// The bias and the CD dot product are fixed at 0, as these programs use neither. With abDot 1 the
// AB output is a dot product; with mux 1 the sum output is AB or CD, chosen by spare0's alpha,
// instead of their sum.
std::string Out(unsigned stage, unsigned portion, unsigned ab, unsigned cd, unsigned sum, unsigned scale, int abDot,
                int mux)
{
  return "glCombinerOutputNV (" + Hex(stage) + ", " + Hex(portion) + ", " + Hex(ab) + ", " + Hex(cd) + ", " +
         Hex(sum) + ", " + Hex(scale) + ", 0x0, " + std::to_string(abDot) + ", 0, " + std::to_string(mux) + ")";
}

// The final combiner's colour is A * B + (1 - A) * C + D, and its alpha is G.
std::string Final(unsigned var, unsigned input, unsigned mapping, unsigned usage)
{
  return "glFinalCombinerInputNV (" + Hex(var) + ", " + Hex(input) + ", " + Hex(mapping) + ", " + Hex(usage) + ")";
}

// The number of general stages that run; a program that sets up stage 1 needs 2 here.
std::string Stages(int n)
{
  return "glCombinerParameteriNV (0x854e, " + std::to_string(n) + ")";
}

// Pointer arguments are recorded as MEM, so the streams fix which constant is loaded and when, but
// not its colour.
const std::string kConstColor0 = "glCombinerParameterfvNV (0x852a, MEM)";
const std::string kConstColor1 = "glCombinerParameterfvNV (0x852b, MEM)";
const std::string kCombinersOn = "glEnable (0x8522)";

// The colour portion puts the dot product of the two expanded textures into spare0. The alpha
// portion adds 1 * z and 1 * z, with z the expanded blue of unit 1, and scales by 4, which makes
// 8z. The light thus reaches full strength at z = 0.125 and fades to nothing as it sinks to the
// surface.
TLines DiffuseStage()
{
  return {In(kStage0, kRGB, kVarA, kTex0, kExpand, kRGB),       In(kStage0, kRGB, kVarB, kTex1, kExpand, kRGB),
          In(kStage0, kAlpha, kVarA, kZero, kInvert, kAlpha),   In(kStage0, kAlpha, kVarB, kTex1, kExpand, kBlue),
          In(kStage0, kAlpha, kVarC, kZero, kInvert, kAlpha),   In(kStage0, kAlpha, kVarD, kTex1, kExpand, kBlue),
          Out(kStage0, kRGB, kSpare0, kDiscard, kDiscard, kScaleNone, 1, 0),
          Out(kStage0, kAlpha, kDiscard, kDiscard, kSpare0, kScale4, 0, 0)};
}

// Keeps the order of the parts, which counts because whole streams are compared.
TLines Join(std::initializer_list<TLines> parts)
{
  TLines all;
  for (const TLines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each program as the combiner table gives it.
TLines ExpectedProgram(int mode)
{
  switch (mode)
  {
  // Colour is spare0's alpha times the dot product, plus constant 0.
  case 1:
    return Join({{Stages(1), kConstColor0},
                 DiffuseStage(),
                 {Final(kVarA, kSpare0, kIdentity, kAlpha), Final(kVarB, kSpare0, kIdentity, kRGB),
                  Final(kVarD, kConst0, kIdentity, kRGB), Final(kVarG, kSpare0, kIdentity, kAlpha), kCombinersOn}});
  // As mode 1, but B is E * F, so the dot product is multiplied by constant 1 before constant 0 is
  // added.
  case 2:
    return Join({{Stages(1), kConstColor0, kConstColor1},
                 DiffuseStage(),
                 {Final(kVarA, kSpare0, kIdentity, kAlpha), Final(kVarB, kEF, kIdentity, kRGB),
                  Final(kVarE, kSpare0, kIdentity, kRGB), Final(kVarF, kConst1, kIdentity, kRGB),
                  Final(kVarD, kConst0, kIdentity, kRGB), Final(kVarG, kSpare0, kIdentity, kAlpha), kCombinersOn}});
  // Stage 0 leaves the dot product in spare0's colour and the light's unexpanded z in its alpha.
  // In stage 1 AB is zero and CD is the dot product squared, so the mux gives either black or the
  // square. A and B of the final combiner are both E * F, which squares that product once more.
  case 3:
  case 4:
    return {Stages(2),
            In(kStage0, kRGB, kVarA, kTex0, kExpand, kRGB),
            In(kStage0, kRGB, kVarB, kTex1, kExpand, kRGB),
            In(kStage0, kAlpha, kVarA, kTex1, kIdentity, kBlue),
            In(kStage0, kAlpha, kVarB, kZero, kInvert, kAlpha),
            In(kStage1, kRGB, kVarA, kZero, kIdentity, kRGB),
            In(kStage1, kRGB, kVarB, kZero, kIdentity, kRGB),
            In(kStage1, kRGB, kVarC, kSpare0, kIdentity, kRGB),
            In(kStage1, kRGB, kVarD, kSpare0, kSigned, kRGB),
            In(kStage1, kAlpha, kVarA, kTex1, kExpand, kBlue),
            In(kStage1, kAlpha, kVarB, kZero, kInvert, kAlpha),
            Out(kStage0, kRGB, kSpare0, kDiscard, kDiscard, kScaleNone, 1, 0),
            Out(kStage0, kAlpha, kSpare0, kDiscard, kDiscard, kScaleNone, 0, 0),
            Out(kStage1, kRGB, kDiscard, kDiscard, kSpare0, kScaleNone, 0, 1),
            Out(kStage1, kAlpha, kSpare0, kDiscard, kDiscard, kScaleNone, 0, 0),
            Final(kVarA, kEF, kIdentity, kRGB),
            Final(kVarB, kEF, kIdentity, kRGB),
            Final(kVarC, kZero, kIdentity, kRGB),
            Final(kVarD, kZero, kIdentity, kRGB),
            Final(kVarE, kSpare0, kIdentity, kRGB),
            Final(kVarG, kSpare0, kIdentity, kAlpha),
            kCombinersOn};
  // Mode 5 in these tests. Stage 0 halves the dot product d of the normal and the expanded primary
  // colour; stage 1 forms normal * d / 2 + (1 - secondary) in spare1. The final combiner
  // multiplies it by 1 and adds nothing.
  default:
    return {Stages(2),
            In(kStage0, kRGB, kVarA, kTex0, kExpand, kRGB),
            In(kStage0, kRGB, kVarB, kPrimary, kExpand, kRGB),
            In(kStage1, kRGB, kVarA, kTex0, kExpand, kRGB),
            In(kStage1, kRGB, kVarB, kSpare0, kSigned, kRGB),
            In(kStage1, kRGB, kVarC, kSecondary, kInvert, kRGB),
            In(kStage1, kRGB, kVarD, kZero, kInvert, kRGB),
            Out(kStage0, kRGB, kSpare0, kDiscard, kDiscard, kScaleHalf, 1, 0),
            Out(kStage1, kRGB, kDiscard, kDiscard, kSpare1, kScaleNone, 0, 0),
            Final(kVarA, kSpare1, kIdentity, kRGB),
            Final(kVarB, kZero, kInvert, kRGB),
            Final(kVarC, kZero, kIdentity, kRGB),
            Final(kVarD, kZero, kIdentity, kRGB),
            Final(kVarG, kSpare0, kIdentity, kAlpha),
            kCombinersOn};
  }
}

// Runs the render buffer with bump mapping through register combiners; a test that wants another
// path changes the flags in mGLC before it draws.
class CGLBumpTest : public CGLRBTest
{
protected:
  // Told apart in the recorded calls by their OpenGL names, 8 and 9.
  STexture mNormalMap{}, mEnvMap{};

  const char* mfExtensions() const override
  {
    return "GL_EXT_compiled_vertex_array GL_ARB_multitexture GL_NV_register_combiners GL_EXT_texture_cube_map";
  }

  void mfCreate() override
  {
    // The flags are set by hand, ahead of mfRB_Init, so that it runs with bump mapping already on.
    // The driver's flag and the renderer's own copy must agree.
    mpGL->mGLC.mgl_Multitexture = mpGL->mbMultitexture = 1;
    mpGL->mGLC.mgl_RegCombiners = mpGL->mGLC.mgl_CubeMap = 1;
    mpGL->mGLC.mgl_Bump = mpGL->mbBump = 1;
    mpGL->mGLC.mnBumpType = 1;
    mpGL->mfRB_Init();
    // Copies of the fixture's texture, so they differ from it and from each other in mnGLId alone.
    mNormalMap = mTexture;
    mNormalMap.mnGLId = 8;
    mEnvMap = mTexture;
    mEnvMap.mnGLId = 9;
  }

  // A bump layer over one unit quad at the origin, drawn; the calls.
  TLines mfDrawBumpQuad(uint64_t lightMask = 0)
  {
    mEffector[0].mSlots[1].mpTexture = &mNormalMap;
    mEffector[0].mSlots[2].mpTexture = &mEnvMap;
    mpGL->mfRB_Start(&mEffector.mEf, nullptr);
    mfAddQuad(0, 0, 1);
    // The normals are written into the buffer after the quad is added and before mfRB_End draws
    // it, all straight up z.
    for (int v = 0; v < 4; v++)
    {
      mfRB().mpNormals[v][0] = mfRB().mpNormals[v][1] = 0.0f;
      mfRB().mpNormals[v][2] = 1.0f;
    }
    mfRB().mnLightMask = lightMask;
    // Drops what was recorded so far, so the returned calls are those of mfRB_End.
    mfTakeCalls();
    mpGL->mfRB_End();
    return mfTakeCalls();
  }

  // Keeps the calls in order. The name must start the record and be followed by " (", so
  // "glEnable" does not pick up "glEnableClientState".
  static TLines Named(const TLines& calls, const std::vector<std::string>& names)
  {
    TLines found;
    for (const std::string& call : calls)
      for (const std::string& name : names)
        if (call.rfind(name + " (", 0) == 0)
          found.push_back(call);
    return found;
  }
};

TEST_F(CGLBumpTest, CombinerModesSendTheirProgramsExactly)
{
  // glEnable is in the list so that the stream also shows the combiners being turned on after
  // their program is complete.
  const std::vector<std::string> kProgramCalls = {"glCombinerParameteriNV", "glCombinerParameterfvNV",
                                                  "glCombinerInputNV", "glCombinerOutputNV",
                                                  "glFinalCombinerInputNV", "glEnable"};
  for (int mode = 1; mode <= 5; mode++)
  {
    mpGL->mfSetCombiners(mode, &mNormalMap, kGLNormCubeMapName);
    TLines calls = Named(mfTakeCalls(), kProgramCalls);
    // The units first: the cube map on unit 1, 2D texturing on unit 0.
    ASSERT_GE(calls.size(), 2u) << mode;
    EXPECT_EQ(calls[0], "glEnable (0x8513)") << mode;
    EXPECT_EQ(calls[1], "glEnable (0xde1)") << mode;
    // What is left must be the program and nothing else, since combiner settings persist in the
    // driver from one program to the next.
    calls.erase(calls.begin(), calls.begin() + 2);
    EXPECT_EQ(calls, ExpectedProgram(mode)) << "mode " << mode;
  }
}

TEST_F(CGLBumpTest, ModeZeroTurnsTheCombinersOffAndOtherModesNothing)
{
  mpGL->mfSetCombiners(0, &mNormalMap, 0);
  const TLines off = Named(mfTakeCalls(), {"glEnable", "glDisable", "glBindTexture"});
  // The combiners go off first, then cube mapping and 2D texturing. The last two calls leave 2D
  // texturing on with the normal map, name 8, bound.
  EXPECT_EQ(off, (TLines{"glDisable (0x8522)", "glDisable (0x8513)", "glDisable (0xde1)", "glEnable (0xde1)",
                         "glBindTexture (0xde1, 0x8)"}));
  // Just below and just above the modes 1 to 5, and one far off. Not even a unit change may be
  // sent.
  for (int mode : {-1, 6, 100})
  {
    mpGL->mfSetCombiners(mode, &mNormalMap, kGLNormCubeMapName);
    EXPECT_EQ(mfTakeCalls(), TLines{}) << mode;
  }
  // Without bump mapping, any program mode is an assertion; mode 0 is not.
  mpGL->mGLC.mgl_Bump = 0;
  mpGL->mfSetCombiners(0, &mNormalMap, 0);
  EXPECT_THROW(mpGL->mfSetCombiners(1, &mNormalMap, kGLNormCubeMapName), CHostError);
  EXPECT_TRUE(LastFatalIsAssert("mGLC.mgl_Bump", "RenderDll/Lumex_dll/GLRegCombine.cpp")) << mHost.mLog.mfLastFatal();
}

// A flat quad in the z = 0 plane with s along x: the frame's first axis is
// the one the s gradient gives (here y), the second x, the third the normal.
TEST_F(CGLBumpTest, VectorsAreTheLightAndHalfAngleInEachVertexFrame)
{
  // GLBumpVectors is called directly on the filled buffer here, so nothing is drawn and the test
  // supplies the normals and coordinates itself.
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  SRenderBuffer& rb = mfRB();
  for (int v = 0; v < 4; v++)
  {
    rb.mpNormals[v][0] = rb.mpNormals[v][1] = 0.0f;
    rb.mpNormals[v][2] = 1.0f;
    rb.mpOutTexCoords[0][v][0] = rb.mpBaseTexCoords[v][0];
  }
  const struct
  {
    // The far lights stand at 100000 so that the vertex's own position does not tilt the direction
    // by more than the tolerance of 0.01.
    const char* mszWhat;
    SVec3 mLight;
    SVec3 mWant;  // the light vector at vertex 0
  } kCases[] = {
      {"overhead", {0, 0, 1000}, {0, 0, 1}},
      {"far along x", {100000, 0, 0}, {0, 1, 0}},
      {"far along y", {0, 100000, 0}, {1, 0, 0}},
  };
  // Straight above the quad, so the eye's direction in the frame is taken as (0, 0, 1).
  const SVec3 eye = {0, 0, 1000};
  for (const auto& c : kCases)
  {
    GLBumpVectors(rb, &c.mLight, 1, eye);
    // The first index is the light, the second the vertex. The half-angle vectors lie in the same
    // array, kRBBumpLights further on.
    for (int a = 0; a < 3; a++)
      EXPECT_NEAR(rb.mpBumpVectors[0][0][a], c.mWant[a], 0.01f) << c.mszWhat << " axis " << a;
    // Halfway between the light and the eye overhead, made unit.
    const SVec3 half = Vec(rb.mpBumpVectors[kRBBumpLights][0]);
    EXPECT_NEAR(Length(half), 1.0f, 0.01f) << c.mszWhat;
    // For the light far along x, (0, 1, 0) + (0, 0, 1) has length 1.414, so half is (0, 0.707,
    // 0.707).
    const SVec3 sum = c.mWant + SVec3{0, 0, 1};
    for (int a = 0; a < 3; a++)
      EXPECT_NEAR(half[a], sum[a] / Length(sum), 0.01f) << c.mszWhat;
  }
}

TEST_F(CGLBumpTest, CubeMapFacesPointWhereTheirTexelsLook)
{
  // Face centres along the six axes; a corner texel of +x leans to -y, -z
  // as the face's (1, -b, -a) says.
  const struct
  {
    int mnFace;
    // Size of the face, then the texel's column and row. Directions go through texel centres: at
    // size 2, index 1 lies at 2 * 1.5 / 2 - 1 = 0.5, and at size 1 the one texel lies at 0.
    int mnSize, mnI, mnJ;
    SVec3 mDir;
  } kCases[] = {
      {0, 1, 0, 0, {1, 0, 0}},  {1, 1, 0, 0, {-1, 0, 0}}, {2, 1, 0, 0, {0, 1, 0}},      {3, 1, 0, 0, {0, -1, 0}},
      {4, 1, 0, 0, {0, 0, 1}},  {5, 1, 0, 0, {0, 0, -1}}, {0, 2, 1, 1, {1, -0.5f, -0.5f}},
  };
  for (const auto& c : kCases)
  {
    // Room for the largest case, 2 by 2 texels of three bytes.
    uint8_t texels[2 * 2 * 3];
    GLCubeMapFace(c.mnFace, c.mnSize, texels);
    // Rows follow each other without padding, with three bytes to a texel.
    const uint8_t* t = texels + (c.mnJ * c.mnSize + c.mnI) * 3;
    const SVec3 n = c.mDir * (1.0f / Length(c.mDir));
    // A component of -1, 0 or 1 is stored as 1, 128 or 255. The corner texel's direction has
    // length 1.225, so its x is about 232 and its y and z about 76; the tolerance of 1 allows for
    // rounding.
    for (int a = 0; a < 3; a++)
      EXPECT_NEAR(t[a], n[a] * 127.0f + 128.0f, 1.0f) << "face " << c.mnFace << " axis " << a;
  }
  mpGL->mfMakeNormCubeMap(32);
  const TLines uploads = mfCallsNamed({"glTexImage2D"});
  ASSERT_EQ(uploads.size(), 6u);
  // The six faces are consecutive targets, 0x8515 to 0x851a, so the first and the last upload are
  // compared. 32849 is GL_RGB8.
  EXPECT_EQ(uploads[0], "glTexImage2D (0x8515, 0, 32849, 32, 32, 0, 0x1907, 0x1401, MEM)");
  EXPECT_EQ(uploads[5], "glTexImage2D (0x851a, 0, 32849, 32, 32, 0, 0x1907, 0x1401, MEM)");
}

// The passes: the base, the diffuse term multiplied in where the depth is
// equal, and with alpha in the frame one specular pass per light.
TEST_F(CGLBumpTest, ABumpLayerDrawsTheBaseThenItsLightTerms)
{
  struct SCase
  {
    const char* mszWhat;
    // The specular passes scale by the alpha in the frame, so with 0 bits they are left out.
    int mnAlphaBits;
    int mnExtraLights;  // dynamic lights of the batch
    TLines mExpected;
  };
  // Six indices: the quad as two triangles.
  const std::string kDraw = "glDrawElements (0x4, 6, 0x1405, MEM)";
  // kMultiply is GL_DST_COLOR, GL_ZERO: the frame times the new colour. kAddSpecular is
  // GL_DST_ALPHA, GL_ONE: the new colour times the frame's alpha, added to the frame.
  const std::string kMultiply = "glBlendFunc (0x306, 0x0)", kAddSpecular = "glBlendFunc (0x304, 0x1)";
  // Draws are base + diffuse, plus with alpha one for the sun and one for each extra light: 2 + 1
  // + 2 = 5 in the last case. The first case has an extra light to show that it adds no pass
  // without alpha.
  const SCase kCases[] = {
      {"no alpha: base and diffuse", 0, 1, {kDraw, kMultiply, kDraw}},
      {"alpha, the sun alone", 8, 0, {kDraw, kMultiply, kDraw, kAddSpecular, kDraw}},
      {"alpha, sun and two lights",
       8,
       2,
       {kDraw, kMultiply, kDraw, kAddSpecular, kDraw, kAddSpecular, kDraw, kAddSpecular, kDraw}},
  };
  // The batch's light mask decides which lights reach the specular passes.
  for (const SCase& c : kCases)
  {
    mpGL->mnAlphaBits = c.mnAlphaBits;
    mpGL->mPipe.mnLights = c.mnExtraLights;
    mpGL->mPipe.mnDetailLight = -1;
    for (int i = 0; i < c.mnExtraLights; i++)
      mpGL->mPipe.mLights[i] = {};  // radius 0: no dynamic-light pass of its own
    // One bit for each extra light: two lights give 3. With none the mask is 0 and the sun's
    // specular pass is still drawn, so the sun needs no bit.
    const TLines calls = Named(mfDrawBumpQuad((1u << c.mnExtraLights) - 1), {"glDrawElements", "glBlendFunc"});
    EXPECT_EQ(calls, c.mExpected) << c.mszWhat;
  }
  // Afterwards the state is what the cache says: no blending, depth
  // less-or-equal, combiners off, unit 1 off, nothing bound on unit 0.
  EXPECT_EQ(mpGL->mnCurState & (kStateBlendMask | kStateDepthEqual), 0);
}

TEST_F(CGLBumpTest, WithoutCombinersTheDiffuseTermUsesDot3Environments)
{
  mpGL->mGLC.mgl_RegCombiners = 0;
  mpGL->mGLC.mgl_Dot3 = 1;
  // With alpha in the frame, the lack of specular passes below comes from the combiners being off.
  mpGL->mnAlphaBits = 8;
  mpGL->mPipe.mnLights = 0;
  const TLines calls = mfDrawBumpQuad();
  EXPECT_EQ(Named(calls, {"glCombinerInputNV", "glEnable"}),
            (TLines{"glEnable (0xbe2)", "glEnable (0x8513)", "glEnable (0xde1)", "glEnable (0xde1)"}))
      << "blending, no combiner call, the cube map on unit 1";
  const TLines env = Named(calls, {"glTexEnvi"});
  // In order: combine mode, a dot3 of the previous unit's colour with this unit's texture, both
  // read as colours, and last a plain replace.
  const TLines kDot3 = {"glTexEnvi (0x2300, 0x2200, 34160)", "glTexEnvi (0x2300, 0x8571, 34478)",
                        "glTexEnvi (0x2300, 0x8580, 34168)", "glTexEnvi (0x2300, 0x8590, 768)",
                        "glTexEnvi (0x2300, 0x8581, 5890)",  "glTexEnvi (0x2300, 0x8591, 768)",
                        "glTexEnvi (0x2300, 0x2200, 7681)"};
  // More environment calls may follow to restore the modes, so just the beginning is compared;
  // this guard keeps the range below inside env.
  ASSERT_GE(env.size(), kDot3.size());
  EXPECT_EQ(TLines(env.begin(), env.begin() + long(kDot3.size())), kDot3);
  // Both units modulate again afterwards, and only two draws: no specular.
  EXPECT_EQ(mpGL->mTexEnvModes[0], kTexEnvModulate);
  EXPECT_EQ(mpGL->mTexEnvModes[1], kTexEnvModulate);
  EXPECT_EQ(Named(calls, {"glDrawElements"}).size(), 2u);
}

TEST_F(CGLBumpTest, LightingTakesTheSunAndTheObjectLightsAndGivesThemBack)
{
  SFlareGroup group{};
  SFlareGroup* saved = gpCurFlare;
  // The global points at a local here and is put back right after the call, so that it does not
  // outlive the test's group.
  gpCurFlare = &group;
  mpGL->mPipe.mSunPoint = {1, 2, 3};
  mpGL->mPipe.mnLights = 3;
  mpGL->mPipe.mnDetailLight = 1;
  for (int i = 0; i < 3; i++)
  {
    mpGL->mPipe.mLights[i] = {};
    mpGL->mPipe.mLights[i].mObjOrigin[0] = float(10 * i);
  }
  mpGL->mfEnableLighting(1);
  gpCurFlare = saved;
  const TLines on = mfCallsNamed({"glEnable", "glLightf"});
  // The sun directional and unattenuated; lights 0 and 2 (1 is the detail
  // light) as lights 1 and 2 with their fall-off.
  EXPECT_EQ(on, (TLines{"glLightf (0x4000, 0x1207, 1)", "glLightf (0x4000, 0x1208, 0)",
                        "glLightf (0x4000, 0x1209, 0)", "glEnable (0x4000)", "glLightf (0x4001, 0x1207, 0)",
                        "glLightf (0x4001, 0x1208, 1)", "glLightf (0x4001, 0x1209, 0.1)", "glEnable (0x4001)",
                        "glLightf (0x4002, 0x1207, 0)", "glLightf (0x4002, 0x1208, 1)",
                        "glLightf (0x4002, 0x1209, 0.1)", "glEnable (0x4002)", "glEnable (0xb50)"}));
  mpGL->mfEnableLighting(0);
  // The main lighting switch goes off first, then the three lights the first call turned on.
  EXPECT_EQ(mfCallsNamed({"glDisable"}),
            (TLines{"glDisable (0xb50)", "glDisable (0x4000)", "glDisable (0x4001)", "glDisable (0x4002)"}));
  // Nothing recorded: nothing to turn off.
  mpGL->mfEnableLighting(0);
  EXPECT_EQ(mfTakeCalls(), TLines{});
}

TEST_F(CGLBumpTest, MaterialsSetTheSidesTheyName)
{
  SLightMaterial material{};
  material.meSide = eLMS_Back;
  mpGL->mfSetMaterial(&material, 1);
  const TLines calls = mfCallsNamed({"glMaterialfv", "glMaterialf", "glEnable"});
  // Five material settings, then colour material and lighting turned on.
  ASSERT_EQ(calls.size(), 7u);
  // 0x405 is GL_BACK, from meSide.
  EXPECT_EQ(calls[0], "glMaterialfv (0x405, 0x1200, MEM)");
  EXPECT_EQ(calls[5], "glEnable (0xb57)");
  EXPECT_EQ(calls[6], "glEnable (0xb50)");
  // A null material turns it all off. The shininess is reset for both sides, 0x408, though the
  // material had set the back alone.
  mpGL->mfSetMaterial(nullptr, 0);
  const TLines off = mfCallsNamed({"glMaterialf", "glDisable"});
  EXPECT_EQ(off, (TLines{"glDisable (0xb57)", "glMaterialf (0x408, 0x1601, 0)", "glDisable (0xb50)"}));
}
}  // namespace
