// Every harness runs the core against one host that lives for the whole run
// and keeps its messages to itself.
#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Package/HostServices.h"
#include "host/Host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  CHost* host = new CHost;
  host->mLog.mfSetPrintLevel(-1);
  host->mLog.mfSetKeepEntries(false);
  gHost = host->mfMakeTable();
  return 0;
}
