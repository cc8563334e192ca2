// Converting the text of a value: booleans, numbers, vectors and colours.
// A text without a number gives 0 for the scalar readers.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Parser/Script.h"
#include "Shared/Util/Text.h"

namespace
{
constexpr float kScriptWhite = 0.988235f;
constexpr int kColorNameSize = 64;

// Up to `count` floats separated by blanks, as a formatted-input
// conversion reads them; -1 when the text holds nothing but blanks.
int ReadFloats(const char* text, float* v, int count)
{
  const char* p = text;
  while (isspace((unsigned char)*p))
    p++;
  if (!*p)
    return -1;
  int read = 0;
  while (read < count)
  {
    char* end = nullptr;
    float value = strtof(p, &end);
    if (end == p)
      break;
    v[read++] = value;
    p = end;
  }
  return read;
}

const SScrColor* FindColor(const char* name)
{
  for (int i = 0; i < gnScrColors; i++)
    if (TextEqualNoCase(gScrColors[i].mName, name))
      return &gScrColors[i];
  return nullptr;
}

float Clamp01(float v)
{
  if (!(v > 0.0f))  // NaN too
    return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// "Name" or "Name * scale"; false when the name is not in the table.
bool NamedColor(const char* text, float* color)
{
  char name[kColorNameSize];
  TextCopy(name, text);
  float scale = 1.0f;
  if (char* star = strchr(name, '*'))
  {
    *star = 0;
    if (char* space = strchr(name, ' '))
      *space = 0;
    const char* after = strchr(text, '*') + 1;
    scale = strtof(after, nullptr);
  }
  const SScrColor* found = FindColor(name);
  if (!found)
    return false;
  color[0] = found->r;
  color[1] = found->g;
  color[2] = found->b;
  color[3] = found->a;
  if (scale != 1.0f)
    for (int i = 0; i < 3; i++)
      color[i] *= scale;
  return true;
}
}  // namespace

bool ScrGetBool(const char* text)
{
  if (!text)
    return false;
  return TextEqualNoCase(text, "yes") || TextEqualNoCase(text, "true") || TextEqualNoCase(text, "on") ||
         strcmp(text, "1") == 0;
}

float ScrGetFloat(const char* text)
{
  float value = 0.0f;
  if (text)
    ReadFloats(text, &value, 1);
  return value;
}

// Decimal, 0x hexadecimal or leading-0 octal, as %i reads; values past an
// int are held at its limits.
int ScrGetInt(const char* text)
{
  if (!text)
    return 0;
  long long value = strtoll(text, nullptr, 0);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return (int)value;
}

int ScrGetVec3(const char* text, float* v)
{
  if (!text)
    return 0;
  int read = ReadFloats(text, v, 3);
  return read < 0 ? 0 : read;
}

int ScrGetVec4(const char* text, float* v)
{
  if (!text)
    return 0;
  int read = ReadFloats(text, v, 4);
  return read < 0 ? 0 : read;
}

void ScrGetColor(const char* text, float* color)
{
  if (!text)
  {
    color[0] = color[1] = color[2] = kScriptWhite;
    color[3] = 1.0f;
    return;
  }
  if (isalpha((unsigned char)text[0]) && NamedColor(text, color))
    return;
  float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const int read = ReadFloats(text, v, 4);
  if (read >= 0)
  {
    // Components the text does not give are 1; nothing given is white.
    for (int i = 0; i < 4; i++)
      color[i] = i < read ? v[i] : 1.0f;
  }
  for (int i = 0; i < 4; i++)
    color[i] = Clamp01(color[i]);
}
