// The plug-in's new and delete go through the host allocator. This file is
// linked only into the plug-ins, whose exports are limited to the one entry,
// so these definitions bind the plug-in's own calls and never replace the
// host program's allocator.
#include <new>

#include "RenderDll/Common/Package/PluginMemory.h"

void* operator new(size_t size) { return PluginNew(size); }
void* operator new[](size_t size) { return PluginNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return PluginNew(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

// The language makes delete non-throwing: an error the host raises while
// freeing still reaches its unwind history through the guard, and then ends
// the program at this boundary.
void operator delete(void* block) noexcept { PluginDelete(block); }
void operator delete[](void* block) noexcept { PluginDelete(block); }
void operator delete(void* block, size_t) noexcept { PluginDelete(block); }
void operator delete[](void* block, size_t) noexcept { PluginDelete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { PluginDelete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { PluginDelete(block); }
