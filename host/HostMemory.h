// The host allocator: tagged blocks, live-block tracking, a leak report and
// failure injection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Shared/Interface/PackageInterface.h"

class CHostLogImpl;

class CHostMemoryImpl final : public CHostMemory
{
public:
  // TAVRO_HOST_FILL in the environment overrides the fill byte (-1: none, for
  // a memory checker that must see unwritten bytes as undefined).
  explicit CHostMemoryImpl(CHostLogImpl& log);
  ~CHostMemoryImpl();

  void* mfAlloc(size_t size, const char* tag) override;
  void* mfRealloc(void* block, size_t size, const char* tag) override;
  void mfFree(void* block) override;
  void mfReserved3() override {}
  int mfCheckpoint() override;

  struct SBlock
  {
    size_t mnSize;
    std::string mTag;
    uint64_t mnSerial;
  };

  size_t mfLiveBlocks() const { return mBlocks.size(); }
  size_t mfLiveBytes() const;
  // Live blocks whose tag is exactly `tag`.
  int mfLiveWithTag(const char* tag) const;
  // Live blocks and bytes of each tag, by tag.
  struct STagTotal
  {
    size_t mnBlocks;
    size_t mnBytes;
  };
  std::map<std::string, STagTotal> mfLiveByTag() const;
  // The serial number of the latest allocation, and the live blocks given
  // after the allocation of serial number `serial`.
  uint64_t mfSerial() const { return mnSerial; }
  std::vector<const void*> mfLiveAfter(uint64_t serial) const;
  const SBlock* mfFind(const void* block) const;

  // Calls made through the interface so far.
  uint64_t mnAllocs = 0;
  uint64_t mnReallocs = 0;
  uint64_t mnFrees = 0;
  uint64_t mnCheckpoints = 0;

  // Failure injection: after `count` more successful allocations (alloc or
  // growing realloc) the next one fails the way an exhausted host fails:
  // through the log's fatal error. A negative count switches it off.
  void mfFailAfter(long count) { mnFailAfter = count; }
  // Fails the next allocation with exactly this tag: by the fatal error when
  // `raise`, else by returning null as a host without error handling would.
  void mfFailTag(const char* tag, bool raise) { mFailTag = tag ? tag : ""; mbFailRaise = raise; }

  // Every new block, and the grown part of a reallocated one, is filled with
  // this byte, so that a plane read before it is written shows up in tests
  // rather than reading as zeros. A negative value leaves blocks as the C
  // library gives them (benchmarks, memory checkers).
  int mnFillByte = kFillByte;
  static constexpr int kFillByte = 0xA5;

  // Logs every live block at level 3 and returns how many there were.
  size_t mfReportLeaks() const;

private:
  // True when this allocation must give null.
  bool mfCheckFailure(size_t size, const char* tag);

  CHostLogImpl& mLog;
  std::map<const void*, SBlock> mBlocks;
  uint64_t mnSerial = 0;
  long mnFailAfter = -1;
  std::string mFailTag;
  bool mbFailRaise = true;
};
