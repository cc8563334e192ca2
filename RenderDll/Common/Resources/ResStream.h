// Positioned reads and writes on a cache slot's pack, whether it is a disk
// file or an image read from the data archive. Offsets are checked before
// any access; an image is never read past its end.
#pragma once

#include <cstdint>

struct SResCacheItem;

// Size of the pack in bytes, or -1.
int64_t ResStreamSize(SResCacheItem& item);
// True when all `size` bytes at `offset` were read.
bool ResStreamReadAt(SResCacheItem& item, int64_t offset, void* out, int64_t size);
// True when all `size` bytes were written at `offset` (disk files only).
bool ResStreamWriteAt(SResCacheItem& item, int64_t offset, const void* data, int64_t size);
// Moves the pack's position; true on success.
bool ResStreamSeek(SResCacheItem& item, int64_t offset);
// Closes the file and frees the image.
void ResStreamClose(SResCacheItem& item);
