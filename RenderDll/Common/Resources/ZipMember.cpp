// Reading one member whole: stored bytes as they are, deflated ones through
// zlib straight into the result block.
#include <zlib.h>

#include <exception>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
#include "RenderDll/Common/Resources/ZipFormat.h"

using namespace ZipFormat;

namespace
{
// zlib's blocks come from the host like every other block. A host that
// raises on exhaustion must not unwind through zlib's frames: the error is
// kept, zlib sees a failed allocation, and it is raised again once the
// inflater is closed.
struct SInflateHost
{
  std::exception_ptr mError;
};

voidpf InflateAlloc(voidpf opaque, uInt items, uInt size)
{
  SInflateHost* host = (SInflateHost*)opaque;
  try
  {
    return HostAlloc((size_t)items * size, "zlib");
  }
  catch (...)
  {
    host->mError = std::current_exception();
    return Z_NULL;
  }
}

void InflateFree(voidpf, voidpf block)
{
  HostFree(block);
}

// Sizes the file could hold: a stored member's two sizes must agree, and a
// deflated member cannot expand beyond what deflate can express.
bool SizesPlausible(const SZipEntry& entry)
{
  if (entry.mnMethod == eMethodStored)
    return entry.mnCompressedSize == entry.mnSize;
  if (entry.mnMethod == eMethodDeflated)
    return entry.mnCompressedSize > 0 && entry.mnSize <= (uint64_t)entry.mnCompressedSize * kMaxInflateRatio;
  return false;
}

// Feeds the compressed bytes through the input window. The member is whole
// when the output is filled exactly: a stream that ends early is an error
// rather than a block with an unwritten tail, and a stream that runs on past
// the declared size gives the declared bytes.
bool FeedInflater(FILE* file, z_stream& stream, uint32_t remaining, uint8_t* input)
{
  int status = Z_OK;
  while (remaining > 0)
  {
    const uInt chunk = remaining < (uint32_t)kInputWindow ? remaining : (uInt)kInputWindow;
    if (!ReadExact(file, input, chunk))
      return false;
    remaining -= chunk;
    stream.next_in = input;
    stream.avail_in = chunk;
    status = inflate(&stream, remaining > 0 ? Z_PARTIAL_FLUSH : Z_FINISH);
    if (status == Z_STREAM_END || stream.avail_out == 0)
      break;
    if (status != Z_OK)
      return false;
  }
  const bool statusGood = status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
  return statusGood && stream.avail_out == 0;
}
}  // namespace

uint8_t* CZipArchive::mfReadMember(const char* name, size_t* size)
{
  TGUARD("CZipArchive::mfReadMember")
  if (size)
    *size = 0;
  const SZipEntry* entry = mfFind(name);
  if (!entry)
    return nullptr;
  uint8_t* data = mfReadEntry(*entry);
  if (data && size)
    *size = entry->mnSize;
  return data;
  TUNGUARD
}

uint8_t* CZipArchive::mfReadEntry(const SZipEntry& entry)
{
  TGUARD("CZipArchive::mfReadEntry")
  if (!SizesPlausible(entry) || !mfSeekData(entry))
    return nullptr;
  // An empty member is still a block, so that it differs from a failure.
  uint8_t* data = (uint8_t*)HostAlloc(entry.mnSize ? entry.mnSize : 1, "new");
  if (!data)
    return nullptr;
  bool good = false;
  try
  {
    good = entry.mnMethod == eMethodStored ? ReadExact(mpFile, data, entry.mnSize) : mfInflate(entry, data);
  }
  catch (...)
  {
    HostFree(data);
    throw;
  }
  if (good)
    return data;
  HostFree(data);
  return nullptr;
  TUNGUARD
}

// Positions the file at the member's data, through its local header, when
// the data lies wholly inside the file.
bool CZipArchive::mfSeekData(const SZipEntry& entry)
{
  uint8_t header[kLocalSize];
  const uint64_t offset = entry.mnLocalOffset;
  if (!mpFile || offset + kLocalSize > mnFileSize || !Seek(mpFile, offset) ||
      !ReadExact(mpFile, header, kLocalSize) || !HasSignature(header, kLocalSignature))
    return false;
  const uint64_t data =
      offset + kLocalSize + Get16(header + eLocalNameLength) + Get16(header + eLocalExtraLength);
  return data + entry.mnCompressedSize <= mnFileSize && Seek(mpFile, data);
}

bool CZipArchive::mfInflate(const SZipEntry& entry, uint8_t* out)
{
  // The window is a host block, no bigger than the member needs.
  const size_t window = entry.mnCompressedSize < (uint32_t)kInputWindow ? entry.mnCompressedSize : kInputWindow;
  uint8_t* input = (uint8_t*)HostAlloc(window ? window : 1, "zip input");
  if (!input)
    return false;
  SInflateHost host;
  z_stream stream = {};
  stream.zalloc = InflateAlloc;
  stream.zfree = InflateFree;
  stream.opaque = &host;
  stream.next_out = out;
  stream.avail_out = entry.mnSize;
  bool good = false;
  // Raw deflate: no zlib header, the full 32 KiB window.
  if (inflateInit2(&stream, -MAX_WBITS) == Z_OK)
  {
    good = FeedInflater(mpFile, stream, entry.mnCompressedSize, input);
    inflateEnd(&stream);
  }
  HostFree(input);
  if (host.mError)
    std::rethrow_exception(host.mError);
  return good;
}
