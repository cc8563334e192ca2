/*
 * Builds texture-pack test data in two steps: a header is written in front of raw data bytes to
 * make one member, then a list of such members is stored through CResFile into a file on disk. A
 * seeded generator supplies repeatable pixel bytes. The functions share no state of their own.
 */
#include "tests/support/TexFixtures.h"

#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TexturePack.h"

std::vector<uint8_t> TtxMember(int width, int height, int kind, const std::vector<uint8_t>& data, bool ownPalette,
                               const int* avg)
{
  STexPackHeader header{};
  header.mnWidth = width;
  header.mnHeight = height;
  header.mnDataOffset = kTexHeaderSize;
  header.meKind = kind;
  header.mnFlags = ownPalette ? kTexHeaderOwnPalette : 0;
  for (int c = 0; c < 3; c++)
    header.mAvgColor[c] = avg ? avg[c] : 0;
  std::vector<uint8_t> bytes(kTexHeaderSize);
  TexWriteHeader(bytes.data(), header);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

bool WriteTtx(const std::string& path, const std::vector<STtxMember>& members)
{
  remove(path.c_str());
  int slot;
  bool written;
  {
    CResFile pack(path.c_str());
    slot = pack.mfGetSlot();
    written = pack.Open(RA_CREATE) == 1;
    for (const STtxMember& member : members)
    {
      SResDirEntry entry = {};
      snprintf(entry.mszName, sizeof entry.mszName, "%s", member.mName.c_str());
      entry.mnSize = int(member.mBytes.size());
      entry.mnType = kResTypeStored;
      entry.mpData = const_cast<uint8_t*>(member.mBytes.data());
      // After one failed step the && chain skips the later adds and the flush, so a single false
      // carries through to the result.
      written = written && pack.mfFileAdd(&entry) > 0;
    }
    written = written && pack.mfFlush() == 1;
  }
  CResFile::mfReleaseSlot(slot);
  return written;
}

std::vector<uint8_t> TexPattern(int width, int height, int channels, unsigned seed)
{
  std::vector<uint8_t> bytes(size_t(width) * height * channels);
  unsigned state = seed * 2654435761u + 12345u;
  for (uint8_t& b : bytes)
  {
    state = state * 1103515245u + 12345u;
    // Low bits of this kind of generator repeat quickly (bit 0 just alternates), so the byte comes
    // from bits 16 to 23.
    b = uint8_t(state >> 16);
  }
  return bytes;
}
