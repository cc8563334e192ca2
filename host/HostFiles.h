// The host's file-path service.
#pragma once

#include "Shared/Interface/PackageInterface.h"

class CHostLogImpl;

// Path service handed to the plug-in through the package table. The empty overrides fill the
// interface's reserved slots; only mfMakePath does work, and it counts its calls.
class CHostFilesImpl final : public CHostFiles
{
public:
  explicit CHostFilesImpl(CHostLogImpl& log) : mLog(log) {}

  void mfReserved0() override {}
  void mfReserved1() override {}
  void mfReserved2() override {}
  void mfReserved3() override {}
  void mfReserved4() override {}
  void mfMakePath(const char* name, const char* dir, char* out) override;

  int mnMakePathCalls = 0;

private:
  CHostLogImpl& mLog;
};
