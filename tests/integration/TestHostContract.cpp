// The host's file-path service as the binary contract has it: five slots the
// renderer never calls, then mfMakePath(name, dir, out) with no result. Our
// host is called by its slot's place, and the plug-in is handed a table
// declared here with that signature and nothing of ours, as a plug-in or host
// built elsewhere would be.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "tests/integration/PluginTest.h"

namespace
{
// The table as the contract writes it.
class CContractFiles
{
public:
  virtual void mfSlot0() = 0;
  virtual void mfSlot1() = 0;
  virtual void mfSlot2() = 0;
  virtual void mfSlot3() = 0;
  virtual void mfSlot4() = 0;
  virtual void mfMakePath(const char* name, const char* dir, char* out) = 0;

protected:
  ~CContractFiles() = default;
};

// A host built to the contract alone: it joins the two texts as they come,
// with no idea of the buffer's size, and remembers what it was asked.
class CJoiningFiles final : public CContractFiles
{
public:
  void mfSlot0() override {}
  void mfSlot1() override {}
  void mfSlot2() override {}
  void mfSlot3() override {}
  void mfSlot4() override {}
  void mfMakePath(const char* name, const char* dir, char* out) override
  {
    mAsked.push_back(name);
    strcpy(out, dir);
    if (*name)
      strcat(strcat(out, "/"), name);
  }
  std::vector<std::string> mAsked;
};

// Slot 6 of a host's file-path table, reached by its place in the table as a
// plug-in built elsewhere reaches it. A virtual call through a cast pointer
// would let the optimiser pick the one implementation it sees in this file.
void ContractMakePath(CHostFiles* files, const char* name, const char* dir, char* out)
{
  using TMakePath = void (*)(CHostFiles*, const char*, const char*, char*);
  void** table = *reinterpret_cast<void***>(files);
  reinterpret_cast<TMakePath>(table[5])(files, name, dir, out);
}

TEST(HostContract, OurHostAnswersThroughTheContractsTable)
{
  CHost host;
  CHostFiles* files = &host.mFiles;
  // A guard byte past the buffer the contract promises.
  std::vector<char> out(kHostPathSize + 1, '#');
  ContractMakePath(files, "a.tes", "effectors/", out.data());
  EXPECT_STREQ(out.data(), "effectors/a.tes");
  ContractMakePath(files, "", "maps", out.data());
  EXPECT_STREQ(out.data(), "maps");
  const std::string tooLong(kHostPathSize, 'n');
  ContractMakePath(files, tooLong.c_str(), "dir", out.data());
  EXPECT_STREQ(out.data(), "") << "what does not fit is not cut";
  EXPECT_EQ(out[kHostPathSize], '#');
  EXPECT_EQ(host.mFiles.mnMakePathCalls, 3);
}

using CHostContractPlugin = CPluginTest;

// The real plug-in with the contract's host: paths come back through it, and
// a name that could overflow the plug-in's buffer is never handed to it.
TEST_F(CHostContractPlugin, ThePluginAsksAHostBuiltToTheContract)
{
  static CJoiningFiles files;  // the plug-in keeps the table's pointer
  files.mAsked.clear();
  mTable.mpFiles = reinterpret_cast<CHostFiles*>(static_cast<CContractFiles*>(&files));
  mHost.mModelsPath = "models";
  mTable.mszModelsPath = mHost.mModelsPath.c_str();
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);

  EXPECT_EQ(mTable.mfnModelNumber("crate.tmm"), 0);
  ASSERT_EQ(files.mAsked, std::vector<std::string>{"crate.tmm"});
  EXPECT_TRUE(mHost.mLog.mfContains("models/crate.tmm", 3));

  const std::string tooLong = std::string(kHostPathSize, 'n') + ".tmm";
  EXPECT_EQ(mTable.mfnModelNumber(tooLong.c_str()), 0);
  EXPECT_EQ(files.mAsked.size(), 1u) << "a path that could overflow never reaches the host";
  EXPECT_TRUE(mHost.mLog.mfContains("too long", 3));
}
}  // namespace
