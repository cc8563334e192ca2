// Bounded text helpers used wherever a name goes into a fixed field.
#pragma once

#include <cstddef>

// Copies at most size-1 characters and always terminates. Returns false when
// the text was cut.
bool TextCopy(char* out, size_t size, const char* text);

template <size_t N>
bool TextCopy(char (&out)[N], const char* text)
{
  return TextCopy(out, N, text);
}

// Case-blind equality of two texts; bytes above 127 compare as unsigned.
bool TextEqualNoCase(const char* a, const char* b);

// Case-blind: `text` begins with `prefix`.
bool TextStartsNoCase(const char* text, const char* prefix);
