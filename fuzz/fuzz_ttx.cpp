// Texture pack members on arbitrary bytes: the header checks, then every
// byte the checked member claims is read (conversion to upload pixels, or
// the compressed levels it holds). A crash, an overread or a block left
// behind is a finding.
//
// Seeds are members made by our own writer:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_ttx build/fuzz/bin/fuzz_ttx
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "tests/support/Files.h"
#include "tests/support/TexFixtures.h"

namespace
{
void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  std::vector<uint8_t> paletted(kTexPaletteSize + 16, 9);
  WriteBytesFile(std::string(dir) + "/rgb.bin", TtxMember(4, 4, eTexKindRGB, TexPattern(4, 4, 3)));
  WriteBytesFile(std::string(dir) + "/rgba.bin", TtxMember(4, 2, eTexKindRGBA, TexPattern(4, 2, 4)));
  WriteBytesFile(std::string(dir) + "/paletted.bin", TtxMember(4, 4, eTexKindPaletted, paletted, true));
  WriteBytesFile(std::string(dir) + "/dxt1.bin", TtxMember(8, 8, eTexKindDXT1, std::vector<uint8_t>(56, 3)));
  _exit(0);
}

// Touches every byte the checked member says it holds.
void Consume(const STexPackMember& member)
{
  const STexPackHeader& h = member.mHeader;
  if (TexKindCompressed(h.meKind))
  {
    int64_t size = 0;
    for (int level = 0, w = h.mnWidth, hh = h.mnHeight; level < member.mnLevels; level++)
    {
      size += TexDxtLevelSize(h.meKind, w, hh);
      w = TexHalf(w);
      hh = TexHalf(hh);
    }
    volatile uint8_t sum = 0;
    for (int64_t i = 0; i < size; i++)
      sum = uint8_t(sum + member.mpData[i]);
    return;
  }
  const int count = h.mnWidth * h.mnHeight;
  std::vector<uint8_t> out(size_t(count) * 4);
  if (h.meKind == eTexKindPaletted)
    TexConvertPaletted(member.mpData, count, member.mpPalette, 0, false, out.data());
  else if (h.meKind == eTexKindRGB)
    TexConvertRGB(member.mpData, count, false, out.data());
  else
    TexConvertRGBA(member.mpData, count, true, out.data());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size > (1u << 24))
    return 0;
  // The bytes in a block of exactly their size, so a read past them shows.
  std::vector<uint8_t> bytes(data, data + size);
  static const std::vector<uint8_t> palette(kTexPaletteSize, 1);
  STexPackMember member;
  for (const uint8_t* given : {static_cast<const uint8_t*>(nullptr), palette.data()})
    if (TexParseMember(bytes.data(), int(bytes.size()), given, member, nullptr))
      Consume(member);
  return 0;
}
