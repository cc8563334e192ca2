// Effector script files: the folder scan, the index of bodies, duplicates,
// versions, the lists handed to the host's tools, and the system effectors.
#include <algorithm>
#include <map>
#include <set>

#include "EffectorTest.h"

namespace
{
using EfFilesTest = CEffectorTest;

// Keeps the order of CEffector::mScripts, so a test can check the order of the scan as well as
// which files it found.
std::vector<std::string> ScriptNames()
{
  std::vector<std::string> names;
  for (int i = 0; i < CEffector::mnScripts; i++)
    names.push_back(CEffector::mScripts[i].mpName);
  return names;
}

TEST_F(EfFilesTest, FolderTreeIsScannedDepthFirstSkippingHiddenNames)
{
  // The files are written out of order and with mixed-case extensions: the expected list must come
  // from the scan's own ordering, and the extension must match in any case.
  mfWrite("b.tes", mfScript({{"B", ""}}));
  mfWrite("A/inner/deep.TES", mfScript({{"Deep", ""}}));
  mfWrite("A/a.Tes", mfScript({{"A1", ""}}));
  mfWrite(".hidden/h.tes", mfScript({{"Hidden", ""}}));
  mfWrite("A/.h.tes", mfScript({{"Hidden2", ""}}));
  mfWrite("A/notes.txt", "not a script");
  mfWrite("A/.tes", "too short a name");
  mfWrite("empty.tes", "");
  mfStart();
  EXPECT_EQ(ScriptNames(), (std::vector<std::string>{"A/a.Tes", "A/inner/deep.TES", "b.tes"}));
  EXPECT_TRUE(EfFindBody("Deep"));
  EXPECT_FALSE(EfFindBody("Hidden"));
  // The empty file is not counted, and neither are the hidden ones, so three of the eight files
  // remain.
  EXPECT_TRUE(mfLogged("  3 Effector files found.\n\n", eLogStartup));
  // The list has no count; a null pointer after the last name ends it.
  char** names = static_cast<char**>(mpRender->mfGetScriptNames());
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names[2], "b.tes");
  EXPECT_EQ(names[3], nullptr);
}

TEST_F(EfFilesTest, AtMost128FilesAreRead)
{
  for (int i = 0; i < 140; i++)
  {
    char name[32];
    // The files go round three folders, so d0 and d1 get 47 each and d2 gets 46. Depth first, the
    // limit of 128 falls inside d2, after 34 of its files. The zero padding makes text order equal
    // number order, which the is_sorted check below needs.
    snprintf(name, sizeof name, "d%d/f%03d.tes", i % 3, i);
    mfWrite(name, mfScript({{"E" + std::to_string(i), "Layer { Map = x }"}}));
  }
  mfStart();
  EXPECT_EQ(CEffector::mnScripts, kMaxEffectorFiles);
  EXPECT_TRUE(mfLogged("MAX_EFFECTOR_FILES were hit (skipping)\n", eLogStartup));
  std::vector<std::string> names = ScriptNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "no file twice";
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "depth first, by name";
}

TEST_F(EfFilesTest, NoFilesMeansDefaultsOnly)
{
  mfStart();
  EXPECT_TRUE(mfLogged("Effectors couldn't be found (asume defaults)\n\n", eLogStartup));
  ASSERT_NE(gpDefaultEffector, nullptr);
  EXPECT_STREQ(gpDefaultEffector->mName, "<default>");
  EXPECT_EQ(gpDefaultEffector->mLayers.Num(), 1);
  // Without scripts the default effector still has one layer, which writes depth and sets no other
  // state bit.
  EXPECT_EQ(gpDefaultEffector->mLayers[0].mState, (uint32_t)eES_DepthWrite);
  ASSERT_NE(gpStencilShadowEffector, nullptr);
  EXPECT_EQ(gpStencilShadowEffector->mnSort, (int)eS_StencilShadow);
  EXPECT_TRUE(gpStencilShadowEffector->mFlags & EF_LIGHTDIFFUSE);
}

#ifndef _WIN32
// Links are followed inside the folder only, and a link back up does not
// make the scan go round.
TEST_F(EfFilesTest, LinksStayInsideTheFolderAndDoNotLoop)
{
  // Joined as text rather than with '/', which makes it a sibling of mDir and so outside the
  // scanned folder.
  const std::filesystem::path outside = mDir.string() + "_outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "out.tes") << mfScript({{"Outside", ""}});
  mfWrite("in/x.tes", mfScript({{"Inside", ""}}));
  // Three links: a folder link leading out, a folder link back up to the root, and a file link
  // leading out. Only the real file in/x.tes may be listed.
  std::filesystem::create_directory_symlink(outside, mDir / "escape");
  std::filesystem::create_directory_symlink(mDir, mDir / "in" / "loop");
  std::filesystem::create_symlink(outside / "out.tes", mDir / "file.tes");
  mfStart();
  // The scan is over, so the link targets can go. This folder is not under mDir and has to be
  // removed separately.
  std::filesystem::remove_all(outside);
  EXPECT_EQ(ScriptNames(), (std::vector<std::string>{"in/x.tes"}));
  EXPECT_FALSE(EfFindBody("Outside"));
}
#endif

TEST_F(EfFilesTest, FirstDuplicateWinsAndIsReportedOnce)
{
  mfWrite("a.tes", mfScript({{"Stone", "Params { Sort = Water }"}}));
  // Differs from 'Stone' in case only, which still makes it a duplicate. 'Other' follows it to
  // show that skipping a duplicate does not end the reading of the file.
  mfWrite("b.tes", mfScript({{"stone", "Params { Sort = Additive }"}, {"Other", ""}}));
  mfStart();
  EXPECT_EQ(mfCount("Effector 'stone' is duplicated\n"), 1);
  CEffector* ef = CEffector::mfForName("Stone", -1, eEfWorld, 0);
  EXPECT_EQ(ef->mnSort, (int)eS_Water);
  EXPECT_TRUE(EfFindBody("Other"));
}

// Names that share a hash bin chain up: each keeps its own body, and a
// duplicate of the later one is still found in the chain.
TEST_F(EfFilesTest, NamesSharingABinKeepTheirOwnBodies)
{
  std::map<int, std::string> byHash;
  std::string first, second;
  // Tries bin0, bin1 and so on until two names hash alike. The hash keeps 13 bits, so there are
  // 8192 bins and the loop must end by the 8193rd name.
  for (int i = 0; second.empty(); i++)
  {
    const std::string name = "bin" + std::to_string(i);
    // emplace leaves an existing entry alone and returns it, so on a clash `at` still holds the
    // earlier name.
    auto [at, added] = byHash.emplace(EfHashName(name.c_str()), name);
    if (!added)
    {
      first = at->second;
      second = name;
    }
  }
  mfWrite("a.tes", mfScript({{first, "Params { Sort = Water }"}, {second, "Params { Sort = Sky }"}}));
  mfWrite("b.tes", mfScript({{second, "Params { Sort = Additive }"}}));
  mfStart();
  EXPECT_EQ(mfCount(("Effector '" + second + "' is duplicated\n").c_str()), 1);
  EXPECT_EQ(CEffector::mfForName(first.c_str(), -1, eEfWorld, 0)->mnSort, (int)eS_Water);
  // Sky, not Additive: the later name kept the body from a.tes, and the one in b.tes was refused.
  EXPECT_EQ(CEffector::mfForName(second.c_str(), -1, eEfWorld, 0)->mnSort, (int)eS_Sky);
}

TEST_F(EfFilesTest, VersionOtherThanOneAbandonsTheRestOfTheFile)
{
  // The version is checked where it stands in the text, so an effector indexed before the bad line
  // stays.
  mfWrite("a.tes", ".StartScript\nVersion = 1.0\n.Effector 'Kept' { }\nVersion = 2\n.Effector 'Lost' { }\n");
  // An end before the start is ignored like everything else there.
  mfWrite("b.tes", "Ignored before start\n.EndScript .Effector 'Early' { }\n"
                   ".StartScript .Effector 'Next' { } .EndScript .Effector 'After' { }");
  mfStart();
  EXPECT_TRUE(mfLogged("Effector Script version (2.000000) must be 1.000000\n"));
  EXPECT_TRUE(EfFindBody("Kept"));
  EXPECT_FALSE(EfFindBody("Lost"));
  EXPECT_FALSE(EfFindBody("Early"));
  // Giving up on a.tes must not keep b.tes from being read. In b.tes only the effector between the
  // start and the end counts.
  EXPECT_TRUE(EfFindBody("Next"));
  EXPECT_FALSE(EfFindBody("After"));
}

TEST_F(EfFilesTest, EffectorStatementWithoutNameOrBodyIsSkipped)
{
  // One statement lacks a name and the next lacks a body because another statement follows it at
  // once. The reading must pick up again at the next .Effector each time.
  mfWrite("a.tes", ".StartScript\n.Effector { }\n.Effector 'NoBody'\n.Effector 'Good' { }\n");
  mfStart();
  EXPECT_TRUE(mfLogged("missing Effector name in script 'a.tes' (skipping)\n"));
  EXPECT_TRUE(mfLogged("missing body of Effector 'NoBody' (skipping)\n"));
  EXPECT_FALSE(EfFindBody("NoBody"));
  EXPECT_TRUE(EfFindBody("Good"));
}

TEST_F(EfFilesTest, IndexKeepsBodyPlacesInTheUntouchedText)
{
  const std::string text = mfScript({{"One", "Layer { Map = one }"}, {"Two", "Params { Sort = Sky }"}});
  mfWrite("a.tes", text);
  mfStart();
  EXPECT_EQ(std::string(CEffector::mScripts[0].mpText), text) << "indexing read a copy";
  const SEfScriptRef* ref = EfFindBody("two");
  ASSERT_NE(ref, nullptr);
  // The place covers what lies between the braces, without the braces themselves; the line breaks
  // come from mfScript.
  EXPECT_EQ(text.substr(ref->mnOffset, ref->mnLength), "\nParams { Sort = Sky }\n");
}

TEST_F(EfFilesTest, HashIsTheUpperCaseCrcOfTheName)
{
  // The sum starts at 0 and is not inverted at the end, so a name without characters leaves it at
  // 0.
  EXPECT_EQ(EfHashName(""), 0);
  EXPECT_EQ(EfHashName("stone"), EfHashName("STONE"));
  // CRC-32 steps without the usual pre- and post-inversion, 13 bits kept.
  uint32_t h = 0;
  // Works on "ABC" while EfHashName is given "abc" below, so the two agree only if the name is
  // raised to upper case first.
  for (char c : std::string("ABC"))
  {
    uint32_t x = (h ^ (uint8_t)c) & 255;
    // Eight single-bit steps work out the value that a 256-entry table would hold for this byte.
    for (int k = 0; k < 8; k++)
      x = (x & 1) ? 0xEDB88320u ^ (x >> 1) : x >> 1;
    h = (h >> 8) ^ x;
  }
  EXPECT_EQ(EfHashName("abc"), (int)(h & 0x1FFF));
}

TEST_F(EfFilesTest, ListingOneScriptGivesItsEffectorNames)
{
  mfWrite("sub/list.tes", mfScript({{"First", ""}, {"Second", ""}}));
  mfWrite("bad.tes", ".StartScript Version = 3 .Effector 'X' { }");
  mfStart();
  // The file is asked for in another case than it was written in, and must still be found.
  char** names = static_cast<char**>(mpRender->mfListScript("SUB/LIST.TES"));
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names[0], "First");
  EXPECT_STREQ(names[1], "Second");
  EXPECT_EQ(names[2], nullptr);
  // The version is refused before any effector is reached. The result is then null, not a list
  // with no names, just as for an unknown file.
  EXPECT_EQ(mpRender->mfListScript("bad.tes"), nullptr);
  EXPECT_EQ(mpRender->mfListScript("none.tes"), nullptr);
}

TEST_F(EfFilesTest, SystemEffectorsAreCompiledAndLoggedOnce)
{
  mfWrite("sys.tes", mfScript({{"SunFlares", ""}, {"Procedures", ""}, {"Procedures1", ""}, {"Procedures2", ""},
                               {"Models/<Default>", "Layer { Map = skin }"}}));
  // Added before mfStart because the default model effector is compiled during the start and its
  // layer maps this texture.
  mpRender->mfAddTexture("skin");
  mfStart();
  EXPECT_TRUE(mfLogged("Construct Effector '<Default>'...", eLogStartup));
  EXPECT_TRUE(mfLogged("Compile System Effector 'SunFlares'...", eLogStartup));
  EXPECT_TRUE(mfLogged("Ok (3 Files).\n", eLogStartup));
  // No script here defines 'Orients', so its compile line appears and a failure is expected in the
  // log.
  EXPECT_TRUE(mfLogged("Compile System Effector 'Orients'...", eLogStartup));
  EXPECT_TRUE(mfLogged("Fail.\n", eLogStartup));
  ASSERT_NE(gpDefaultModelEffector, nullptr);
  EXPECT_EQ(gpDefaultModelEffector->meClass, (int)eEfMotion);
  EXPECT_TRUE(EffectorHasScript(gpDefaultModelEffector));
  CEffector* before = gpDefaultEffector;
  // Cleared so that the checks below see only what the second mfInitSystem logs.
  mHost.mLog.mfClear();
  CEffector::mfInitSystem();
  EXPECT_EQ(gpDefaultEffector, before) << "rebuilding keeps the built-in effectors";
  EXPECT_FALSE(mfLogged("Construct Effector", eLogStartup)) << "logged on the first start only";
}
}  // namespace
