// LZSS on arbitrary streams. The input is what a compressed pack member
// stores: the unpacked size (4 bytes, little-endian), then the stream. The
// decoder is checked against a plain ring-buffer decoder written here, and
// the input itself must survive an encode and decode unchanged.
//
// Seeds are members packed by our own encoder:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_lzss build/fuzz/bin/fuzz_lzss
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/Lzss.h"
#include "host/Host.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The stream as the format describes it, one ring byte at a time.
int RingDecode(const uint8_t* in, size_t size, uint8_t* out, int capacity)
{
  uint8_t ring[kLzssRingSize];
  memset(ring, ' ', kLzssStart);
  memset(ring + kLzssStart, 0, kLzssRingSize - kLzssStart);
  int r = kLzssStart, produced = 0;
  size_t at = 0;
  auto emit = [&](uint8_t c) {
    out[produced++] = c;
    ring[r] = c;
    r = (r + 1) % kLzssRingSize;
  };
  while (produced < capacity && at < size)
  {
    const uint8_t flags = in[at++];
    for (int bit = 0; bit < 8 && produced < capacity; bit++)
    {
      if (flags & (1 << bit))
      {
        if (at >= size)
          return produced;
        emit(in[at++]);
        continue;
      }
      if (at + 1 >= size)
        return produced;
      const int position = in[at] | ((in[at + 1] & 0xF0) << 4);
      const int length = (in[at + 1] & 0x0F) + kLzssMinMatch;
      at += 2;
      for (int k = 0; k < length && produced < capacity; k++)
        emit(ring[(position + k) % kLzssRingSize]);
    }
  }
  return produced;
}

Bytes Pack(const Bytes& data)
{
  Bytes stored(4 + (size_t)LzssEncodeBound((int64_t)data.size()));
  for (int i = 0; i < 4; i++)
    stored[i] = (uint8_t)(data.size() >> (8 * i));
  const int packed = LzssEncode(data.data(), (int)data.size(), stored.data() + 4, (int)stored.size() - 4);
  if (packed < 0)
    abort();
  stored.resize(4 + (size_t)packed);
  return stored;
}

void CheckDecode(const uint8_t* data, size_t size)
{
  if (size < 4)
    return;
  const uint32_t declared = data[0] | (data[1] << 8) | (data[2] << 16) | ((uint32_t)data[3] << 24);
  int64_t capacity = LzssDecodeBound((int64_t)size - 4);
  if ((int64_t)declared < capacity)
    capacity = declared;
  if (capacity > (1 << 20))
    capacity = 1 << 20;
  Bytes ours((size_t)capacity + 1), plain((size_t)capacity + 1);
  const int produced = LzssDecode(data + 4, (int)size - 4, ours.data(), (int)capacity);
  const int expected = RingDecode(data + 4, size - 4, plain.data(), (int)capacity);
  if (produced != expected || memcmp(ours.data(), plain.data(), (size_t)produced) != 0)
    abort();
}

void CheckRoundTrip(const uint8_t* data, size_t size)
{
  const Bytes input(data, data + size);
  const Bytes stored = Pack(input);
  Bytes out(size + 1);
  if (LzssDecode(stored.data() + 4, (int)stored.size() - 4, out.data(), (int)size) != (int)size ||
      memcmp(out.data(), data, size) != 0)
    abort();
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  std::string text;
  for (int i = 0; text.size() < 600; i++)
    text += "line " + std::to_string(i % 7) + " of a text\n";
  const Bytes contents[] = {Bytes(text.begin(), text.end()), Bytes(300, ' '), Bytes(500, 'z'),
                            Bytes{'a', 'b', 'c'}, Bytes{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}};
  int n = 0;
  for (const Bytes& data : contents)
  {
    const Bytes stored = Pack(data);
    FILE* file = fopen((std::string(dir) + "/seed" + std::to_string(n++) + ".lzss").c_str(), "wb");
    if (!file || fwrite(stored.data(), 1, stored.size(), file) != stored.size() || fclose(file) != 0)
      _exit(1);
  }
  _exit(0);  // no exit handlers: libFuzzer would take exit for a crash
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  const size_t before = CHost::gpCurrent->mMemory.mfLiveBlocks();
  CheckDecode(data, size);
  CheckRoundTrip(data, size);
  if (CHost::gpCurrent->mMemory.mfLiveBlocks() != before)
    abort();
  return 0;
}
