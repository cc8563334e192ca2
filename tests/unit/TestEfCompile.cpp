// Compiling effectors: lookup and templates, the body and its parameters,
// waves and deformations, statements without arguments, and preparation.
#include "EffectorTest.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"

namespace
{
using EfCompileTest = CEffectorTest;

// Drives the effector compiler from script text to finished records and checks what comes out.
// Most tests write a body, start the effector system, look the name up through
// CEffector::mfForName or the fixture's mfCompile, and then read the layers, flags and sort value
// of the CEffector. Textures and lightmaps are registered with the null renderer before the
// lookup, because the lookup is what compiles and loads. Table-driven tests clear the log before a
// case and call EfShutdown after it, so that neither messages nor a compiled record of the same
// name reach the next one.
TEST_F(EfCompileTest, SameNameClassAndLightmapGiveTheSameRecord)
{
  mfSetLevelLightmaps(3);
  mpRender->mfAddTexture("stone");
  mfWrite("a.tes", mfScript({{"Stone", "Layer { Map = $Lightmap }\nLayer { Map = stone Blend (DST_COLOR ZERO) }"}}));
  mfStart();
  // The lookup matches names without regard to case, and class and lightmap number are both part
  // of the match. Here lightmap 1 of three is asked for, so the record must carry
  // gpEfLevelLightmaps[1].
  CEffector* one = CEffector::mfForName("Stone", 1, eEfWorld, 0);
  EXPECT_EQ(CEffector::mfForName("stone", 1, eEfWorld, 0), one);
  EXPECT_EQ(one->mpLightmap, gpEfLevelLightmaps[1]);
  EXPECT_NE(CEffector::mfForName("Stone", 1, eEfSkin, 0), one) << "another class";

  // The load count is taken before the second lookup. If lightmap 2 made the compiler run the
  // script again, "stone" would be requested once more and the count at the end would differ.
  const size_t loads = mpRender->mfCallsOf("mfLoadTexture").size();
  CEffector* two = CEffector::mfForName("Stone", 2, eEfWorld, 0);
  ASSERT_NE(two, one);
  EXPECT_EQ(two->mnLightmap, 2);
  EXPECT_EQ(two->mpLightmap, gpEfLevelLightmaps[2]);
  EXPECT_EQ(two->mLayers.Num(), one->mLayers.Num()) << "copied from the first";
  // The copy gets a layer array of its own. With a shared array, putting lightmap 2 into slot 0 of
  // the copy would also change the record made for lightmap 1.
  EXPECT_NE(two->mLayers.mpData, one->mLayers.mpData) << "a deep copy";
  EXPECT_EQ(two->mLayers[0].mSlots[0].mpTexture, gpEfLevelLightmaps[2]) << "the lightmap slot swapped";
  EXPECT_EQ(one->mLayers[0].mSlots[0].mpTexture, gpEfLevelLightmaps[1]);
  EXPECT_EQ(mpRender->mfCallsOf("mfLoadTexture").size(), loads) << "copied, not compiled again";
}

TEST_F(EfCompileTest, LightmapNumberEqualToTheCountIsNone)
{
  // Two lightmaps have the numbers 0 and 1, so 2 is the first number out of range. The effector
  // must come out with -1 and a null lightmap instead of reading past the table.
  mfSetLevelLightmaps(2);
  mpRender->mfAddTexture("wall");
  mfWrite("a.tes", mfScript({{"Wall", "Layer { Map = $Lightmap }"}}));
  mfStart();
  CEffector* ef = CEffector::mfForName("Wall", 2, eEfWorld, 0);
  EXPECT_EQ(ef->mnLightmap, -1) << "out of range: no lightmap";
  EXPECT_EQ(ef->mpLightmap, nullptr);
  // A $Lightmap slot without a lightmap still gets a texture, T00/white, so the layer stays in
  // place and is not dropped as a failed one would be.
  EXPECT_EQ(ef->mLayers[0].mSlots[0].mpTexture, mpRender->mfAddTexture("T00/white", 8, 8));
  EXPECT_TRUE(mfLogged("$Lightmap specified in 'Wall', no lightmap found in Level file (probably need to re-BSP)\n"));
}

TEST_F(EfCompileTest, NameWithoutBodyIsBuiltFromItsTexture)
{
  mfSetLevelLightmaps(1);
  mpRender->mfAddTexture("Walls/brick", 32, 16);
  mfStart();
  // No script declares this name, so the compiler takes it for a texture name and makes up the
  // layers itself. What it makes depends on class and lightmap: a world surface with a lightmap
  // gets two layers, a skin one.
  CEffector* world = CEffector::mfForName("Walls/brick", 0, eEfWorld, 0);
  EXPECT_TRUE(world->mFlags & EF_NOSCRIPT);
  ASSERT_EQ(world->mLayers.Num(), 2) << "the lightmap, then the texture over it";
  EXPECT_EQ(world->mLayers[0].mSlots[0].mpTexture, gpEfLevelLightmaps[0]);
  EXPECT_TRUE(world->mLayers[0].mSlots[0].mbLightmap);
  // The mask leaves just the blend factors for the comparison. DST_COLOR with ZERO multiplies the
  // texture by the lightmap drawn before it; depth writing is off because the first layer has
  // covered the same surface.
  EXPECT_EQ(world->mLayers[1].mState & 0xFF, (uint32_t)(eSRC_DST_COLOR | eDST_ZERO));
  EXPECT_FALSE(world->mLayers[1].mState & eES_DepthWrite);
  // The same pass type that PreparationOutcomes expects for a scripted lightmap layer followed by
  // a multiplied texture, so generated and scripted layers go through the same preparation.
  EXPECT_EQ(world->mnPassType, 4);
  EXPECT_TRUE(world->mFlags & EF_USESLIGHTMAP);

  // The class differs, so this lookup builds a second record from the same texture.
  // EFC_TRANSLUCENT asks for fixed colour with alpha 127 and alpha blending, yet EF_LIGHTDIFFUSE
  // is still set on the effector.
  CEffector* skin = CEffector::mfForName("Walls/brick", -1, eEfSkin, EFC_TRANSLUCENT);
  ASSERT_EQ(skin->mLayers.Num(), 1);
  const SEfLayer& layer = skin->mLayers[0];
  EXPECT_EQ(layer.meRgbGen, (int)eRGB_Fixed) << "translucent wins over lighting";
  EXPECT_EQ(layer.mColor[3], 127);
  EXPECT_EQ(layer.mState & 0xFF, (uint32_t)(eSRC_SRC_ALPHA | eDST_ONE_MINUS_SRC_ALPHA));
  EXPECT_TRUE(skin->mFlags & EF_LIGHTDIFFUSE);
  // The skin was looked up last, so the last recorded load is its own and not the one made for the
  // world surface.
  SNullCall load = mpRender->mfCallsOf("mfLoadTexture").back();
  EXPECT_EQ(load.mName, "Walls/brick");
  EXPECT_EQ(load.mArgs[0], 3) << "no mipmaps outside world surfaces";
  int w = 0, h = 0;
  // The size comes from the texture, registered above as 32 by 16, since a generated effector has
  // no script to give one.
  EXPECT_TRUE(EffectorImageSize(skin, &w, &h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
}

TEST_F(EfCompileTest, BumpBodyIsPreferredWithBumpMapping)
{
  mpRender->mfAddTexture("plain");
  mpRender->mfAddTexture("bumped");
  // Both bodies exist in the script file, so which texture ends up in the layer shows which body
  // was chosen for the name "Rock".
  mfWrite("a.tes", mfScript({{"Rock", "Layer { Map = plain }"}, {"Rock_bump", "Layer { Map = bumped }"}}));
  mfStart();
  EXPECT_EQ(CEffector::mfForName("Rock", -1, eEfSkin, 0)->mLayers[0].mSlots[0].mpTexture->mName,
            std::string("plain"));
  mpRender->mbBump = 1;
  // The second lookup uses another class on purpose. Asking for "Rock" as a skin again would
  // return the record already compiled without bump mapping, and the changed setting would not
  // show.
  EXPECT_EQ(CEffector::mfForName("Rock", -1, eEfWorld, 0)->mLayers[0].mSlots[0].mpTexture->mName,
            std::string("bumped"));
  mpRender->mbBump = 0;
}

TEST_F(EfCompileTest, SortCullAndFlags)
{
  // One row gives the text inside a Params block and the state expected afterwards. Sort 3 and
  // cull 0 are what an effector has when the statement is absent or its sort is refused.
  struct SCase
  {
    const char* mszParams;
    // A numeric Sort is stored six higher than written: 3 and 0x3 both give 9. The value -5 is
    // refused as bad and 10 as out of range, and both leave the sort at 3. Named sorts give their
    // own value, such as Decal 4 or nearest 15.
    int mnSort;
    // Backside gives 1, TwoSided 2 and FrontFaces 0. A Cull statement with a wrong or missing
    // argument leaves 0 but still sets EF_CULLSET, so it counts as a choice made by the script.
    int meCull;
    uint32_t mnFlags;
    // Null means that the row makes no claim about the log, not that the log must be empty.
    const char* mszMessage;
  } cases[] = {
      {"Sort = 3", 9, 0, 0, nullptr},
      {"Sort = -5", 3, 0, 0, "Bad Sort value '-5' in Effector 'Test'\n"},
      {"Sort = 0x3", 9, 0, 0, nullptr},
      {"Sort = 10", 3, 0, 0, "Sort value '10' out of range in Effector 'Test'\n"},
      {"Sort = Banner", 6, 0, 0, nullptr},
      {"Sort = nearest", 15, 0, 0, nullptr},
      {"Sort = Sideways", 3, 0, 0, "Bad Sort value 'Sideways' in Effector 'Test'\n"},
      {"Sort", 3, 0, 0, "missing Sort argument in Effector 'Test'\n"},
      {"Sort = Decal", 4, 0, EF_POLYOFFSET, nullptr},
      {"PolygonOffset", 4, 0, EF_POLYOFFSET, nullptr},
      {"Portal", 1, 0, 0, nullptr},
      {"FogOnly", 12, 0, EF_FOGONLY | EF_LAYERED, nullptr},
      {"Cull = Backside", 3, 1, EF_CULLSET, nullptr},
      {"Cull = TwoSided", 3, 2, EF_CULLSET, nullptr},
      {"Cull = FrontFaces", 3, 0, EF_CULLSET, nullptr},
      {"Cull = Sideways", 3, 0, EF_CULLSET, "invalid Cull parm 'Sideways' in Effector 'Test'\n"},
      {"Cull", 3, 0, EF_CULLSET, "missing Cull argument in Effector 'Test'\n"},
      {"NoMipmaps NoSpots NoDeformEdges NoDetail", 3, 0,
       EF_NOMIPMAPS | EF_NOSPOTS | EF_NODEFORMEDGES | EF_NODETAIL, nullptr},
      // An unknown word ends the block; the rest of the body is still read.
      {"Bogus Sort = Sky", 3, 0, 0, "Found token 'Bogus Sort = Sky"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszParams);
    mHost.mLog.mfClear();
    // The second Params block is there to prove that a bad statement in the first does not end the
    // body. For "Bogus Sort = Sky" the first block stops at the unknown word, so the sort stays at
    // 3, but NoSpots from the second block is still applied.
    CEffector* ef = mfCompile(std::string("Params { ") + c.mszParams + " }\nParams { NoSpots }");
    EXPECT_EQ(ef->mnSort, c.mnSort);
    EXPECT_EQ(ef->meCull, c.meCull);
    // EF_NOSPOTS is taken out on both sides because the added second block sets it in all rows.
    // The other flags must match exactly, so an unexpected extra flag fails the case too.
    EXPECT_EQ(ef->mFlags & ~(uint32_t)EF_NOSPOTS, c.mnFlags & ~(uint32_t)EF_NOSPOTS);
    EXPECT_TRUE(ef->mFlags & EF_NOSPOTS) << "the second block was read";
    if (c.mszMessage)
    {
      EXPECT_TRUE(mfLogged(c.mszMessage));
    }
    // Drops the compiled record. Otherwise the next case would ask for the same name and class and
    // could be given this one back.
    EfShutdown();
  }
}

TEST_F(EfCompileTest, CreateFlagsChooseTheCullingUnlessTheScriptDoes)
{
  // "Free" has an empty body and so leaves culling to the creation flags; "Set" chooses None
  // itself.
  mfWrite("a.tes", mfScript({{"Free", ""}, {"Set", "Params { Cull = None }"}}));
  mfStart();
  // EFC_CULLBACK gives 1 and EFC_NOCULL gives 2. "Free" is asked for under two classes because a
  // second lookup in the same class would find the first record, whatever flags it passes.
  EXPECT_EQ(CEffector::mfForName("Free", -1, eEfWorld, EFC_CULLBACK)->meCull, 1);
  EXPECT_EQ(CEffector::mfForName("Free", -1, eEfSkin, EFC_NOCULL)->meCull, 2);
  // Cull = None gives 2 and has to survive EFC_CULLBACK, which would have made it 1.
  EXPECT_EQ(CEffector::mfForName("Set", -1, eEfWorld, EFC_CULLBACK)->meCull, 2);
}

TEST_F(EfCompileTest, StatementsWithoutArgumentsAreReportedAndSkipped)
{
  // These rows leave out an argument, a name or a wave type. The row with Type = Sin is the valid
  // counterpart and has no message to look for.
  struct SCase
  {
    const char* mszParams;
    const char* mszMessage;
  } cases[] = {
      {"Material", "missing Material name in Effector 'Test'\n"},
      {"LightMaterial", "missing LightMaterial name in Effector 'Test'\n"},
      {"TessSize", "missing TessSize argument in Effector 'Test'\n"},
      {"SkyBox", "missing SkyBox argument in Effector 'Test'\n"},
      {"SkyBorderColor", "missing SkyBorderColor argument in Effector 'Test'\n"},
      {"Lightning", "missing Lightning name in Effector 'Test'\n"},
      {"Detail", "missing Detail argument in Effector 'Test'\n"},
      {"BumpEval", "missing BumpEval argument in Effector 'Test'\n"},
      {"FogGen { Type = Sin }", nullptr},
      {"FogGen { Amp = 1 }", "missing wave Type in Effector 'Test'\n"},
      {"FogGen { Type }", "missing wave Type value in Effector 'Test'\n"},
      {"DeformVertexes", "missing DeformVertexes type in Effector 'Test' (skipping)\n"},
      {"SndEnvironment", "missing SndEnvironment argument in Effector 'Test'\n"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszParams);
    mHost.mLog.mfClear();
    // Sort = Water follows in the same block, directly after the faulty statement. If the reader
    // took "Sort" for the missing argument, or gave up on the block, the sort would not become
    // eS_Water.
    CEffector* ef = mfCompile(std::string("Params { ") + c.mszParams + " Sort = Water }");
    EXPECT_EQ(ef->mnSort, (int)eS_Water) << "reading went on";
    if (c.mszMessage)
    {
      EXPECT_TRUE(mfLogged(c.mszMessage));
    }
    EfShutdown();
  }
}

TEST_F(EfCompileTest, BodyStatementsWithoutNames)
{
  // One body holds all the faulty statements, so each message also shows that the reader got past
  // the statements before it. CurFlare is followed by the word Layer, which must not be taken for
  // its name, and Layer itself ends the text without a block.
  CEffector* ef = mfCompile("Orient { } LightStyle { } DeclareMaterial { } DeclareLightMaterial { } "
                            "TexProcedure { } TexProcedure 'Water' { } TexProcedure '::W' { } CurFlare Layer");
  EXPECT_TRUE(mfLogged("missing Orients number in Orient Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing LightStyle number in LightStyles Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing Material name in 'Materials' Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing DeclareLightMaterial name in Effector 'Test' (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing TexProcedure name in Procedures Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("unknown procedure name for class (Water) in Procedure Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("unknown procedure class (::W) in Procedure Effector (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing CurFlare name in Effector 'Test' (skipping)!\n"));
  EXPECT_TRUE(mfLogged("missing Layer block in Effector 'Test'\n"));
  // A refused statement must leave no trace on the effector, so the flags for orients and texture
  // procedures stay clear.
  EXPECT_FALSE(ef->mFlags & (EF_ORIENT | EF_PROC1 | EF_PROC2));
}

TEST_F(EfCompileTest, WavesAndDeformations)
{
  // Five DeformVertexes statements are given and two survive. The first Wave and Bulge are kept;
  // Squeeze has an unknown wave form, the second Wave uses InvHill, which cannot drive a
  // deformation, and Twist is no known type. The three statements after them show how fog, normal
  // and bump waves treat good and bad forms.
  CEffector* ef = mfCompile(
      "Params {\n"
      " DeformVertexes 'Wave' { Div = 0 DeformGen { Type = Sin Amp = 2 Freq = 0.5 Clamp } }\n"
      " DeformVertexes 'Bulge' { Div = 4 }\n"
      " DeformVertexes 'Squeeze' { DeformGen { Type = Wobble } }\n"
      " DeformVertexes 'Wave' { DeformGen { Type = InvHill } }\n"
      " DeformVertexes 'Twist' { }\n"
      " FogGen { Type = InverseSawTooth Level = 1 Phase = 0.25 }\n"
      " Normal 'Wave' { Type = Bogus }\n"
      " BumpEval 'Wave' { Type = InvSawTooth }\n"
      "}");
  ASSERT_EQ(ef->mDeforms.Num(), 2);
  const SEfDeform& wave = ef->mDeforms[0];
  EXPECT_EQ(wave.meType, (int)eDT_Wave);
  // The record stores the inverse of Div. Zero cannot be inverted, so it is logged and gives 100,
  // as a Div of 0.01 would; the Div of 4 below gives 0.25.
  EXPECT_EQ(wave.mfDivInv, 100.0f);
  EXPECT_EQ(wave.mWave.meForm, (int)eWF_Sin);
  EXPECT_EQ(wave.mWave.mfAmp, 2.0f);
  EXPECT_EQ(wave.mWave.mfFreq, 0.5f);
  EXPECT_EQ(wave.mWave.mbClamp, 1);
  EXPECT_EQ(ef->mDeforms[1].meType, (int)eDT_Bulge) << "Bulge draws without a wave form";
  EXPECT_EQ(ef->mDeforms[1].mfDivInv, 0.25f);
  EXPECT_TRUE(mfLogged("illegal div value of 0 in DeformVertexes command for Effector 'Test'\n"));
  EXPECT_TRUE(mfLogged("unknown wave form 'Wobble' in Effector 'Test'\n"));
  EXPECT_TRUE(mfLogged("Unknown deform type Twist in Effector 'Test' (skipping)\n"));
  // Two refusals carry this text. Twist is not among them, since its type is rejected before a
  // wave matters, and neither is Bulge, which needs none.
  EXPECT_EQ(mfCount("without a usable DeformGen wave"), 2) << "Squeeze with no form, Wave with InvHill";
  // InverseSawTooth and InvSawTooth are both accepted spellings: the fog wave uses the long one
  // here, the BumpEval wave the short one.
  EXPECT_EQ(ef->mFogGen.meForm, (int)eWF_InvSawTooth);
  EXPECT_EQ(ef->mFogGen.mfPhase, 0.25f);
  EXPECT_EQ(ef->meNormal, (int)eNRM_Geometry) << "a refused wave leaves the normal as it was";
  EXPECT_EQ(ef->meBumpEval, (int)eBE_Wave);
  EXPECT_TRUE(ef->mFlags & EF_DYNAMIC);
}

TEST_F(EfCompileTest, SkyBoxLightningAndNormals)
{
  // Puts the sky, lightning, normal and sound statements into one block. SndVolume stands last in
  // the Lightning block without its numbers, and the statements on the following line must still
  // be read.
  CEffector* ef = mfCompile(
      "Params { SkyBox = env/night SkySmoothZone1 = 5 SkyBorderColor = Red\n"
      " Lightning 'bolt' { Map = flash Distance = 100 Delay (1 3) SndVolume }\n"
      " Normal 'Custom' (0 0 -1) BumpScale = 0.5 SndEnvironment = cave TessSize = 0x20 }");
  EXPECT_TRUE(ef->mFlags & EF_SKY);
  EXPECT_EQ(ef->mnSort, (int)eS_Sky);
  // Sky and lightning data go into static members of CEffector, not into the effector compiled.
  // The effector itself just gets flags and its sort, so a later sky script works on the same
  // record.
  const SEfSky& sky = CEffector::mSky;
  EXPECT_EQ(sky.mbGiven, 0);
  ASSERT_NE(sky.mpBox[0], nullptr);
  // The one SkyBox name is extended by a suffix for the six faces, from _rt at index 0 to _dn at
  // index 5.
  EXPECT_STREQ(sky.mpBox[0]->mName, "env/night_rt");
  EXPECT_STREQ(sky.mpBox[5]->mName, "env/night_dn");
  // The script sets SkySmoothZone1 alone, so 2048 here is the value a sky has without a statement
  // for it.
  EXPECT_EQ(sky.mfSmoothZone0, 2048.0f);
  EXPECT_EQ(sky.mfSmoothZone1, 5.0f);
  EXPECT_EQ(sky.mnSmoothLayersMask, 1);
  EXPECT_EQ(sky.mBorderColor[0], 1.0f);
  // The script gives no point colours, so this is a preset one; 0.988235 is 252/255.
  EXPECT_FLOAT_EQ(sky.mPointColor[0][1], 0.988235f);
  const SEfLightning& l = CEffector::mLightning;
  EXPECT_STREQ(l.mMap, "flash");
  EXPECT_TRUE(ef->mFlags & EF_LIGHTNING);
  // A range given as one number fills both ends, so Distance = 100 gives 100 and 100, while Delay
  // (1 3) keeps its two numbers apart.
  EXPECT_EQ(l.mfDistanceMin, 100.0f);
  EXPECT_EQ(l.mfDistanceMax, 100.0f);
  EXPECT_EQ(l.mfDelayMin, 1.0f);
  EXPECT_EQ(l.mfDelayMax, 3.0f);
  // No statement in the block sets the sound delay, so its upper end has the preset value of 4.
  EXPECT_EQ(l.mfSndDelayMax, 4.0f);
  EXPECT_TRUE(mfLogged("missing SndVolume parms in Lightning stage (Effector: 'Test')\n"));
  EXPECT_EQ(ef->meNormal, (int)eNRM_Custom);
  EXPECT_EQ(ef->mNormal[2], -1.0f);
  EXPECT_EQ(ef->mfBumpScale, 0.5f);
  EXPECT_EQ(ef->meSndEnvironment, 8);
  // Tessellation sizes may be written in hexadecimal: 0x20 is 32.
  EXPECT_EQ(ef->mnTessSize, 32);
}

TEST_F(EfCompileTest, MapDataIsReadInEditModeOnlyAndBounded)
{
  // Three hundred characters are more than either text field of the map record holds, so both
  // copies have to be cut.
  const std::string longText(300, 'x');
  const std::string body = "TavroMap { LMRes = 16 TransHole SunParms ( " + longText + " ) MapTexture = " +
                           longText + " SurfColor = Red LFType = ColorAlpha LFFunc = Add }";
  // Compiled first without edit mode: the TavroMap block is passed over and no map record is
  // allocated.
  CEffector* ef = mfCompile(body);
  EXPECT_EQ(ef->mpMapInfo, nullptr);
  // The effector has to go before the mode changes, or the second compile could find the record
  // that was made without map data.
  EfShutdown();
  gHost.mbEditMode = 1;
  ef = mfCompile(body);
  // Edit mode is switched off again before the first ASSERT. A failed ASSERT leaves the test at
  // once, and the global would then stay set for the tests that follow.
  gHost.mbEditMode = 0;
  ASSERT_NE(ef->mpMapInfo, nullptr);
  EXPECT_EQ(ef->mpMapInfo->mnLMRes, 16);
  EXPECT_EQ(ef->mpMapInfo->mFlags, (uint32_t)eMI_TransHole);
  // The text is cut to one character less than the field, which leaves room for the terminating
  // zero; strlen would run on past the field without it.
  EXPECT_EQ(strlen(ef->mpMapInfo->mSunParms), (size_t)kEfSunParmsSize - 1);
  EXPECT_EQ(strlen(ef->mpMapInfo->mMapTexture), (size_t)kEfMapTextureSize - 1);
  EXPECT_EQ(ef->mpMapInfo->meLFType, 3);
  EXPECT_TRUE(mfLogged("Unknown LFFunc 'Add' in Effector 'Test'\n"));
}

// Each Flare stage compiles the effector it names, whose own Flare stage may
// name the next: a chain of 1,500 scripts is followed to the bound and no
// further (unbounded, it ran off the stack).
TEST_F(EfCompileTest, FlareChainsStopAtTheirDepthBound)
{
  // Far beyond the bound of 32, so that following the names without a limit would nest 1500
  // compilations. Effector f0 names f1 and so on up to f1499, which has an ordinary layer and ends
  // the chain.
  constexpr int kChain = 1500;
  std::vector<std::pair<std::string, std::string>> chain;
  for (int i = 0; i < kChain; i++)
    chain.push_back({"f" + std::to_string(i),
                     i + 1 < kChain ? "Flare { Flare = f" + std::to_string(i + 1) + " }" : "Layer { Map = glow }"});
  mfWrite("chain.tes", mfScript(chain));
  mfStart();
  // The chain from an effector: how many flare effectors it links, and the last.
  const auto follow = [](CEffector* ef, int* links) {
    *links = 0;
    // The cast gives null both for an effector without a client effect and for one with another
    // kind of element, and either ends the walk.
    while (const auto* flare = dynamic_cast<const CREFlare*>(ef->mpClientEffect))
    {
      ef = flare->mpFlareEffector;
      ++*links;
    }
    return ef;
  };
  int links = 0;
  CEffector* last = follow(CEffector::mfForName("f0", -1, eEfWorldEffect, 0), &links);
  // From f0 the 32 links lead to f32. That effector's own Flare stage would be one level too deep,
  // so it is skipped with a message and f32 is left without a flare.
  EXPECT_EQ(links, 32);
  EXPECT_STREQ(last->mName, "f32");
  EXPECT_TRUE(mfLogged("Flare 'f33' in Effector 'f32' is nested deeper than 32 Flare stages (skipping)\n"));
  // The refusal stops the descent, so f34 and the later names are not reached and cannot log
  // anything.
  EXPECT_EQ(mfCount("nested deeper"), 1);
  // Asked for on its own, the rest of the chain goes on from there.
  last = follow(CEffector::mfForName("f33", -1, eEfWorldEffect, 0), &links);
  // Depth is counted from the effector asked for, not kept between lookups: starting at f33,
  // another 32 links end at f65.
  EXPECT_EQ(links, 32);
  EXPECT_STREQ(last->mName, "f65");
}

TEST_F(EfCompileTest, TableFullGivesTheDefaultEffector)
{
  mfStart();
  // Starting the system may already have filled some slots, so the loop begins at the current
  // count and takes exactly the slots that remain.
  const int used = gnEffectors;
  for (int i = used; i < MAX_EFFECTORS; i++)
    ASSERT_NE(CEffector::mfForName(("e" + std::to_string(i)).c_str(), -1, eEfPicture, 0), gpDefaultEffector);
  // A full table hands back the default effector instead of null, so callers always get a record
  // they can use; the log says why.
  EXPECT_EQ(CEffector::mfForName("one too many", -1, eEfPicture, 0), gpDefaultEffector);
  EXPECT_TRUE(mfLogged("MAX_EFFECTORS hit\n"));

  // This name was added by the loop above, so the lookup finds it and needs no free slot. Copies
  // go into a range of their own that starts at kEfFirstCopySlot, which is why they still fit when
  // the main table is full.
  CEffector* src = CEffector::mfForName("e1500", -1, eEfPicture, 0);
  int copies = 0;
  while (CEffector* copy = CEffector::mfCopyEffector(src))
  {
    EXPECT_EQ(copy->meClass, (int)eEfCopy);
    EXPECT_GE(copy->mnSlot, kEfFirstCopySlot);
    copies++;
    // Ends the test if copying goes beyond its limit, since the loop would otherwise run until
    // mfCopyEffector returns null.
    ASSERT_LE(copies, MAX_COPY_EFFECTORS);
  }
  EXPECT_EQ(copies, MAX_COPY_EFFECTORS);
  EXPECT_TRUE(mfLogged("MAX_COPY_EFFECTORS hit\n"));
  // With all copy slots in use, the last slot of the whole array holds a copy. Deleting it must
  // clear the table entry, as the next copy relies on finding a null one.
  CEffector* last = gpEffectors[kEffectorSlots - 1];
  mpRender->mfDeleteEffector(last);
  EXPECT_EQ(gpEffectors[kEffectorSlots - 1], nullptr);
  EXPECT_NE(CEffector::mfCopyEffector(src), nullptr) << "the freed copy slot is taken again";
}

TEST_F(EfCompileTest, PreparationOutcomes)
{
  // One row gives a body, the multitexture setting and what preparation makes of it. A plain
  // opaque layer gives sort 3; additive blending moves it to 6, or to 5 when DepthMask keeps depth
  // writing on; Portal gives 1 whatever the layer does.
  struct SCase
  {
    const char* mszBody;
    bool mbMultitexture;
    int mnSort;
    // A single layer gives 7. Lightmap then texture gives 4 and the reverse order 3; with
    // multitexture the same pairs are merged into one layer and give 2 and 1.
    int mnPassType;
    int mnPassFlags;
    int mnLayers;
    uint32_t mnFlags;  // flags that must be set
    // Compared for equality, unlike mnFlags, so 0 demands that EF2_SIMPLELAYER is absent. The
    // scrolling layer and the unmerged pairs are the rows without it.
    uint32_t mnFlags2;
  } cases[] = {
      {"Layer { Map = a }", false, 3, 7, 0, 1, EF_LAYERED, EF2_SIMPLELAYER},
      {"Layer { Map = a tcMod { Scroll { UScroll = 1 VScroll = 0 } } }", false, 3, 7, 4, 1, EF_DYNAMIC, 0},
      {"Layer { Map = a Blend (ONE ONE) }", false, 6, 7, 0, 1, 0, EF2_SIMPLELAYER},
      {"Layer { Map = a Blend (ONE ONE) DepthMask }", false, 5, 7, 0, 1, 0, EF2_SIMPLELAYER},
      {"Layer { Map = a NoDepthTest }", false, 3, 7, 0, 1, 0, EF2_SIMPLELAYER},
      {"Layer { Map = $Lightmap } Layer { Map = a Blend (DST_COLOR ZERO) }", false, 3, 4, 1, 2,
       EF_USESLIGHTMAP | EF_LIGHTMAPSLOT, 0},
      {"Layer { Map = a } Layer { Map = $Lightmap Blend (DST_COLOR ZERO) }", false, 3, 3, 1, 2, EF_USESLIGHTMAP, 0},
      // With multitexture the second layer becomes the first layer's slot 1.
      {"Layer { Map = $Lightmap } Layer { Map = a Blend (DST_COLOR ZERO) }", true, 3, 2, 1, 1,
       EF_MERGED | EF_USESLIGHTMAP, EF2_SIMPLELAYER},
      {"Layer { Map = a } Layer { Map = $Lightmap Blend (ZERO SRC_COLOR) }", true, 3, 1, 1, 1,
       EF_MERGED | EF_LIGHTMAPSLOT, EF2_SIMPLELAYER},
      {"Layer { Map = a rgbGen = LightingDiffuse }", false, 3, 7, 4, 1, EF_DYNAMIC | EF_LIGHTDIFFUSE,
       EF2_SIMPLELAYER},
      {"Params { Portal } Layer { Map = a }", false, 1, 7, 0, 1, 0, EF2_SIMPLELAYER},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszBody);
    // Must be set before compiling, because preparation reads it when it decides whether to merge
    // two layers.
    mpRender->mbMultitexture = c.mbMultitexture;
    mfSetLevelLightmaps(1);
    // Compiled as a world surface with lightmap 0, the one lightmap just set up, so that $Lightmap
    // finds a real texture.
    CEffector* ef = mfCompile(c.mszBody, eEfWorld, 0);
    EXPECT_EQ(ef->mnSort, c.mnSort);
    EXPECT_EQ(ef->mnPassType, c.mnPassType);
    EXPECT_EQ(ef->mnPassFlags, c.mnPassFlags);
    EXPECT_EQ(ef->mLayers.Num(), c.mnLayers);
    EXPECT_EQ(ef->mFlags & c.mnFlags, c.mnFlags);
    EXPECT_EQ(ef->mFlags2, c.mnFlags2);
    EXPECT_EQ(ef->mLayers[0].mSlots[0].meColorOp, (int)eCO_Modulate);
    EfShutdown();
  }
  mpRender->mbMultitexture = 0;
}

TEST_F(EfCompileTest, PortalLayersSwapTheirStates)
{
  // In a portal effector the NoPortalBlend state becomes the layer's main state, and the ordinary
  // state moves to mPortalState. The layer has no Blend of its own, so its ordinary state is the
  // opaque one with depth writing, which is what turns up in the portal field.
  CEffector* ef = mfCompile("Params { Portal } Layer { Map = a NoPortalBlend (ONE ONE) }");
  ASSERT_EQ(ef->mLayers.Num(), 1);
  EXPECT_EQ(ef->mLayers[0].mState, (uint32_t)(eSRC_ONE | eDST_ONE));
  EXPECT_EQ(ef->mLayers[0].mPortalState, (uint32_t)eES_DepthWrite);
}

TEST_F(EfCompileTest, BlendClassesOfLayersAfterABlendingFirst)
{
  // The first layer blends, so the later ones are sorted into classes by their factors: ONE ONE
  // counts as modulating, ONE with ONE_MINUS_SRC_ALPHA as premultiplied, and DST_ALPHA ZERO fits
  // none of the classes.
  CEffector* ef = mfCompile("Layer { Map = a Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA) }\n"
                            "Layer { Map = b Blend (ONE ONE) }\n"
                            "Layer { Map = c Blend (ONE ONE_MINUS_SRC_ALPHA) }\n"
                            "Layer { Map = d Blend (DST_ALPHA ZERO) }");
  ASSERT_EQ(ef->mLayers.Num(), 4);
  EXPECT_EQ(ef->mLayers[0].mnBlendClass, (int)eBC_Alpha);
  EXPECT_EQ(ef->mLayers[1].mnBlendClass, (int)eBC_Modulating);
  EXPECT_EQ(ef->mLayers[2].mnBlendClass, (int)eBC_Premultiplied);
  EXPECT_EQ(ef->mLayers[3].mnBlendClass, (int)eBC_None);
}

TEST_F(EfCompileTest, DetailTextures)
{
  mpRender->mfAddTexture("Detail/dirty");
  mpRender->mfAddTexture("Detail/fine");
  // Makes loads of this name fail, which gives the "Missing" effector a detail texture that is
  // named but cannot be had.
  mpRender->mfMissTexture("Detail/none");
  mfWrite("a.tes", mfScript({{"Plain", "Layer { Map = a }"},
                             {"Own", "Params { Detail = Detail/fine } Layer { Map = a }"},
                             {"Missing", "Params { Detail = Detail/none } Layer { Map = a }"},
                             {"None", "Params { NoDetail } Layer { Map = a }"}}));
  mfStart();
  // A world effector whose script says nothing about detail gets Detail/dirty. Naming a texture
  // replaces it, and NoDetail leaves the pointer null.
  EXPECT_STREQ(CEffector::mfForName("Plain", -1, eEfWorld, 0)->mpDetail->mName, "Detail/dirty");
  EXPECT_EQ(CEffector::mfForName("Plain", -1, eEfSkin, 0)->mpDetail, nullptr) << "world surfaces only";
  EXPECT_STREQ(CEffector::mfForName("Own", -1, eEfWorld, 0)->mpDetail->mName, "Detail/fine");
  CEffector* missing = CEffector::mfForName("Missing", -1, eEfWorld, 0);
  // EF_DETAIL stands for a detail texture of the effector's own, so it stays clear when that load
  // fails, although mpDetail is filled with the default.
  EXPECT_FALSE(missing->mFlags & EF_DETAIL);
  EXPECT_STREQ(missing->mpDetail->mName, "Detail/dirty") << "the default one stands in";
  EXPECT_EQ(CEffector::mfForName("None", -1, eEfWorld, 0)->mpDetail, nullptr);
}

TEST_F(EfCompileTest, LayerWarningsAndFailedLayers)
{
  mpRender->mfMissTexture("nowhere");
  // Four layers, of which the second fails to load. The third has no Blend and so draws the opaque
  // warning; the fourth blends but turns depth writing on and draws the other.
  CEffector* ef = mfCompile("Layer { Map = a }\nLayer { Map = nowhere }\nLayer { Map = b }\n"
                            "Layer { Map = c Blend (ONE ONE) DepthMask }");
  ASSERT_EQ(ef->mLayers.Num(), 3) << "the failed layer is cut out";
  EXPECT_TRUE(mfLogged("Couldn't load Texture 'nowhere' in Effector 'Test'\n"));
  EXPECT_TRUE(mfLogged("Effector 'Test' has opaque maps defined after layer 0!!!\n"));
  EXPECT_TRUE(mfLogged("Effector 'Test' has depthmask enabled after layer 0!!!\n"));
}
}  // namespace
