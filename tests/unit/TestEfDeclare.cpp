// Declarations of effector bodies: orients, host materials, light styles,
// light materials, sun flares, client effects and the records handed to the
// host.
#include <string>

#include "NullRender.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/Interface/HostMaterial.h"

// Runs single declaration statements through EfCompileDeclaration, without a script file or the
// parser in front of it, and checks where their results land. Some go onto the effector passed in,
// as flags or a client effect; others go into global tables of orients, light materials and flare
// groups, or to the host. The tables outlive a statement, so several tests declare in a fixed
// order and later statements build on earlier ones. TearDown releases both kinds of result, so a
// new test begins without them.
void EfCompileDeclaration(CEffector* ef, int keyword, char* name, char* data);

// Holds one effector record that all statements of a test work on, so flags and the client effect
// add up until a test clears them.
class CEfDeclareTest : public CNullRenderTest
{
protected:
  // The braces zero the whole record, so flags start clear and mpClientEffect starts null; the
  // tests read both before anything has set them.
  CEffector mEf{};

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    // The messages under test quote the effector's name, so it has to be set before the first
    // statement.
    strcpy(mEf.mName, "Decl");
  }

  // Frees the client effect on the record and the global declarations first, while the renderer
  // and host of the base fixture still exist, and takes the base down last.
  void TearDown() override
  {
    EfFreeClientEffect(&mEf);
    EfFreeDeclarations();
    CNullRenderTest::TearDown();
  }

  // Runs one statement as the effector body hands it over.
  void Declare(int keyword, const char* name, const char* block)
  {
    // EfCompileDeclaration takes writable text, so the literals are copied into strings first. A
    // null name or block is passed on as null, not as empty text, since the two can mean different
    // things to a statement. The copies are gone when Declare returns.
    std::string nameText = name ? name : "", blockText = block ? block : "";
    EfCompileDeclaration(&mEf, keyword, name ? nameText.data() : nullptr, block ? blockText.data() : nullptr);
  }

  // Counts entries equal to the whole text, line end included, where mfContains could not tell one
  // message from several.
  int CountLog(const char* text) const
  {
    int n = 0;
    for (const SLogEntry& e : mHost.mLog.mfEntries())
      n += e.mText == text;
    return n;
  }
};

TEST_F(CEfDeclareTest, OrientsFillTheTable)
{
  // The axes are scaled to length one and the third is their cross product: X (0 2 0) becomes (0 1
  // 0), Y (0 0 3) becomes (0 0 1), and X cross Y gives Z (1 0 0). The origin is stored as written.
  Declare(eBK_Orient, "1", "X (0 2 0)\nY (0 0 3)\nOrigin (1 2 3)");
  const SOrient& one = gOrients[1];
  const float x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {1, 0, 0}, origin[3] = {1, 2, 3};
  for (int i = 0; i < 3; i++)
  {
    EXPECT_FLOAT_EQ(one.mX[i], x[i]);
    EXPECT_FLOAT_EQ(one.mY[i], y[i]);
    EXPECT_FLOAT_EQ(one.mZ[i], z[i]);
    EXPECT_FLOAT_EQ(one.mOrigin[i], origin[i]);
  }
  EXPECT_EQ(one.mnFlags, 0);
  // The count is the highest declared number plus one, not the number of declarations: declaring
  // just orient 1 gives 2, and orient 3 then raises it to 4 with slot 2 undeclared.
  EXPECT_EQ(gnOrients, 2);
  // An X axis of length zero cannot be scaled. It is flagged instead, and the cross product with
  // it leaves Z at zero, with no division by the length.
  Declare(eBK_Orient, "3", "X (0 0 0)\nY (0 1 0)");
  EXPECT_EQ(gOrients[3].mnFlags, kOrientZeroX);
  EXPECT_EQ(gOrients[3].mZ[0], 0.0f);
  EXPECT_EQ(gOrients[3].mZ[2], 0.0f);
  EXPECT_EQ(gnOrients, 4);
  // Number 64 is refused with a warning, and the count stays as it was.
  Declare(eBK_Orient, "64", "X (1 0 0)");
  EXPECT_TRUE(mHost.mLog.mfContains("MAX_ORIENTS hit\n", eLogWarning));
  EXPECT_EQ(gnOrients, 4);
}

TEST_F(CEfDeclareTest, OrientListsFallBackToOrientZero)
{
  // Declares orients 0 to 4, so that 7 and 8 in the lists below are numbers nobody has declared.
  for (int i = 0; i < 5; i++)
    Declare(eBK_Orient, std::to_string(i).c_str(), "X (1 0 0)");
  // One row gives a list text, the length returned, the number of the orient expected first, and
  // the message with its log level, or null where no message is checked.
  struct SCase
  {
    const char* mText;
    int mnCount;
    int mFirst;
    const char* mLog;
    int mnLevel;
  };
  // Numbers follow the C prefixes: 0x3 is 3, 02 is 2, and 010 is octal 8. One undeclared number
  // discards the whole list, so "1 7" returns orient 0 alone and not orient 1. Text without a
  // number falls back in the same way but is logged at another level.
  const SCase cases[] = {
      {"1 4 2", 3, 1, nullptr, 0},
      {"\n 0x3\t02\r\n", 2, 3, nullptr, 0},  // "%i" numbers, the list on lines of its own
      {"010", 1, 0, "Can't declare 8 orient (Use Ortho mode)\n", eLogWarning},
      {"1 7", 1, 0, "Can't declare 7 orient (Use Ortho mode)\n", eLogWarning},
      {"", 1, 0, "Can't declare orient for effector 'Decl'\n", eLogLoading},
      {"left", 1, 0, "Can't declare orient for effector 'Decl'\n", eLogLoading},
  };
  for (const SCase& c : cases)
  {
    mHost.mLog.mfClear();
    SOrient* list[kOrientListMax] = {};
    EXPECT_EQ(EfReadOrientList(&mEf, c.mText, list), c.mnCount) << c.mText;
    EXPECT_EQ(list[0], &gOrients[c.mFirst]) << c.mText;
    if (c.mLog)
    {
      EXPECT_TRUE(mHost.mLog.mfContains(c.mLog, c.mnLevel)) << c.mText;
    }
  }
  // Mixed separators and notations in one list: 4, 0x1 and 00 give orients 4, 1 and 0 in the order
  // written.
  SOrient* list[kOrientListMax] = {};
  ASSERT_EQ(EfReadOrientList(&mEf, "4\n0x1 00", list), 3);
  EXPECT_EQ(list[1], &gOrients[1]);
  EXPECT_EQ(list[2], &gOrients[0]);
}

TEST_F(CEfDeclareTest, HostMaterialsTakeTypeFrictionAndSounds)
{
  SHostMaterial* metal = mHost.mWorld.mfFindMaterial("DeclMetal", 1);
  SHostMaterial* lava = mHost.mWorld.mfFindMaterial("DeclLava", 1);
  // Friction is set to 0 first, so that the values found later must have come from the
  // declaration.
  metal->mfFriction = 0;
  lava->mfFriction = 0;
  Declare(eBK_DeclareMaterial, "DeclMetal", "Type = Metal\nFootSound = step1\nHitSound = clang");
  EXPECT_EQ(metal->mnType, 6);
  // The block gives no Friction, and the declaration then writes 1 over the 0 set above.
  EXPECT_EQ(metal->mfFriction, 1.0f);
  EXPECT_NE(metal->mnFootSound, 0);
  EXPECT_NE(metal->mnHitSound, metal->mnFootSound);
  EXPECT_TRUE(mEf.mFlags & EF_MATERIALS);
  // An unknown type is logged and gives 0, but the rest of the block still counts: the friction is
  // stored, and AmbientSound at the very end is reported for its missing argument.
  Declare(eBK_DeclareMaterial, "DeclLava", "Type = Lava\nFriction = 0.25\nAmbientSound");
  EXPECT_EQ(lava->mnType, 0);
  EXPECT_EQ(lava->mfFriction, 0.25f);
  EXPECT_TRUE(mHost.mLog.mfContains(
      "Unknown material type 'Lava' for material 'DeclLava' in Materials Effector 'Decl'\n", eLogWarning));
  EXPECT_TRUE(mHost.mLog.mfContains(
      "missing AmbientSound argument for material 'DeclLava' in Materials Effector 'Decl'\n", eLogWarning));
  // A name the host does not know: nothing happens and nothing is said.
  mHost.mLog.mfClear();
  // The declarations above have set EF_MATERIALS, so the flags are cleared to show that an unknown
  // material does not set it again.
  mEf.mFlags = 0;
  Declare(eBK_DeclareMaterial, "DeclNoSuch", "Type = Wood");
  EXPECT_TRUE(mHost.mLog.mfEntries().empty());
  EXPECT_EQ(mEf.mFlags, 0u);
}

TEST_F(CEfDeclareTest, LightStylesGoToTheHost)
{
  // The second ValueString has no argument. It is reported and must not wipe the value the first
  // one passed to the host as style 12.
  Declare(eBK_LightStyle, "12", "ValueString = abcz\nValueString");
  EXPECT_EQ(mHost.mWorld.mLightStyles[12], "abcz");
  EXPECT_TRUE(mEf.mFlags & EF_LIGHTSTYLE);
  EXPECT_TRUE(mHost.mLog.mfContains("missing ValueString argument for LightStyle 12 in Effector 'Decl'\n"));
}

TEST_F(CEfDeclareTest, LightMaterialsAreFoundByNameIgnoringCase)
{
  // Both fills the front and back records alike, which the byte comparison below relies on. Front
  // at the end has no block, so it is reported and leaves the values from Both in place.
  Declare(eBK_DeclareLightMaterial, "Shiny",
          "Both { Ambient (0.1 0.2 0.3 1)\nShininess = 40 }\nSide = Back\nFront");
  SLightMaterial* mat = SLightMaterial::mfGet("SHINY");
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mEf.mpLightMaterial, mat);
  EXPECT_EQ(mat->meSide, eLMS_Back);
  EXPECT_EQ(memcmp(&mat->mFront, &mat->mBack, sizeof(SSideMaterial)), 0);
  EXPECT_FLOAT_EQ(mat->mFront.mAmbient[2], 0.3f);
  EXPECT_FLOAT_EQ(mat->mFront.mDiffuse[0], 0.8f);  // a new record's value
  EXPECT_EQ(mat->mFront.mfShininess, 40.0f);
  EXPECT_TRUE(mHost.mLog.mfContains(
      "missing Front properties for LightMaterial 'Shiny' in LightMaterials Effector 'Decl'\n"));
  // Declared again: the same record, side back to Both.
  Declare(eBK_DeclareLightMaterial, "shiny", "Front { Specular (1 1 1 1) }");
  EXPECT_EQ(SLightMaterial::mfAdd("Shiny"), mat);
  EXPECT_EQ(mat->meSide, eLMS_Both);
  EXPECT_EQ(mat->mnNumber, 0);
  // Empty and unknown names are logged and give nothing.
  EXPECT_EQ(SLightMaterial::mfAdd(""), nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("SLightMaterial::mfAdd: NULL name\n"));
  EXPECT_EQ(SLightMaterial::mfGet(nullptr), nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("SLightMaterial::mfGet: NULL name\n"));
  EXPECT_EQ(SLightMaterial::mfGet("dull"), nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("Can't find LightMaterial 'dull'\n"));
}

// A SunFlares block of `count` complete flares.
std::string FlareBlock(int count)
{
  // Location carries the flare's index, so a test can tell from the last kept entry which flares
  // were stored and in what order.
  std::string text;
  for (int i = 0; i < count; i++)
    text += "Flare { Name = Flares/f" + std::to_string(i) + "\nLocation = " + std::to_string(i) +
            "\nScale = 2\nColor (1 0 0) }\n";
  return text;
}

TEST_F(CEfDeclareTest, SunFlaresKeepAtMostSixtyFour)
{
  const char* tooMany = "Too many flares in system Effector 'Decl'\n";
  struct SCase
  {
    int mnWritten;
    int mnKept;
    int mnMessages;
  };
  // The message comes as soon as the group is full, so a block of exactly 64 logs it although
  // nothing is lost. With 70 it is still logged once, not once for each flare left over.
  const SCase cases[] = {{3, 3, 0}, {64, 64, 1}, {70, 64, 1}};
  for (const SCase& c : cases)
  {
    mHost.mLog.mfClear();
    // A name of its own for each case, since a second group of the same name would be skipped and
    // the test would read the first.
    const std::string name = "Group" + std::to_string(c.mnWritten);
    Declare(eBK_SunFlares, name.c_str(), FlareBlock(c.mnWritten).c_str());
    SFlareGroup* group = EfFindFlareGroup(name.c_str());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mnFlares, c.mnKept);
    EXPECT_EQ(CountLog(tooMany), c.mnMessages);
    // The last kept flare has its own index as location, 63 for a full group, which shows that the
    // first ones written are kept and the later ones left out.
    EXPECT_EQ(group->mpFlares[c.mnKept - 1].mfLocation, (float)(c.mnKept - 1));
  }
  EXPECT_TRUE(mEf.mFlags & EF_SUNFLARES);
}

// The first group of a name is the one CurFlare finds, so a later one of
// that name is skipped; once the textures are released, the declaration
// read again (the system effectors compiled anew) fills the same group.
TEST_F(CEfDeclareTest, SunFlaresOfOneNameKeepTheFirstUntilReleased)
{
  Declare(eBK_SunFlares, "Sun", FlareBlock(2).c_str());
  SFlareGroup* first = EfFindFlareGroup("sun");
  ASSERT_NE(first, nullptr);
  const int groups = gFlareGroups.Num();
  // CurFlare gets its name through the data argument and not the name argument, and finds the
  // group regardless of case.
  Declare(eBK_CurFlare, nullptr, "SUN");
  EXPECT_EQ(gpCurFlare, first);
  // The first flare has no number after Scale and no Location, so it is incomplete; the second has
  // all its values. Used twice: once while the group is taken, once after the release.
  const char* other = "Flare { Name = a\nScale }\nFlare { Name = b\nLocation = 3\nScale = 1\nColor = Red }";
  Declare(eBK_SunFlares, "SUN", other);
  EXPECT_EQ(gFlareGroups.Num(), groups);
  EXPECT_EQ(EfFindFlareGroup("Sun"), first);
  ASSERT_EQ(first->mnFlares, 2);
  EXPECT_EQ(first->mpFlares[1].mfLocation, 1.0f);
  EXPECT_TRUE(mHost.mLog.mfContains("SunFlares 'SUN' is duplicated in Effector 'Decl' (skipping)\n"));
  EXPECT_FALSE(mHost.mLog.mfContains("Missing Scale arg")) << "a skipped group is not read";
  // Released textures leave no pointer behind.
  STexture* fake = reinterpret_cast<STexture*>(&mEf);
  first->mpFlares[0].mpTexture = fake;
  EfFlaresFreeTextures();
  EXPECT_EQ(first->mpFlares[0].mpTexture, nullptr);
  // Read again, a flare missing a value is dropped; the group keeps its place.
  Declare(eBK_SunFlares, "Sun", other);
  EXPECT_EQ(gFlareGroups.Num(), groups);
  EXPECT_EQ(EfFindFlareGroup("Sun"), first);
  EXPECT_EQ(gpCurFlare, first);
  ASSERT_EQ(first->mnFlares, 1);
  EXPECT_EQ(first->mpFlares[0].mfLocation, 3.0f);
  EXPECT_NE(first->mpFlares[0].mpTexture, nullptr) << "loaded anew";
  EXPECT_TRUE(mHost.mLog.mfContains("Missing Scale arg in system Effector 'Decl'\n"));
  Declare(eBK_SunFlares, "Sun", FlareBlock(3).c_str());
  EXPECT_EQ(first->mnFlares, 1) << "declared since the release: skipped again";
  // A name that is not found leaves the current flare as it was instead of setting it to null.
  Declare(eBK_CurFlare, nullptr, "Moon");
  EXPECT_TRUE(mHost.mLog.mfContains("Can't find Global Flare 'Moon' in Effector 'Decl' (skipping)!\n"));
  EXPECT_EQ(gpCurFlare, first);
}

TEST_F(CEfDeclareTest, FlareStagesNeedAScriptedFlareEffector)
{
  // Two effectors are registered, and the last argument sets "Plain" apart as one without a
  // script. A Flare stage naming it creates no client effect, while "Glow" is accepted.
  CEffector* glow = mpRender->mfAddEffector("Glow", 3);
  mpRender->mfAddEffector("Plain", 4, 8, 8, false);
  Declare(eBK_Flare, nullptr, "Flare = Plain\nColorScale = 2");
  EXPECT_EQ(mEf.mpClientEffect, nullptr);
  Declare(eBK_Flare, nullptr, "Flare = Glow\nRgbStyle 'Fixed' (0.5 0.25 1)\nEmitType = Point\nNoBreakable\nColorScale = -1");
  auto* flare = dynamic_cast<CREFlare*>(mEf.mpClientEffect);
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(flare->mnType, eREType_Flare);
  EXPECT_EQ(flare->mpFlareEffector, glow);
  EXPECT_EQ(flare->meRgbStyle, eFRS_Fixed);
  EXPECT_FLOAT_EQ(flare->mColor[1], 0.25f);
  EXPECT_EQ(flare->meEmitType, eFE_Point);
  // The ColorScale of -1 in the block is not taken over; the element ends up with 1.
  EXPECT_EQ(flare->mfColorScale, 1.0f);
  EXPECT_TRUE(mEf.mFlags & EF_NOBREAKABLE);
}

// Decay values a style gives are kept even when fewer than three; the rest
// stay as the fresh element has them. Only a style without any number is
// missing its value.
TEST_F(CEfDeclareTest, DecayStylesKeepTheNumbersGiven)
{
  // One row gives the style text, the three values expected and whether the missing-value message
  // must appear. One or two numbers leave the rest at 0, but a style with no number at all gets 1,
  // 0, 1.
  struct SCase
  {
    const char* mszBlock;
    float mDecay[3];
    bool mbMissing;
  };
  const SCase cases[] = {
      {"AlphaStyle 'Decay' (0.5)", {0.5f, 0, 0}, false},
      {"AlphaStyle 'Decay' (0.5 0.25)", {0.5f, 0.25f, 0}, false},
      {"AlphaStyle 'Decay' (0.5 0.25 3)", {0.5f, 0.25f, 3}, false},
      {"AlphaStyle = Decay", {1, 0, 1}, true},
      {"AlphaStyle 'Decay' (fast)", {1, 0, 1}, true},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.mszBlock);
    mHost.mLog.mfClear();
    // Removes the element of the case before, so that this one starts with fresh values and not
    // with decay numbers left over.
    EfFreeClientEffect(&mEf);
    Declare(eBK_ClientEffect, "PolyBlend", c.mszBlock);
    auto* blend = dynamic_cast<CREPolyBlend*>(mEf.mpClientEffect);
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->mbAlphaDecay);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(blend->mAlphaDecay[i], c.mDecay[i]) << i;
    // Compares in both directions: the message must be there when no number was given and must be
    // absent when at least one was.
    EXPECT_EQ(mHost.mLog.mfContains("missing AlphaStyle Decay value in Effector 'Decl' (skipped) (CREPolyBlend)\n"),
              c.mbMissing);
  }
}

TEST_F(CEfDeclareTest, PolyBlendBlocksSetOnlyTheirOwnFields)
{
  // The Orients list in the block below can name only declared orients; without 0 and 2 it would
  // fall back to orient 0 alone.
  for (int i = 0; i < 3; i++)
    Declare(eBK_Orient, std::to_string(i).c_str(), "X (1 0 0)");
  // ScalY comes after Scale, so the block ends with 4 for X and 2 for Y. RGBStyle = Decay has no
  // numbers and takes 1, 0, 1, while the alpha side stays untouched because no AlphaStyle is
  // given.
  Declare(eBK_ClientEffect, "PolyBlend", "Trace\nScale = 4\nScalY = 2\nOrients (0 2)\nRGBStyle = Decay\nType = Beam");
  auto* blend = dynamic_cast<CREPolyBlend*>(mEf.mpClientEffect);
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->mnType, kREPolyBlend);
  EXPECT_EQ(blend->mnFlags, kPolyBlendTrace | kPolyBlendOrient0);
  EXPECT_EQ(blend->mfScaleX, 4.0f);
  EXPECT_EQ(blend->mfScaleY, 2.0f);
  ASSERT_EQ(blend->mnOrients, 2);
  EXPECT_EQ(blend->mpOrients[1], &gOrients[2]);
  EXPECT_TRUE(blend->mbRgbDecay);
  EXPECT_EQ(blend->mRgbDecay[0], 1.0f);
  EXPECT_EQ(blend->mRgbDecay[1], 0.0f);
  EXPECT_EQ(blend->mRgbDecay[2], 1.0f);
  EXPECT_FALSE(blend->mbAlphaDecay);
  EXPECT_TRUE(blend->mbBeam);
  EXPECT_TRUE(mHost.mLog.mfContains("missing RgbStyle Decay value in Effector 'Decl' (skipped) (CREPolyBlend)\n"));

  EfFreeClientEffect(&mEf);
  // The element name matches without regard to case. Scale stands after Type on purpose: reading
  // ends at Type, so the 9 is not stored.
  Declare(eBK_ClientEffect, "animpolyblend", "AlphaStyle 'Decay' (0.5 0.25 2)\nType = Beam\nScale = 9");
  auto* anim = dynamic_cast<CREAnimPolyBlend*>(mEf.mpClientEffect);
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->mnType, kREAnimPolyBlend);
  EXPECT_TRUE(anim->mbAlphaDecay);
  EXPECT_EQ(anim->mAlphaDecay[2], 2.0f);
  EXPECT_FALSE(anim->mbBeam);         // Type is not one of its keywords: the block ends there
  EXPECT_EQ(anim->mfScaleX, 0.0f);

  // Freed first, so that the null pointer checked next shows that the unknown name created
  // nothing.
  EfFreeClientEffect(&mEf);
  Declare(eBK_ClientEffect, "Smoke", "");
  EXPECT_EQ(mEf.mpClientEffect, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("unknown ClientEffect (Smoke) in Effector 'Decl' (skipping)\n"));
}

TEST_F(CEfDeclareTest, SharedRecordsReachTheHost)
{
  CRender3D* r = mpRender;
  // Addresses are compared, not contents: the host is given the live shared records and sees later
  // changes without asking again.
  EXPECT_EQ(r->mfGetEffectorData(1), CEffector::mSky.mTessPoint);
  EXPECT_EQ(r->mfGetEffectorData(6), CEffector::mSky.mpBox);
  EXPECT_EQ(r->mfGetEffectorData(7), &CEffector::mLightning);
  EXPECT_EQ(r->mfGetEffectorData(11), CEffector::mSky.mSmoothCornerColor1);
  EXPECT_EQ(r->mfGetEffectorData(13), gOrients);
  EXPECT_EQ(r->mfGetEffectorData(14), &gnOrients);
  EXPECT_EQ(r->mfGetEffectorData(15), &gpLevelSkyEffector);
  // Valid numbers run from 1 to 15, and the ones just outside give null.
  EXPECT_EQ(r->mfGetEffectorData(0), nullptr);
  EXPECT_EQ(r->mfGetEffectorData(16), nullptr);
  EXPECT_EQ(r->mfGetEffectorData2(), &gFlareGroups);
  // The host gets the address of the pointer itself, so a later CurFlare statement that changes
  // gpCurFlare is visible to it as well.
  EXPECT_EQ(r->mfGetEffectorData3(), &gpCurFlare);
}
