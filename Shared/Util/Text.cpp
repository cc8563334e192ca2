/*
 * Copies text into bounded buffers and compares texts without regard to case, byte by byte through
 * toupper.
 */
#include "Shared/Util/Text.h"

#include <cctype>
#include <cstring>

bool TextCopy(char* out, size_t size, const char* text)
{
  if (size == 0)
    return false;
  size_t length = text ? strlen(text) : 0;
  bool fits = length < size;
  if (!fits)
    length = size - 1;
  // A null text has length 0 and leaves an empty string; memmove lets text and out overlap.
  if (length)
    memmove(out, text, length);
  out[length] = 0;
  return fits;
}

bool TextEqualNoCase(const char* a, const char* b)
{
  for (;; a++, b++)
  {
    int ca = toupper((unsigned char)*a);
    int cb = toupper((unsigned char)*b);
    if (ca != cb)
      return false;
    if (!ca)
      return true;
  }
}

bool TextStartsNoCase(const char* text, const char* prefix)
{
  for (; *prefix; text++, prefix++)
    if (toupper((unsigned char)*text) != toupper((unsigned char)*prefix))
      return false;
  return true;
}
