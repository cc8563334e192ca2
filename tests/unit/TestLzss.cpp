// LZSS: hand-assembled streams decoded to outputs worked out by hand, and
// the encoder checked by round trips, its bound and its use of the ring's
// initial spaces.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/Lzss.h"
#include "tests/unit/CoreTest.h"

namespace
{
using Bytes = std::vector<uint8_t>;

class LzssTest : public CCoreTest
{
protected:
  // Decodes into a block of exactly `declared` bytes, so a write past it is
  // caught by the sanitizer.
  static std::string Decode(const Bytes& stream, int declared, int& produced)
  {
    std::vector<uint8_t> out(declared > 0 ? declared : 1);
    produced = LzssDecode(stream.data(), (int)stream.size(), out.data(), declared);
    return std::string(out.begin(), out.begin() + (produced > 0 ? produced : 0));
  }

  static Bytes Encode(const Bytes& in, int capacity, int& length)
  {
    Bytes out(capacity > 0 ? capacity : 1);
    length = LzssEncode(in.data(), (int)in.size(), out.data(), capacity);
    out.resize(length > 0 ? length : 0);
    return out;
  }

  static Bytes Random(size_t n, unsigned seed)
  {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (uint8_t& b : out)
      b = (uint8_t)gen();
    return out;
  }
};

// Ring positions are 12 bits: b1 holds the low byte, the high nibble of b2
// the top four bits, its low nibble the length minus 3.
//
// The first stream: flag 0x16 = items ref, lit, lit, ref, lit.
//  - ref 0xE6 0xF0: position 0xFE6 = 4070, 3 bytes: initial spaces -> "   "
//    (written at 4078-4080)
//  - 'a', 'b' at 4081, 4082
//  - ref 0xF1 0xF4: position 0xFF1 = 4081, 7 bytes, overlapping its own
//    output from the third byte on: "abababa"
//  - 'c'
TEST_F(LzssTest, HandAssembledStreamsDecodeAsWorkedOut)
{
  struct SCase
  {
    const char* mszWhat;
    Bytes mStream;
    int mnDeclared;
    std::string mExpected;
  };
  const Bytes spacesAndOverlap = {0x16, 0xE6, 0xF0, 'a', 'b', 0xF1, 0xF4, 'c'};
  const SCase cases[] = {
      {"initial spaces and an overlapping copy", spacesAndOverlap, 13, "   ababababac"},
      {"output stops at the declared size", spacesAndOverlap, 5, "   ab"},
      {"a second flag byte after eight items",
       {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'}, 9, "abcdefghi"},
      // Position 0xFFA = 4090 lies in the 18 bytes behind the start, which
      // the stream has not written yet.
      {"the ring's tail starts as zeros", {0x00, 0xFA, 0xF0}, 3, std::string(3, '\0')},
      // Position 0xFFE = 4094, 4 bytes: 4094, 4095 (zeros), then 0 and 1
      // (spaces) after wrapping.
      {"a copy wraps around the ring", {0x00, 0xFE, 0xF1}, 4, std::string("\0\0  ", 4)},
  };
  for (const SCase& c : cases)
  {
    int produced;
    const std::string out = Decode(c.mStream, c.mnDeclared, produced);
    EXPECT_EQ(produced, (int)c.mExpected.size()) << c.mszWhat;
    EXPECT_EQ(out, c.mExpected) << c.mszWhat;
  }
}

TEST_F(LzssTest, StreamsThatEndEarlyProduceLessThanDeclared)
{
  struct SCase
  {
    const char* mszWhat;
    Bytes mStream;
    int mnProduced;
  };
  const SCase cases[] = {
      {"no input at all", {}, 0},
      {"a flag byte with no items", {0x01}, 0},
      {"a reference cut after its first byte", {0x01, 'x', 0xE6}, 1},
      {"items run out before the declared size", {0xFF, 'a', 'b'}, 2},
  };
  for (const SCase& c : cases)
  {
    int produced;
    Decode(c.mStream, 10, produced);
    EXPECT_EQ(produced, c.mnProduced) << c.mszWhat;
  }
}

TEST_F(LzssTest, EncodedDataDecodesBackWithinTheBound)
{
  struct SCase
  {
    const char* mszWhat;
    Bytes mData;
  };
  std::vector<SCase> cases = {
      {"one byte", {'x'}},
      {"three bytes", {'a', 'b', 'c'}},
      {"incompressible", Random(5000, 1)},
      {"a run longer than the ring", Bytes(10000, 'q')},
      {"spaces, as the ring starts", Bytes(300, ' ')},
      {"zeros, as the ring's tail starts", Bytes(40, 0)},
  };
  std::string text;
  for (int i = 0; text.size() < 50000; i++)
    text += "line " + std::to_string(i % 97) + " of the text, again and again\n";
  cases.push_back({"repetitive text", Bytes(text.begin(), text.end())});
  for (int size = 1; size <= 20; size++)
    cases.push_back({"short random", Random((size_t)size, 100 + size)});

  for (const SCase& c : cases)
  {
    const int size = (int)c.mData.size();
    const int bound = (int)LzssEncodeBound(size);
    EXPECT_EQ(bound, size + (size + 7) / 8) << c.mszWhat;
    int length;
    const Bytes stream = Encode(c.mData, bound, length);
    ASSERT_GT(length, 0) << c.mszWhat << " " << size;
    int produced;
    std::string out = Decode(stream, size, produced);
    EXPECT_EQ(Bytes(out.begin(), out.end()), c.mData) << c.mszWhat << " " << size;
  }
}

TEST_F(LzssTest, EncoderFindsLongMatches)
{
  // 18 spaces match the ring's initial spaces: one flag byte and one
  // reference.
  int length;
  Encode(Bytes(18, ' '), 64, length);
  EXPECT_EQ(length, 3);
  // A run of 10000 bytes: one literal, 555 references of 18 bytes, one of
  // the last 9: 557 items, 1 + 556 * 2 bytes and 70 flag bytes.
  Encode(Bytes(10000, 'q'), 20000, length);
  EXPECT_EQ(length, 1 + 556 * 2 + 70);
  // Nothing to encode gives an empty stream.
  EXPECT_EQ(LzssEncode(nullptr, 0, nullptr, 0), 0);
}

TEST_F(LzssTest, EncoderNeverWritesPastItsCapacity)
{
  const Bytes data = Random(200, 7);
  for (int capacity : {1, 2, 50, 224})
  {
    int length;
    Encode(data, capacity, length);
    EXPECT_EQ(length, -1) << capacity;
  }
  int length;
  Encode(data, (int)LzssEncodeBound(200), length);
  EXPECT_EQ(length, (int)LzssEncodeBound(200));  // random bytes are all literals
}
}  // namespace
