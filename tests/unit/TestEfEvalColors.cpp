// Colour and alpha sources, fog factors and the fog a blended layer takes
// into its colours, against their formulas.
#include "EvalTest.h"
#include "RenderDll/Common/Renderer/LevelFog.h"

// Runs EvalColors on three vertices and compares the bytes it writes with values worked out by
// hand or in double precision. Run stores a colour and an alpha source in mLayer and evaluates it;
// ExpectColor then reads one vertex of mOutColors. The output is not cleared between runs, so
// bytes a source leaves alone still show the previous run, and some tests count on that. Lights,
// eye, object and fog must be in place before Run. The fog fixture adds a volume below a plane and
// either computes the factors or writes them straight into mFog.
class CEfEvalColorsTest : public CEvalTest
{
protected:
  SEfLayer mLayer{};

  void SetUp() override
  {
    CEvalTest::SetUp();
    SetVertex(0, 0, 0, 64, 0, 0, 1);
    SetVertex(1, 5, 0, 32, 1, 0, 0);
    SetVertex(2, -5, 2, -10, -1, 0, 0);
    const uint8_t client[3][4] = {{200, 100, 50, 77}, {255, 0, 128, 255}, {1, 2, 3, 4}};
    memcpy(mClient.data(), client, sizeof(client));
    // The 0xAB fill marks output nobody has written, so a test can tell an untouched vertex from
    // one that was given a colour.
    memset(mOutColors.data(), 0xAB, sizeof(TRBColor) * kMaxVerts);
  }

  void Run(int rgbGen, int alphaGen)
  {
    mLayer.meRgbGen = rgbGen;
    mLayer.meAlphaGen = alphaGen;
    EvalColors(&mLayer);
  }

  void ExpectColor(int i, int r, int g, int b, int a)
  {
    const uint8_t* c = mOutColors[i];
    EXPECT_EQ(c[0], r) << "vertex " << i;
    EXPECT_EQ(c[1], g) << "vertex " << i;
    EXPECT_EQ(c[2], b) << "vertex " << i;
    EXPECT_EQ(c[3], a) << "vertex " << i;
  }
};

TEST_F(CEfEvalColorsTest, ClientColoursAreScaledAndClamped)
{
  gEval.mfLightScale = 0.5f;
  Run(eRGB_FromClient, eALPHA_Identity);  // only colour sources 0 and 10 keep their alpha from it
  ExpectColor(0, 100, 50, 25, 255);
  // The light scale applies to colour only: 200 * 0.5 = 100, while the client alpha of 77 comes
  // through unscaled.
  Run(eRGB_FromClient, eALPHA_FromClient);
  ExpectColor(0, 100, 50, 25, 77);
  // A scale above 1 saturates instead of wrapping.
  gEval.mfLightScale = 2.0f;
  Run(eRGB_FromClient, eALPHA_FromClient);
  // 255 * 2 and 128 * 2 = 256 both stop at 255; a plain byte store would turn the 256 into 0.
  ExpectColor(1, 255, 0, 255, 255);
  ExpectColor(2, 2, 4, 6, 4);
  gEval.mfLightScale = 1.0f;
  Run(eRGB_OneMinusFromClient, eALPHA_OneMinusFromClient);  // writes no alpha at all
  // Alpha 77 is left over from vertex 0's earlier runs; an inverted alpha would read 255 - 77 =
  // 178. This check therefore depends on the order of the runs.
  ExpectColor(0, 55, 155, 205, 77);
  gColorsBGR = 1;
  Run(eRGB_FromClient, eALPHA_FromClient);
  // Only the first and third bytes change places; green and alpha keep theirs.
  ExpectColor(0, 50, 100, 200, 77);
}

TEST_F(CEfEvalColorsTest, ObjectFixedWaveAndIdentity)
{
  Run(eRGB_Object, eALPHA_Object);  // no object: nothing written
  ExpectColor(0, 0xAB, 0xAB, 0xAB, 0xAB);
  UseObject();
  const uint8_t color[4] = {10, 20, 30, 40};
  memcpy(mObject.mColor, color, 4);
  Run(eRGB_Object, eALPHA_Object);
  ExpectColor(2, 10, 20, 30, 40);
  Run(eRGB_OneMinusObject, eALPHA_OneMinusObject);
  ExpectColor(2, 245, 235, 225, 215);
  mLayer.mColor[0] = 1, mLayer.mColor[1] = 2, mLayer.mColor[2] = 3, mLayer.mColor[3] = 4;
  Run(eRGB_Fixed, eALPHA_Identity);  // the fixed colour keeps its own alpha
  ExpectColor(1, 1, 2, 3, 4);
  Run(eRGB_Identity, eALPHA_Fixed);
  ExpectColor(1, 255, 255, 255, 4);
  // Waves: a level above 1 saturates, never wraps.
  mLayer.mRgbWave = MakeWave(eWF_Square, 0.25f, 0.5f, 0, 0);       // 0.75
  mLayer.mAlphaWave = MakeWave(eWF_Square, 2.0f, 0.5f, 0, 0);      // 2.5
  gEval.mfLightScale = 0.5f;
  Run(eRGB_Wave, eALPHA_Wave);
  // Level plus amplitude gives 0.25 + 0.5 = 0.75, and 0.75 * 0.5 * 255 = 95.6 is cut to 95. The
  // alpha wave of 2.5 stops at 255.
  ExpectColor(0, 95, 95, 95, 255);
  // The wave is now -2 + 0.5 = -1.5, which must stop at 0 rather than wrap to a large byte.
  mLayer.mAlphaWave = MakeWave(eWF_Square, -2.0f, 0.5f, 0, 0);
  Run(eRGB_Wave, eALPHA_Wave);
  ExpectColor(0, 95, 95, 95, 0);
}

TEST_F(CEfEvalColorsTest, DiffuseLightingFromTheObjectsLight)
{
  UseObject();
  gEval.mLightDir[0] = 0.6f, gEval.mLightDir[1] = 0, gEval.mLightDir[2] = 0.8f;
  const float ambient[3] = {20, 40, 250}, directed[3] = {100, 200, 100};
  memcpy(gEval.mAmbient, ambient, sizeof(ambient));
  memcpy(gEval.mDirected, directed, sizeof(directed));
  // The ambient light is held both as floats and as bytes. Both must carry the same values here,
  // because the expected colours are built from the floats alone.
  gEval.mAmbientByte[0] = 20, gEval.mAmbientByte[1] = 40, gEval.mAmbientByte[2] = 250;
  Run(eRGB_LightingDiffuse, eALPHA_Identity);
  for (int i = 0; i < 3; i++)
  {
    // Gives 0.8, 0.6 and -0.6 for the three normals. Vertex 0 gets 20 + 80 = 100, 40 + 160 = 200
    // and 250 + 80 cut to 255; vertex 2 faces away and keeps the bare ambient colour.
    const double d = 0.6 * mNormals[i][0] + 0.8 * mNormals[i][2];
    int expect[3];
    for (int c = 0; c < 3; c++)
      expect[c] = d < 0 ? (int)ambient[c] : std::min(255, (int)(ambient[c] + d * directed[c]));
    ExpectColor(i, expect[0], expect[1], expect[2], 255);
  }
}

TEST_F(CEfEvalColorsTest, SpecularAlphaIsTheTableOrThePowerAndSaturates)
{
  CVarOverride shininess(CV_r_Shininess, "8");
  // The table has to be built after the override, since it is the shininess of 8 that the expected
  // power uses.
  EvalBuildSpecularTable();
  gEval.mEye[0] = 0, gEval.mEye[1] = 0, gEval.mEye[2] = 500;
  gEval.mSpecularDir[0] = 0, gEval.mSpecularDir[1] = 0.6f, gEval.mSpecularDir[2] = 0.8f;
  Run(eRGB_Identity, eALPHA_LightingSpecular);
  for (int i = 0; i < 3; i++)
  {
    // Reflects the light about the normal and takes the cosine to the eye. Vertex 0 gives (0,
    // -0.6, 0.8) against a view straight up z, so 0.8^8 * 255 is about 43; the other two come out
    // negative and expect 0.
    double l[3] = {0, 0.6, 0.8}, n[3] = {mNormals[i][0], mNormals[i][1], mNormals[i][2]}, v[3], ln = 0, len = 0;
    for (int c = 0; c < 3; c++)
      ln += l[c] * n[c], v[c] = (double)gEval.mEye[c] - mPositions[i][c], len += v[c] * v[c];
    double x = 0;
    for (int c = 0; c < 3; c++)
      x += (2 * ln * n[c] - l[c]) * v[c] / std::sqrt(len);
    const double term = x < 0 ? 0 : std::pow(x, 8);
    EXPECT_NEAR(mOutColors[i][3], std::min(255.0, term * 255), 2.0) << i;
  }
  // A cosine a little above 1 (from rounding) gives full alpha, not a wrap.
  gEval.mSpecularDir[0] = 0, gEval.mSpecularDir[1] = 0, gEval.mSpecularDir[2] = 1.02f;
  SetVertex(0, 0, 0, 0, 0, 0, 1);
  mRB.mnVerts = 1;
  Run(eRGB_Identity, eALPHA_LightingSpecular);
  EXPECT_EQ(mOutColors[0][3], 255);
}

TEST_F(CEfEvalColorsTest, DynamicSpecularAddsLightsWithinTheirRadius)
{
  CVarOverride shininess(CV_r_Shininess, "1");
  EvalBuildSpecularTable();
  mRB.mnVerts = 1;
  SetVertex(0, 0, 0, 0, 0, 0, 1);
  gEval.mEye[2] = 100;
  gEval.mSpecularDir[0] = 1;  // grazing: no base highlight
  SDynLight lights[2]{};
  // The falloff is 1 - d^2 / radius, here 1 - 25 / 100, so the radius is compared with the squared
  // distance. With shininess 1 and a cosine of 1 the alpha is 0.75 * 255 = 191.
  lights[0].mObjOrigin[2] = 5, lights[0].mfRadius = 100;   // d^2 = 25: attenuation 0.75
  // Same place and reach as the first light; if the flag did not exclude it, the sum would
  // saturate at 255 instead of 191.
  lights[1].mObjOrigin[2] = 5, lights[1].mfRadius = 100, lights[1].mnFlags = kLightNoObjects;
  gEval.mpLights = lights;
  gEval.mnLights = 2;
  Run(eRGB_Identity, eALPHA_DynLightingSpecular);
  EXPECT_NEAR(mOutColors[0][3], (int)(1.0 * 0.75 * 255), 1);
  lights[0].mfRadius = 20;  // 25 > 20: out of reach
  Run(eRGB_Identity, eALPHA_DynLightingSpecular);
  EXPECT_EQ(mOutColors[0][3], 0);
  gEval.mnViewFlags = kViewNoDynSpecular;
  // A marker: with the view flag set the source must still write 0, not leave the old alpha
  // standing.
  mOutColors[0][3] = 9;
  Run(eRGB_Identity, eALPHA_DynLightingSpecular);
  EXPECT_EQ(mOutColors[0][3], 0);
}

TEST_F(CEfEvalColorsTest, DynamicSpecularPastTheIntRangeSaturates)
{
  // A normal longer than 1 (a scaled model) reflects to a cosine of about
  // 3.5, whose 20th power times 255 lies far past the int range.
  CVarOverride shininess(CV_r_Shininess, "20");
  EvalBuildSpecularTable();
  mRB.mnVerts = 1;
  // Reflecting (0, 0, 1) about a normal of length 1.5 gives 2 * 1.5 * 1.5 - 1 = 3.5 along z,
  // straight at the eye.
  SetVertex(0, 0, 0, 0, 0, 0, 1.5f);
  gEval.mEye[2] = 100;
  gEval.mSpecularDir[0] = 1;  // no base highlight
  SDynLight light{};
  light.mObjOrigin[2] = 5, light.mfRadius = 100;
  gEval.mpLights = &light;
  gEval.mnLights = 1;
  Run(eRGB_Identity, eALPHA_DynLightingSpecular);
  EXPECT_EQ(mOutColors[0][3], 255);
}

TEST_F(CEfEvalColorsTest, VertDecayFadesDownFromTheTop)
{
  mLayer.mDecay[0] = 255, mLayer.mDecay[1] = 0;
  struct SCase
  {
    int16_t mnHeight;
    int mAlpha[3];  // vertices at the top, 32 below, 74 below
  };
  // Alpha falls linearly from mDecay[0] to mDecay[1] over the height: 32 below the top of a 128
  // fade gives 255 * 0.75 = 191. With a height of zero or less only the topmost vertex keeps the
  // start value.
  const SCase cases[] = {{64, {255, 127, 0}}, {128, {255, 191, 107}}, {0, {255, 0, 0}}, {-5, {255, 0, 0}}};
  for (const SCase& c : cases)
  {
    mLayer.mnDecayTime = c.mnHeight;
    Run(eRGB_Identity, eALPHA_VertDecay);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(mOutColors[i][3], c.mAlpha[i]) << "height " << c.mnHeight << " vertex " << i;
  }
}

// Adds a fog volume to the colour setup. Vertex 0 at z 64 lies above the plane, vertices 1 and 2
// at z 32 and -10 lie below it, so both sides are covered.
class CEfEvalFogTest : public CEfEvalColorsTest
{
protected:
  SLevelFog mFogVolume{};

  void SetUp() override
  {
    CEfEvalColorsTest::SetUp();
    mFogVolume.mPlaneNormal[2] = -1;  // fog below z = 40
    mFogVolume.mfPlaneDist = -40;
    mFogVolume.mfDistFactor = 1.0f / 64;
    mFogVolume.mColor[0] = 10, mFogVolume.mColor[1] = 20, mFogVolume.mColor[2] = 30, mFogVolume.mColor[3] = 255;
    mFogVolume.mfColor[0] = 0.5f, mFogVolume.mfColor[1] = 1.0f, mFogVolume.mfColor[2] = 0.25f;
    mRB.mpFog = &mFogVolume;
  }

  // The factor of vertex i from the definition, in double precision.
  double RefFactor(int i, double k)
  {
    // Depths of eye and vertex below the plane, scaled by k; negative means above the fog. A
    // vertex above it gets no fog even when the eye is inside.
    double e = (-gEval.mEye[2] + 40) * k, h = (-mPositions[i][2] + 40) * k;
    if (h < 0)
      return 0;
    double len = 0;
    for (int c = 0; c < 3; c++)
      len += ((double)gEval.mEye[c] - mPositions[i][c]) * ((double)gEval.mEye[c] - mPositions[i][c]);
    len = std::sqrt(len);
    // Distance times mean depth. From outside, h / (h - e) is the share of the ray inside the fog:
    // eye 90 and vertex 2 at -10 give 50 / 100, so half the distance counts, at mean depth h / 2.
    const double f = e >= 0 ? (h + e) * len * 0.5 : h / (h - e) * len * h * 0.5;
    return std::min(f, 1.0);
  }
};

TEST_F(CEfEvalFogTest, FactorsFromTheEyeInsideAndOutside)
{
  const float eyes[] = {20.0f, 90.0f};
  for (float eyeZ : eyes)
  {
    gEval.mEye[0] = 1, gEval.mEye[1] = 2, gEval.mEye[2] = eyeZ;
    mFogVolume.mfDistFactor = 1.0f / 4096;
    EvalFogFactors();
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(mFog[i], RefFactor(i, 1.0 / 4096), 1e-4) << "eye " << eyeZ << " vertex " << i;
  }
  EXPECT_EQ(mFog[0], 0.0f);  // above the fog
  // A FogGen wave rewrites the distance factor: 2 / w^2 with an axis.
  mFogVolume.mFogGen = MakeWave(eWF_Square, 30, 2, 0, 0);  // 32
  mFogVolume.mnAxis = 1;
  // The eye is still at 90 from the loop, and vertex 2 now reaches about 2.4, so this pass also
  // covers the clamp to 1.
  EvalFogFactors();
  EXPECT_FLOAT_EQ(mFogVolume.mfDistFactor, 2.0f / (32 * 32));
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(mFog[i], RefFactor(i, 2.0 / 1024), 1e-4);
  CVarOverride noFog(CV_r_NoFog, "1");
  EvalFogFactors();
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(mFog[i], 0.0f);
}

TEST_F(CEfEvalFogTest, FogLayersAndBlendedCopies)
{
  const float factors[3] = {0.0f, 0.5f, 1.0f};
  memcpy(mFog.data(), factors, sizeof(factors));
  // Generators are given by number here. With factor 0.5 the first run puts the fog's byte colour
  // beside alpha 0.5 * 255 = 127; the third scales mfColor by the factor, as in 0.5 * 0.5 * 255 =
  // 63.
  Run(7, 8);
  ExpectColor(1, 10, 20, 30, 127);
  Run(8, 9);
  ExpectColor(1, 127, 127, 127, 255);
  Run(9, 10);
  ExpectColor(1, 63, 127, 31, 255);
  // A blended copy carries its class in the word before the cloud size.
  struct SCase
  {
    int mnClass;
    int mColor[4];
  };
  // Starting from white with alpha 200 and factor 0.5, a modulating copy fades its colour, an
  // alpha copy its alpha, and a premultiplied copy both.
  const SCase cases[] = {{eBC_Modulating, {127, 127, 127, 200}},
                         {eBC_Premultiplied, {127, 127, 127, 100}},
                         {eBC_Alpha, {255, 255, 255, 100}}};
  for (const SCase& c : cases)
  {
    SEfLayer& copy = mRB.mLayerCopies[2];
    // The class is an int kept in the bytes of a float field, so it is copied bit for bit; an
    // assignment would convert it.
    memcpy(&copy.mfCloudsDepth, &c.mnClass, sizeof(int));
    copy.meRgbGen = eRGB_Identity;
    copy.meAlphaGen = eALPHA_Fixed;
    copy.mColor[3] = 200;
    // Cleared for each case so that the 1 checked below comes from this call.
    mRB.mbFogDone = 0;
    EvalColors(&copy);
    ExpectColor(1, c.mColor[0], c.mColor[1], c.mColor[2], c.mColor[3]);
    EXPECT_EQ(mRB.mbFogDone, 1);
  }
  // The effector's own layer is never adjusted.
  mRB.mbFogDone = 0;
  Run(eRGB_Identity, eALPHA_Identity);
  ExpectColor(1, 255, 255, 255, 255);
  EXPECT_EQ(mRB.mbFogDone, 0);
}
