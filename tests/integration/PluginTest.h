// A host with the real plug-in file loaded and a fresh package table; the
// test constructs the renderer itself when it needs one.
#pragma once

#include <gtest/gtest.h>

#include "host/Host.h"

class CPluginTest : public ::testing::Test
{
protected:
  CHost mHost;
  SPackageInterface mTable{};

  void SetUp() override
  {
    mHost.mLog.mfSetPrintLevel(-1);
    ASSERT_TRUE(mHost.mfOpenLibrary(CHost::mfPluginPath("Lumex"))) << LastHostMessage();
    mTable = mHost.mfMakeTable();
  }

  std::string LastHostMessage() const
  {
    return mHost.mLog.mfEntries().empty() ? std::string() : mHost.mLog.mfEntries().back().mText;
  }
};
