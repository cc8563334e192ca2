// The console variables of the real OpenGL plug-in as the host sees them:
// what a renderer registers and unregisters, in which order, and when the
// work tied to a changed value happens.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "tests/integration/PluginTest.h"
#include "tests/support/ExpectedConsoleVars.h"

namespace
{
using TExpected = std::span<const SExpectedVar>;

// Keeps the order of the table, because the tests compare the result element by element with the
// console's own log of registrations.
std::vector<std::string> Names(TExpected table)
{
  std::vector<std::string> names;
  for (const SExpectedVar& expected : table)
    names.push_back(expected.mszName);
  return names;
}

// The order a first renderer in the process is expected to use: the common names in front, the
// OpenGL names after them. Construction and destruction are both held against this one list, so a
// change of order in either shows up.
std::vector<std::string> CommonThenGL()
{
  std::vector<std::string> names = Names(kExpectedCommonVars);
  std::vector<std::string> gl = Names(kExpectedGLVars);
  names.insert(names.end(), gl.begin(), gl.end());
  return names;
}

class ConsoleVars : public CPluginTest
{
protected:
  // Copies the tail of the console's registration log. The caller takes the log's size before it
  // constructs a renderer and passes it as start, so names logged by an earlier renderer drop out.
  // A start past the end of the log is not checked for.
  std::vector<std::string> RegisteredSince(size_t start) const
  {
    const auto& order = mHost.mConsole.mRegisterOrder;
    return {order.begin() + (long)start, order.end()};
  }

  // Destroys a renderer the host no longer holds.
  void Destroy(CRender3D* renderer)
  {
    // The host's pointer is dropped before the object goes, so the host is not left holding a
    // destroyed renderer. If it already holds another one, that pointer stays as it is.
    if (mHost.mpRenderer == renderer)
      mHost.mpRenderer = nullptr;
    renderer->mfDestroy(1);
  }
};

TEST_F(ConsoleVars, ConstructionRegistersTheCommonThenTheOpenGLListWithTheirDefaults)
{
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  EXPECT_EQ(mHost.mConsole.mRegisterOrder, CommonThenGL());

  for (TExpected table : {TExpected(kExpectedCommonVars), TExpected(kExpectedGLVars)})
  {
    for (const SExpectedVar& expected : table)
    {
      SConsoleVar* var = mHost.mConsole.mfFind(expected.mszName);
      ASSERT_NE(var, nullptr) << expected.mszName;
      EXPECT_STREQ(var->mszName, expected.mszName);
      EXPECT_STREQ(var->mszDefault, expected.mszDefault) << expected.mszName;
      // The modified mark is passing state rather than part of the declaration, so it is masked
      // out. The remaining flag bits must match exactly.
      EXPECT_EQ(var->mnFlags & ~kVarModified, expected.mnFlags) << expected.mszName;
      EXPECT_STREQ(var->mszValue, expected.mszDefault) << expected.mszName;
    }
  }
}

TEST_F(ConsoleVars, HostFindsTheDriverVariableByItsLowerCaseName)
{
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  // The lookup ignores case but the record keeps its own spelling. The set below goes through the
  // lower-case name too, and its value is read through the pointer found here, which shows that
  // both reach one record.
  SConsoleVar* var = mHost.mConsole.mfFind("gl_driver");
  ASSERT_NE(var, nullptr);
  EXPECT_STREQ(var->mszName, "gl_Driver");
  mHost.mConsole.mfSet("gl_driver", "libGL.so.1");
  EXPECT_STREQ(var->mszValue, "libGL.so.1");
}

TEST_F(ConsoleVars, DestructionUnregistersTheSameRecordsInTheSameOrderOnce)
{
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);
  // The addresses are collected while the names can still be found, since the console answers null
  // for them after the destruction. They are later compared as addresses with what the second
  // construction registers.
  std::vector<SConsoleVar*> records;
  for (const std::string& name : CommonThenGL())
    records.push_back(mHost.mConsole.mfFind(name.c_str()));

  Destroy(renderer);
  // Comparing the whole log catches a wrong order, a name left out and a name unregistered twice,
  // which would appear as an extra entry.
  EXPECT_EQ(mHost.mConsole.mUnregisterOrder, CommonThenGL());
  EXPECT_FALSE(mHost.mLog.mfContains("was not registered", 3));
  for (const std::string& name : CommonThenGL())
    EXPECT_EQ(mHost.mConsole.mfFind(name.c_str()), nullptr) << name;
  EXPECT_NE(mHost.mConsole.mfFind("vid_gamma"), nullptr) << "the host's own variables stay";

  // The next renderer registers both lists again, with the same records.
  size_t start = mHost.mConsole.mRegisterOrder.size();
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  EXPECT_EQ(RegisteredSince(start), CommonThenGL());
  std::vector<std::string> names = CommonThenGL();
  for (size_t i = 0; i < names.size(); i++)
    EXPECT_EQ(mHost.mConsole.mfFind(names[i].c_str()), records[i]) << names[i];
}

TEST_F(ConsoleVars, SecondRendererInTheProcessRegistersOnlyTheOpenGLList)
{
  CRender3D* first = mHost.mfConstruct(mTable);
  ASSERT_NE(first, nullptr);
  // Taken after the first renderer has logged both lists, so the comparison below sees just what
  // the second one adds.
  size_t start = mHost.mConsole.mRegisterOrder.size();
  CRender3D* second = mHost.mfConstruct(mTable);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RegisteredSince(start), Names(kExpectedGLVars));
  Destroy(first);
}

TEST_F(ConsoleVars, ChangedValueIsReadAtOnceAndItsMarkTakenAtTheNextLock)
{
  // SetUp has already made a table, so the flag is set and the table made again before the
  // renderer is constructed from it.
  mHost.mbNoDisplay = 1;
  mTable = mHost.mfMakeTable();
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->mfOpen(""), 1);

  // The variables whose change needs work, and one that needs none. Each is
  // changed and then set back, so the reactions run on the defaults.
  const struct
  {
    const char* mszName;
    const char* mszValue;
    // True where the next lock is expected to clear the modified mark, false where the mark must
    // survive it.
    bool mbWatched;
  } cases[] = {
      {"gl_TextureFilter", "GL_LINEAR", true}, {"GL_EXT_texture_filter_anisotropic", "2", true},
      {"r_SkyColor", "Red", true},             {"gl_SwapInterval", "1", true},
      {"r_Shadows", "1", true},                {"r_Shininess", "30", true},
      {"r_MeasureOverdraw", "1", true},        {"gl_Log", "1", true},
      {"vid_gamma", "1.2", true},              {"gl_Finish", "0", false},
  };
  for (const auto& c : cases)
  {
    SConsoleVar* var = mHost.mConsole.mfFind(c.mszName);
    ASSERT_NE(var, nullptr) << c.mszName;
    // A copy of the text, because the next set changes the value in the record.
    std::string before = var->mszValue;
    mHost.mConsole.mfSet(c.mszName, c.mszValue);
    EXPECT_STREQ(var->mszValue, c.mszValue) << "seen at once: " << c.mszName;
    mHost.mConsole.mfSet(c.mszName, before.c_str());
    // Setting the old value back does not take the mark away: vid_gamma goes to 1.2 and returns to
    // its former text, yet still counts as modified. The mark says that a set happened, not that
    // the value differs.
    EXPECT_NE(var->mnFlags & kVarModified, 0) << c.mszName;
  }
  // One lock has to deal with ten marked variables together. It clears nine of them and leaves
  // gl_Finish marked.
  renderer->mfLock(1, 0.0f, 0.0f);
  for (const auto& c : cases)
  {
    bool marked = mHost.mConsole.mfFind(c.mszName)->mnFlags & kVarModified;
    EXPECT_EQ(marked, !c.mbWatched) << c.mszName;
  }
  renderer->mfClose(0);
}
}  // namespace
