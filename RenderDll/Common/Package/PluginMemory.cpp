/*
 * Wraps the host's allocator in guards, so a non-text error adds "new" or "delete" to the unwind
 * history.
 */
#include "RenderDll/Common/Package/PluginMemory.h"

#include "RenderDll/Common/Package/HostServices.h"

void* PluginNew(size_t size)
{
  if (size == 0)
    return nullptr;
  TGUARD("new")
  return HostAlloc(size, "new");
  TUNGUARD
}

void PluginDelete(void* block)
{
  if (!block)
    return;
  TGUARD("delete")
  HostFree(block);
  TUNGUARD
}
