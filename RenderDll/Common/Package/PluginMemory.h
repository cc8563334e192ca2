// What the plug-in's new and delete do: the host allocator, tag "new".
#pragma once

#include <cstddef>

// Null for 0 bytes, without calling the host.
void* PluginNew(size_t size);
// Nothing for null, without calling the host.
void PluginDelete(void* block);
