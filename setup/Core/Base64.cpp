/*
 * Converts between bytes and Base64 text, three bytes to four characters, by shifting six-bit
 * digits through an unsigned integer. DigitOf is the inverse of kAlphabet, so the two must change
 * together.
 */
#include "setup/Core/Base64.h"

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitOf(unsigned char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}
}  // namespace

bool IsBase64Char(unsigned char c)
{
  return DigitOf(c) >= 0;
}

std::string Base64Encode(std::string_view data)
{
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3)
  {
    size_t n = data.size() - i < 3 ? data.size() - i : 3;
    unsigned group = 0;
    // Missing bytes count as zero. The cast keeps a negative char from setting the higher bits.
    for (size_t k = 0; k < 3; k++)
      group = group << 8 | (k < n ? (unsigned char)data[i + k] : 0u);
    // n bytes fill n + 1 digits: "M" gives "TQ==".
    for (size_t k = 0; k < 4; k++)
      out += k <= n ? kAlphabet[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text)
{
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (unsigned char c : text)
  {
    if (c == '=')
      break;
    int digit = DigitOf(c);
    if (digit < 0)
      continue;
    bits = (bits << 6 | (unsigned)digit) & 0xffffff;
    count += 6;
    // For "TQ", 12 bits hold 1232; shifting by 4 gives 77, "M", and the last four bits are
    // dropped.
    if (count >= 8)
    {
      count -= 8;
      out += (char)(bits >> count & 0xff);
    }
  }
  return out;
}
