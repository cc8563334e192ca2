// Effector layers: draw states, colour and alpha sources, texture-coordinate
// generators and modifiers, sequences, sky colours and special map names.
#include "EffectorTest.h"
#include "RenderDll/Common/Effectors/EfEval.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
using EfLayersTest = CEffectorTest;

TEST_F(EfLayersTest, DrawStates)
{
  // Each row gives the text after `Map = a`, the exact state expected and the message expected. A
  // null message means that the log is not checked.
  struct SCase
  {
    const char* mszLayer;
    // Blend factors share the low byte. ONE ZERO just replaces the target, so it counts as no
    // blending and keeps depth writing. A real blend drops depth writing, and the order matters:
    // DepthMask after the blend turns 0x65 into 0x165, but DepthMask before it is undone and 0x65
    // remains. A blend with one bad name leaves 0, while a bad DepthFunc or AlphaFunc name leaves
    // the default state as it was.
    uint32_t mnState;
    const char* mszMessage;
  } cases[] = {
      {"Blend (ONE ZERO)", eES_DepthWrite, nullptr},
      {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", 0x65, nullptr},
      {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA) DepthMask", 0x165, nullptr},
      {"DepthMask Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", 0x65, nullptr},
      {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA) DepthMask = false", 0x65, nullptr},
      {"Blend (SRC_ALPHA)", 0, "invalid Blend name 'SRC_ALPHA' in Effector 'Test'\n"},
      {"Blend (SRC_COLOR DST_COLOR)", 0x22,
       "unknown SRC BlendMode 'SRC_COLOR' in Effector 'Test', substituting ONE\n"},
      {"Blend (dst_color zero)", 0x13, nullptr},
      {"NoDepthTest", eES_NoDepthTest, nullptr},
      {"DepthFunc = Equal AlphaFunc = GE128 ClampTexCoords",
       eES_DepthWrite | eES_DepthEqual | eES_AlphaGE128 | eES_ClampTexCoords, nullptr},
      {"DepthFunc = Never", eES_DepthWrite, "unknown DepthFunc name 'Never' in Effector 'Test'\n"},
      {"AlphaFunc = GT1", eES_DepthWrite, "invalid AlphaFunc name 'GT1' in Effector 'Test'\n"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszLayer);
    // Without this, a message from an earlier row could satisfy the check of a later one.
    mHost.mLog.mfClear();
    CEffector* ef = mfCompile(std::string("Layer { Map = a ") + c.mszLayer + " }", eEfSkin);
    ASSERT_EQ(ef->mLayers.Num(), 1);
    EXPECT_EQ(ef->mLayers[0].mState, c.mnState);
    if (c.mszMessage)
    {
      EXPECT_TRUE(mfLogged(c.mszMessage));
    }
    // Every row compiles under the name 'Test', so the effector is dropped before the next text
    // takes that name.
    EfShutdown();
  }
}

TEST_F(EfLayersTest, ColourAndAlphaSources)
{
  struct SCase
  {
    const char* mszLayer;
    int meRgbGen;
    int meAlphaGen;
    // Fractions become bytes by multiplying by 255 and cutting: 0.5 gives 127.5, held as 127, and
    // 0.25 gives 63.75, held as 63. Values above 1 stop at 255, as the 7 shows. rgbGen fills the
    // first three bytes and AlphaGen the fourth; each leaves the other's at 0.
    uint8_t mColor[4];
    // Flags that must be set at least; further flags on the effector do not fail the row.
    uint32_t mnFlags;
    const char* mszMessage;
  } cases[] = {
      {"rgbGen 'Fixed' (0.5 0.25 1)", eRGB_Fixed, 0, {127, 63, 255, 0}, 0, nullptr},
      {"rgbGen = Fixed", eRGB_Fixed, 0, {255, 255, 255, 0}, 0,
       "missing RgbGen Fixed value in Effector 'Test' (use 1.0)\n"},
      {"rgbGen = DynLightingDiffuse", eRGB_DynLightingDiffuse, 0, {}, EF_LIGHTDIFFUSE | EF_DYNLIGHT, nullptr},
      {"rgbGen 'Wave' { Type = Triangle }", eRGB_Wave, 0, {}, 0, nullptr},
      {"rgbGen 'Wave' { Type = Zigzag }", eRGB_Identity, 0, {}, 0, "unknown wave form 'Zigzag'"},
      {"rgbGen = Purple", 0, 0, {}, 0, "unknown rgbGen parameter 'Purple' in Effector 'Test'\n"},
      {"rgbGen", 0, 0, {}, 0, "missing parameters for rgbGen in Effector 'Test' (Skipping)\n"},
      {"AlphaGen 'Fixed' (0.5)", 0, eALPHA_Fixed, {0, 0, 0, 127}, 0, nullptr},
      {"AlphaGen 'Fixed' (7)", 0, eALPHA_Fixed, {0, 0, 0, 255}, 0, nullptr},
      {"AlphaGen = Portal", 0, eALPHA_Portal, {}, 0, nullptr},
      {"AlphaGen = DynLightingSpecular", 0, eALPHA_DynLightingSpecular, {}, EF_DYNLIGHT, nullptr},
      {"AlphaGen = VertDecay", 0, 0, {}, 0, "missing AlphaGen VertDecay value in Effector 'Test' (use 1.0)\n"},
      {"AlphaGen", 0, 0, {}, 0, "missing parameters for AlphaGen in Effector 'Test' (Skipping)\n"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszLayer);
    mHost.mLog.mfClear();
    CEffector* ef = mfCompile(std::string("Layer { Map = a ") + c.mszLayer + " }", eEfSkin);
    ASSERT_EQ(ef->mLayers.Num(), 1);
    // An unknown wave form and an unknown rgbGen end differently: the first falls back to
    // eRGB_Identity, the second leaves the source at 0.
    const SEfLayer& layer = ef->mLayers[0];
    EXPECT_EQ(layer.meRgbGen, c.meRgbGen);
    EXPECT_EQ(layer.meAlphaGen, c.meAlphaGen);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(layer.mColor[i], c.mColor[i]) << i;
    EXPECT_EQ(ef->mFlags & c.mnFlags, c.mnFlags);
    if (c.mszMessage)
    {
      EXPECT_TRUE(mfLogged(c.mszMessage));
    }
    EfShutdown();
  }
}

TEST_F(EfLayersTest, DecayValuesAreHeldInTheirFields)
{
  // The height is signed 16 bits: values past it stop at its ends, so a tall
  // height never turns into a negative one (which would have no slope).
  struct SCase
  {
    const char* mszValues;
    int mnSource, mnFirst, mnSecond, mnHeight;
  };
  // The first two values are held to 0..1 and stored as bytes: 3 gives 255, -1 gives 0 and 0.25
  // gives 63. The third is cut to a whole number, 64.9 to 64, and held to -32768..32767.
  const SCase cases[] = {
      {"'TimeDecay' (0.5 3 100000)", eALPHA_TimeDecay, 127, 255, 32767},
      {"'VertDecay' (1 0 40000)", eALPHA_VertDecay, 255, 0, 32767},
      {"'VertDecay' (1 0 64.9)", eALPHA_VertDecay, 255, 0, 64},
      {"'VertDecay' (-1 0.25 -100000)", eALPHA_VertDecay, 0, 63, -32768},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszValues);
    CEffector* ef = mfCompile(std::string("Layer { Map = a AlphaGen ") + c.mszValues + " }", eEfSkin);
    const SEfLayer& layer = ef->mLayers[0];
    EXPECT_EQ(layer.meAlphaGen, c.mnSource);
    EXPECT_EQ(layer.mDecay[0], c.mnFirst);
    EXPECT_EQ(layer.mDecay[1], c.mnSecond);
    // One field serves both sources: it takes the third value of TimeDecay as well as that of
    // VertDecay.
    EXPECT_EQ(layer.mnDecayTime, c.mnHeight);
    EfShutdown();
  }
}

TEST_F(EfLayersTest, GeneratorsOperationsAndTypes)
{
  // Three of the four layers hold a mistake or a loose spelling. None of these may cost a layer,
  // and none may stop the parsing of the layers after it.
  CEffector* ef = mfCompile("Layer { Map = a tcGen = SphereMap TexColorOp = Modulate2X }\n"
                            "Layer { Map = b TexGen = Base TexColorOp = Blend Blend (ONE ONE) }\n"
                            "Layer { Map = c TexGen = Cube TexType = Basic Blend (ONE ONE) }\n"
                            "Layer { Map = d TexGen Blend (ONE ONE) }",
                            eEfSkin);
  ASSERT_EQ(ef->mLayers.Num(), 4);
  // The first layer says tcGen and the second TexGen; both words fill the same field.
  EXPECT_EQ(ef->mLayers[0].mSlots[0].meTexGen, (int)eTG_SphereMap);
  EXPECT_EQ(ef->mLayers[0].mSlots[0].meColorOp, (int)eCO_Modulate2X);
  EXPECT_EQ(ef->mLayers[1].mSlots[0].meTexGen, (int)eTG_Texture);
  EXPECT_EQ(ef->mLayers[1].mSlots[0].meColorOp, (int)eCO_Modulate) << "the unknown op leaves the default";
  EXPECT_TRUE(mfLogged("unknown TexColorOp parameter 'Blend' for TexColorOp in Effector 'Test' (Skipping)\n"));
  EXPECT_TRUE(mfLogged("unknown TexGen parameter 'Cube' in Effector 'Test'\n"));
  EXPECT_EQ(ef->mLayers[2].mSlots[0].meTexType, (int)eTT_Base) << "Basic begins with Base";
  // The word after TexGen in the last layer is the Blend keyword, which must not be taken as its
  // value.
  EXPECT_TRUE(mfLogged("missing parameters for TexGen in Effector 'Test' (Skipping)\n"));
  EXPECT_TRUE(ef->mFlags & EF_DYNAMIC) << "a sphere map moves with the eye";
}

TEST_F(EfLayersTest, BumpLayersNeedBumpMapping)
{
  const char* body = "Layer { Map = a } Layer { Map = b TexType = Bump BumpDetect = Red Blend (ONE ONE) }";
  CEffector* ef = mfCompile(body, eEfSkin);
  EXPECT_EQ(ef->mLayers.Num(), 1) << "dropped without a word";
  // No complaint about the texture either: the bump layer goes before a missing map could be
  // reported.
  EXPECT_FALSE(mfLogged("Couldn't load Texture 'b'"));
  EfShutdown();
  mpRender->mbBump = 1;
  ef = mfCompile(body, eEfSkin);
  // Reset before the ASSERT, which leaves the test on failure and would skip a later reset.
  mpRender->mbBump = 0;
  ASSERT_EQ(ef->mLayers.Num(), 2);
  EXPECT_TRUE(ef->mFlags & EF_BUMP);
  // The bump layer comes last in the body, so the newest load call is the one for its map.
  SNullCall load = mpRender->mfCallsOf("mfLoadTexture").back();
  EXPECT_EQ(load.mName, "b");
  // Recorded arguments are floats. These two bits lie 11 places apart, so the value fits the
  // 24-bit mantissa and comes back exactly.
  EXPECT_EQ((uint32_t)load.mArgs[0], 0x20000000u | 0x40000u);
  EXPECT_EQ(load.mArgs[1], 0xA0);
}

TEST_F(EfLayersTest, TexModStages)
{
  // Modifiers from all tcMod blocks go into one array of four per slot. Scroll and Rotate take 0
  // and 1, Stretch takes 2, Turbulence fails and takes none, and Transform takes 3. The last two
  // blocks then find the array full.
  CEffector* ef = mfCompile(
      "Layer { Map = a\n"
      " tcMod { Scroll { UScroll = 0.5 VScroll = -1 } Rotate { Angle = 30 Time = 2 } }\n"
      " tcMod { Stretch { Form = 1 Const = 1 Scale = 0.5 } Turbulence { Scale } }\n"
      " tcMod { Transform { VecsU (1 2 3) VecsV (4 5 6) } Scale }\n"
      " tcMod { Scale { UScale = 2 } }\n"
      " tcMod { Scroll { UScroll = 1 } }\n"
      "}",
      eEfSkin);
  const SEfTexSlot& slot = ef->mLayers[0].mSlots[0];
  EXPECT_EQ(slot.mTexMods[0].meType, (int)eTM_Scroll);
  EXPECT_EQ(slot.mTexMods[0].mfU, 0.5f);
  EXPECT_EQ(slot.mTexMods[0].mfV, -1.0f);
  EXPECT_EQ(slot.mTexMods[1].meType, (int)eTM_Rotate);
  EXPECT_EQ(slot.mTexMods[1].mfU, 30.0f);
  // Rotate has no field of its own for Time; it is kept as the frequency of the modifier's wave.
  EXPECT_EQ(slot.mTexMods[1].mWave.mfFreq, 2.0f);
  EXPECT_EQ(slot.mTexMods[2].meType, (int)eTM_Stretch);
  EXPECT_EQ(slot.mTexMods[2].mWave.meForm, 1);
  // A modifier without its values must not leave a gap: Transform, two modifiers after Stretch in
  // the text, sits right behind it in the array.
  EXPECT_TRUE(mfLogged("missing TexMod Turbulence parm in Effector 'Test'\n"));
  EXPECT_EQ(slot.mTexMods[3].meType, (int)eTM_Transform);
  EXPECT_EQ(slot.mTexMods[3].mVecV[2], 6.0f);
  EXPECT_TRUE(mfLogged("missing TexMod Scale parms in Effector 'Test'\n"));
  // One report for each of the last two blocks. The Scale without values is reported as missing
  // its values and does not add to this count.
  EXPECT_EQ(mfCount("too many TexMod stages in Effector 'Test'\n"), 2);
}

TEST_F(EfLayersTest, StretchWithoutAFormIsNotKept)
{
  CEffector* ef = mfCompile("Layer { Map = a tcMod { Stretch { Form = 9 } Scale { UScale = 2 VScale = 3 } } }",
                            eEfSkin);
  const SEfTexSlot& slot = ef->mLayers[0].mSlots[0];
  // The refused Stretch gives up its place, so the Scale that follows it in the text becomes
  // modifier 0.
  EXPECT_EQ(slot.mTexMods[0].meType, (int)eTM_Scale);
  EXPECT_TRUE(mfLogged("unknown wave form 9 in TexMod Stretch of Effector 'Test'\n"));
}

TEST_F(EfLayersTest, NumberedFrameSequences)
{
  mpRender->mnMissingFlags = 0x20000 | 0x4000;
  // Leaves a gap at 5, so a sequence running from 1 to 8 has files on both sides of a missing one.
  for (int i = 1; i <= 8; i++)
    if (i != 5)
      mpRender->mfAddTexture(("wat0" + std::to_string(i) + ".pcx").c_str());
  mpRender->mfMissTexture("wat05.pcx");
  // The number of '#' signs is the number of digits: wat##1-8.pcx asks for wat01.pcx onward,
  // wat#6-8.pcx for wat6.pcx. The start only indexes these bodies; each is compiled when mfForName
  // first asks for it, so the order of the lookups below decides the order of loads and messages.
  mfWrite("a.tes", mfScript({{"Water", "Layer { Sequence { Maps = wat##1-8.pcx Time = 0.1 Loop } }"},
                             {"Short", "Layer { Sequence { Maps = wat#6-8.pcx } }"},
                             {"Random", "Layer { Sequence { Maps = wat##6-8.pcx Random = -2 } }"},
                             {"Positive", "Layer { Sequence { Maps = wat##6-8.pcx Random = 5 } }"},
                             {"Cut", "Layer { Sequence { Maps = wat## } }"},
                             {"Single", "Layer { Sequence { Maps = wat03.pcx } }"},
                             {"NoMaps", "Layer { Sequence { Time = 1 } }"},
                             {"NoTime", "Layer { Sequence { Maps = wat##1-2.pcx Time } }"}}));
  mfStart();
  const SEfTexSlot& water = CEffector::mfForName("Water", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  // The first missing frame ends the sequence, even though wat06 to wat08 exist.
  EXPECT_EQ(water.mnFrames, 4) << "wat01 to wat04; wat05 is missing";
  EXPECT_STREQ(water.mpFirstFrame->mName, "wat01.pcx");
  EXPECT_EQ(water.mfFrameTime, 0.1f);
  EXPECT_EQ(water.mbLoop, 1);
  const STexture* t = water.mpFirstFrame;
  // Four steps from the first of four frames must lead back to it. Without the ring the walk would
  // run off the end.
  for (int i = 0; i < 4; i++)
    t = t->mpNextFrame;
  EXPECT_EQ(t, water.mpFirstFrame) << "a loop is a ring";
  ASSERT_NE(water.mSeqName.mpData, nullptr);
  // The pattern is kept as it was written, not the name of a single frame.
  EXPECT_STREQ(water.mSeqName.mpData, "wat##1-8.pcx");

  EXPECT_EQ(CEffector::mfForName("Short", -1, eEfSkin, 0)->mLayers.Num(), 0) << "one digit: wat6.pcx is not there";

  const SEfTexSlot& random = CEffector::mfForName("Random", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  EXPECT_EQ(random.mnFrames, 3);
  // With Random = -2 one of the first two frames is picked at load time; the third never is.
  EXPECT_TRUE(random.mpTexture == random.mpFirstFrame || random.mpTexture == random.mpFirstFrame->mpNextFrame);
  const SEfTexSlot& positive = CEffector::mfForName("Positive", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  // A positive value picks nothing at load time: the slot starts on its first frame and keeps the
  // number.
  EXPECT_EQ(positive.mpTexture, positive.mpFirstFrame);
  EXPECT_EQ(positive.mnRandom, 5);

  // A pattern that ends at its '#' run reads nothing past the text: frame 0.
  EXPECT_EQ(CEffector::mfForName("Cut", -1, eEfSkin, 0)->mLayers.Num(), 0);
  // This must stay ahead of the next lookup, because loading 'Single' would add a newer call. Two
  // '#' signs and frame 0 give the digits 00.
  EXPECT_EQ(mpRender->mfCallsOf("mfLoadTexture").back().mName, "wat00");
  const SEfTexSlot& single = CEffector::mfForName("Single", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  EXPECT_STREQ(single.mpTexture->mName, "wat03.pcx");
  // A name without '#' is an ordinary texture, so no list of frames is built.
  EXPECT_EQ(single.mpFirstFrame, nullptr);
  // The result is not needed; the lookup is what compiles the body and logs the message.
  CEffector::mfForName("NoMaps", -1, eEfSkin, 0);
  EXPECT_TRUE(mfLogged("missing Maps Sequence argument for layer 0 in Effector 'NoMaps'\n"));
  CEffector::mfForName("NoTime", -1, eEfSkin, 0);
  EXPECT_TRUE(mfLogged("missing Time Sequence argument for layer 0 in Effector 'NoTime'\n"));
}

// Two effectors whose sequences name the same frames share the texture
// records; each still plays its own range, and one's Loop does not close the
// other's, nor does the other's end cut the ring.
TEST_F(EfLayersTest, EffectorsOverOneSetOfFramesKeepTheirOwnSequences)
{
  mfWrite("a.tes", mfScript({{"Ring", "Layer { Sequence { Maps = w##1-4.tga Time = 1 Loop } }"},
                             {"Part", "Layer { Sequence { Maps = w##2-3.tga Time = 1 } }"}}));
  mfStart();
  // Not const, since mfSetFrame below changes the slot's mpTexture.
  SEfTexSlot& ring = CEffector::mfForName("Ring", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  SEfTexSlot& part = CEffector::mfForName("Part", -1, eEfSkin, 0)->mLayers[0].mSlots[0];
  ASSERT_EQ(ring.mnFrames, 4);
  ASSERT_EQ(part.mnFrames, 2);
  // mfFrameAt counts from 0, so 1 is w02.tga, the frame where Part begins.
  EXPECT_EQ(part.mpFirstFrame, ring.mfFrameAt(1)) << "one texture record per frame";
  // Each frame lasts one second. At 2.5 Ring is on frame 2, which is w03.tga, while Part has only
  // frames 0 and 1 and is over. At 4.5 Ring has gone through its four frames and is back on frame
  // 0.
  const struct
  {
    float mfTime;
    const char* mszRing;
    const char* mszPart;  // null: past its end
  } steps[] = {{0.5f, "w01.tga", "w02.tga"}, {1.5f, "w02.tga", "w03.tga"}, {2.5f, "w03.tga", nullptr},
               {3.5f, "w04.tga", nullptr},   {4.5f, "w01.tga", nullptr}};
  for (const auto& s : steps)
  {
    gEval.mfTime = s.mfTime;
    // New objects for each step, so a finished mark from an earlier step cannot carry over.
    SRenderObject ringObject{}, partObject{};
    // Both slots are set at the same time of the clock, one right after the other, so a change
    // that one made to the shared records would show in the other.
    ring.mfSetFrame(&ringObject, 0);
    part.mfSetFrame(&partObject, 0);
    ASSERT_NE(ring.mpTexture, nullptr) << s.mfTime;
    EXPECT_STREQ(ring.mpTexture->mName, s.mszRing) << s.mfTime;
    EXPECT_EQ(ringObject.mbSeqFinished, 0) << s.mfTime;
    if (s.mszPart)
    {
      ASSERT_NE(part.mpTexture, nullptr) << s.mfTime;
      EXPECT_STREQ(part.mpTexture->mName, s.mszPart) << s.mfTime;
    }
    else
      EXPECT_EQ(part.mpTexture, nullptr) << s.mfTime;
    EXPECT_EQ(partObject.mbSeqFinished, s.mszPart ? 0 : 1) << s.mfTime;
  }
  // gEval is global and outlives this test, so the clock is put back.
  gEval.mfTime = 0;
}

TEST_F(EfLayersTest, SkyColoursExistForTheFirstEightLayers)
{
  std::string body;
  for (int i = 0; i < 10; i++)
    body += "Layer { Map = a Blend (ONE ONE) SkyPointColor (0.5 0.5 0.5) SkyCornerColor = Red }\n";
  CEffector* ef = mfCompile(body, eEfSkin);
  EXPECT_EQ(ef->mLayers.Num(), 10);
  // Index 7 is the last layer with sky colours; layers 8 and 9 exist but have no place for theirs.
  EXPECT_EQ(CEffector::mSky.mPointColor[7][0], 0.5f);
  EXPECT_EQ(CEffector::mSky.mCornerColor[7][0], 1.0f);
  // Two per layer: one for the point colour and one for the corner colour.
  EXPECT_EQ(mfCount("for layer 8 ignored in Effector 'Test'"), 2);
  EXPECT_EQ(mfCount("for layer 9 ignored in Effector 'Test'"), 2);
  EXPECT_EQ(CEffector::mSky.mBorderColor[0], 0.0f) << "nothing past the colours was written";
}

TEST_F(EfLayersTest, SpecialMapNames)
{
  mfWrite("a.tes", mfScript({{"White", "Layer { Map = $WhiteImage }"},
                             {"Light", "Layer { Map = $Lightmap }"},
                             {"Proc0", "Layer { Map = $AutoProc TexType = Bump }"},
                             {"Pic", "Layer { Map = base } Layer { Map = $AutoPic TexType = Bump Blend (ONE ONE) }"},
                             {"Pic0", "Layer { Map = $AutoPic TexType = Bump }"},
                             {"Long", "Layer { Map = " + std::string(200, 'm') + " }"}}));
  // With bump mapping off, the bump layers would be dropped before their special map names are
  // looked at.
  mpRender->mbBump = 1;
  mfStart();
  // Adding this after the start is soon enough, because the effectors below are compiled at their
  // first lookup.
  STexture* white = mpRender->mfAddTexture("T00/white", 8, 8);
  EXPECT_EQ(CEffector::mfForName("White", -1, eEfSkin, 0)->mLayers[0].mSlots[0].mpTexture, white);
  EXPECT_EQ(CEffector::mfForName("Light", -1, eEfSkin, 0)->mLayers[0].mSlots[0].mpTexture, white);
  EXPECT_FALSE(mfLogged("$Lightmap specified in 'Light'")) << "model skins have no lightmap to miss";
  // $AutoProc and $AutoPic on layer 0 have no layer before them to work from, so the layer is
  // dropped. In 'Pic' the same name stands on layer 1, behind an ordinary map, and is accepted.
  EXPECT_EQ(CEffector::mfForName("Proc0", -1, eEfSkin, 0)->mLayers.Num(), 0);
  EXPECT_TRUE(mfLogged("$AutoProc map name specified for Layer 0 in Effector 'Proc0'\n", 5));
  CEffector* pic = CEffector::mfForName("Pic", -1, eEfSkin, 0);
  ASSERT_EQ(pic->mLayers.Num(), 2);
  EXPECT_TRUE(pic->mFlags & EF_AUTOPIC);
  EXPECT_EQ(mpRender->mfCallsOf("mfLoadTexture").back().mArgs[1], 0xA0);
  EXPECT_EQ(CEffector::mfForName("Pic0", -1, eEfSkin, 0)->mLayers.Num(), 0);
  EXPECT_TRUE(mfLogged("$AutoPic map name specified for Layer 0 in Effector 'Pic0'\n", 5));
  CEffector* longName = CEffector::mfForName("Long", -1, eEfSkin, 0);
  // 127 characters and the closing zero fill 128 bytes; the other 73 of the 200 are cut, and the
  // layer is still kept.
  EXPECT_EQ(mpRender->mfCallsOf("mfLoadTexture").back().mName, std::string(127, 'm')) << "cut to the map's size";
  EXPECT_EQ(longName->mLayers.Num(), 1);
  mpRender->mbBump = 0;
}

TEST_F(EfLayersTest, NameAndBumpSuffixAreBounded)
{
  const std::string name(63, 'n');
  mfWrite("a.tes", mfScript({{name, "Layer { Map = a }"}}));
  mpRender->mbBump = 1;
  mfStart();
  // Asks with 67 characters. The name is cut to 63 before the body is looked up, so it matches the
  // one in the script.
  CEffector* ef = CEffector::mfForName((name + "more").c_str(), -1, eEfSkin, 0);
  mpRender->mbBump = 0;
  EXPECT_EQ(std::string(ef->mName), name);
  EXPECT_TRUE(EffectorHasScript(ef));
}
}  // namespace
