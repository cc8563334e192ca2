/*
 * Wraps the C allocator and records each live block's size, tag and serial number in mBlocks,
 * which the leak and tag queries read. Allocation and growth first pass through mfCheckFailure,
 * where tests can make them fail. Most failures leave through the log's fatal error, which throws,
 * so code after such a call does not run.
 */
#include "host/HostMemory.h"

#include <cstdlib>
#include <cstring>

#include "host/HostLog.h"

CHostMemoryImpl::CHostMemoryImpl(CHostLogImpl& log) : mLog(log)
{
  if (const char* fill = getenv("TAVRO_HOST_FILL"))
    mnFillByte = atoi(fill);
}

CHostMemoryImpl::~CHostMemoryImpl()
{
  for (auto& [block, info] : mBlocks)
    free(const_cast<void*>(block));
}

bool CHostMemoryImpl::mfCheckFailure(size_t size, const char* tag)
{
  if (!mFailTag.empty() && tag && mFailTag == tag)
  {
    // Disarmed before raising, so only one allocation fails.
    mFailTag.clear();
    if (!mbFailRaise)
      return true;
    mLog.mfFatal("Out of memory: %zu bytes for '%s'", size, tag);
  }
  if (mnFailAfter < 0)
    return false;
  // With a count of 2, two allocations pass (2 to 1, 1 to 0) and the third fails here. The count
  // goes to -1 before the throw, so later ones pass again.
  if (mnFailAfter == 0)
  {
    mnFailAfter = -1;
    mLog.mfFatal("Out of memory: %zu bytes for '%s'", size, tag ? tag : "");
  }
  mnFailAfter--;
  return false;
}

void* CHostMemoryImpl::mfAlloc(size_t size, const char* tag)
{
  mnAllocs++;
  if (mfCheckFailure(size, tag))
    return nullptr;
  // malloc(0) may return null, which would look like exhaustion, so an empty request takes one
  // byte; the record still says 0.
  void* block = malloc(size ? size : 1);
  if (!block)
    mLog.mfFatal("Out of memory: %zu bytes for '%s'", size, tag ? tag : "");
  mBlocks[block] = {size, tag ? tag : "", ++mnSerial};
  if (mnFillByte >= 0)
    memset(block, mnFillByte, size);
  return block;
}

void* CHostMemoryImpl::mfRealloc(void* block, size_t size, const char* tag)
{
  mnReallocs++;
  if (!block)
  {
    mnAllocs--;  // counted as a realloc only
    return mfAlloc(size, tag);
  }
  auto found = mBlocks.find(block);
  if (found == mBlocks.end())
    mLog.mfFatal("Realloc of a block this host did not give: %p", block);
  // Shrinking or keeping the size never triggers an injected failure. On null the old block is
  // untouched and still recorded.
  if (size > found->second.mnSize && mfCheckFailure(size, tag))
    return nullptr;
  const size_t oldSize = found->second.mnSize;
  void* grown = realloc(block, size ? size : 1);
  if (!grown)
    mLog.mfFatal("Out of memory: %zu bytes for '%s'", size, tag ? tag : "");
  // Only the new tail is filled; growing from 16 to 24 bytes fills bytes 16 to 23 and keeps the
  // rest.
  if (mnFillByte >= 0 && size > oldSize)
    memset(static_cast<uint8_t*>(grown) + oldSize, mnFillByte, size - oldSize);
  // The old record goes first because realloc may return the same address, and erasing afterwards
  // would drop the new record.
  mBlocks.erase(found);
  mBlocks[grown] = {size, tag ? tag : "", ++mnSerial};
  return grown;
}

void CHostMemoryImpl::mfFree(void* block)
{
  mnFrees++;
  if (!block)
    return;
  auto found = mBlocks.find(block);
  // Unknown pointers, including blocks already freed, stop here before reaching free.
  if (found == mBlocks.end())
    mLog.mfFatal("Free of a block this host did not give: %p", block);
  mBlocks.erase(found);
  free(block);
}

int CHostMemoryImpl::mfCheckpoint()
{
  mnCheckpoints++;
  return (int)mBlocks.size();
}

size_t CHostMemoryImpl::mfLiveBytes() const
{
  size_t total = 0;
  for (const auto& [block, info] : mBlocks)
    total += info.mnSize;
  return total;
}

int CHostMemoryImpl::mfLiveWithTag(const char* tag) const
{
  int count = 0;
  for (const auto& [block, info] : mBlocks)
    count += info.mTag == tag;
  return count;
}

std::map<std::string, CHostMemoryImpl::STagTotal> CHostMemoryImpl::mfLiveByTag() const
{
  std::map<std::string, STagTotal> totals;
  for (const auto& [block, info] : mBlocks)
  {
    STagTotal& total = totals[info.mTag];
    total.mnBlocks++;
    total.mnBytes += info.mnSize;
  }
  return totals;
}

// A reallocated block has a fresh serial, so it counts as new here even if first allocated
// earlier.
std::vector<const void*> CHostMemoryImpl::mfLiveAfter(uint64_t serial) const
{
  std::vector<const void*> blocks;
  for (const auto& [block, info] : mBlocks)
    if (info.mnSerial > serial)
      blocks.push_back(block);
  return blocks;
}

const CHostMemoryImpl::SBlock* CHostMemoryImpl::mfFind(const void* block) const
{
  auto found = mBlocks.find(block);
  return found == mBlocks.end() ? nullptr : &found->second;
}

size_t CHostMemoryImpl::mfReportLeaks() const
{
  for (const auto& [block, info] : mBlocks)
    mLog.mfHostLog(3, "Leak: %zu bytes '%s' (allocation %llu)\n", info.mnSize, info.mTag.c_str(),
                   (unsigned long long)info.mnSerial);
  return mBlocks.size();
}
