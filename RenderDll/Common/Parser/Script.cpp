// Statements, comments, blocks and values after "=". Every operation moves
// a cursor through a NUL-terminated buffer it may write NUL into.
#include "RenderDll/Common/Parser/Script.h"

#include <cctype>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"

const char* ScrErrorHeader;

namespace
{
// Control characters and every byte from 0x80 up are separators wherever
// the tokenizer skips; NUL never is.
bool IsSeparator(char c, const char* separators)
{
  return c != 0 && ((signed char)c < 32 || strchr(separators, c) != nullptr);
}

// Characters of a value after "=": a printable ASCII byte other than space.
bool IsValueChar(char c)
{
  return (signed char)c > 32;
}

char* LineEnd(char* p)
{
  char* end = strchr(p, '\n');
  return end ? end : p + strlen(p);
}

// A nested block comment from the '*' of its "/*"; the cursor ends past its last
// "*/", or at the end of the text when it has none.
char* SkipBlockComment(char* p)
{
  int depth = 0;  // the opening '*' (where p starts) raises it to 1
  for (;;)
  {
    p = strchr(p, '*');
    if (!p)
      return nullptr;
    if (p[-1] == '/')
    {
      depth++;
      p++;
    }
    else if (p[1] == '/')
    {
      depth--;
      p += 2;
      if (depth <= 0)
        return p;
    }
    else
      p++;
  }
}

// tolower of every byte, taken once (the renderer never changes the
// locale): a statement is tried against every keyword of its list.
const unsigned char* LowerTable()
{
  static const struct SLower
  {
    unsigned char mTable[256];
    SLower()
    {
      for (int c = 0; c < 256; c++)
        mTable[c] = (unsigned char)tolower(c);
    }
  } kLower;
  return kLower.mTable;
}

bool KeywordMatches(const char* text, const char* keyword, size_t* length)
{
  const unsigned char* lower = LowerTable();
  size_t i = 0;
  for (; keyword[i]; i++)
    if (lower[(unsigned char)text[i]] != lower[(unsigned char)keyword[i]])
      return false;  // also stops at the text's NUL, which no keyword holds
  *length = i;
  return true;
}

// The word is in no entry of the list: report its line and the list, and
// skip the line.
void ReportUnknown(char** buf, const SScrKeyword* keywords)
{
  char* start = *buf;
  char* end = LineEnd(start);
  int length = (int)(end - start);
  if (length > 67)
    length = 67;
  if (ScrErrorHeader)
    HostLog(eLogContext, "%s", ScrErrorHeader);
  HostLog(eLogWarning, "Found token '%.*s' which was not one of the list (Skipping).\n", length, start);
  for (const SScrKeyword* k = keywords; k->mnId; k++)
    HostLog(eLogKeyword, "    %s\n", k->mName);
  *buf = end;
}

char* ReadName(char** buf)
{
  char* p = *buf;
  if (*p != '\'')
    return nullptr;
  char* name = p + 1;
  char* close = strchr(name, '\'');
  if (close)
  {
    *close = 0;
    *buf = close + 1;
  }
  else
    *buf = name + strlen(name);
  return name;
}
}  // namespace

void ScrSkipWhite(char** buf, const char* separators)
{
  char* p = *buf;
  while (IsSeparator(*p, separators))
    p++;
  *buf = p;
}

void ScrSkipComments(char** buf)
{
  for (;;)
  {
    char* p = *buf;
    if (*p == ';' || (p[0] == '/' && p[1] == '/'))
      p = LineEnd(p);
    else if (p[0] == '/' && p[1] == '*')
    {
      char* after = SkipBlockComment(p + 1);
      p = after ? after : p + strlen(p);
    }
    else
      return;
    *buf = p;
    ScrSkipWhite(buf, " ");
  }
}

char* ScrReadBlock(char** buf, char open, char close)
{
  char* p = *buf;
  if (*p != open)
    return nullptr;
  char* block = ++p;
  int depth = 1;
  // Bodies are most of a script: one table look per byte passes over
  // everything but the two brackets and the end.
  bool stop[256] = {};
  stop[0] = stop[(unsigned char)open] = stop[(unsigned char)close] = true;
  for (;; p++)
  {
    while (!stop[(unsigned char)*p])
      p++;
    if (!*p)
      break;
    if (open != close && *p == open)
      depth++;
    else if (*p == close && --depth == 0)
    {
      *p = 0;
      *buf = p + 1;
      return block;
    }
  }
  *buf = p;
  return block;
}

char* ScrReadAssign(char** buf)
{
  char* p = *buf;
  if (*p == '=')
    p++;
  *buf = p;
  ScrSkipWhite(buf, " ");
  char* value = *buf;
  p = value;
  while (IsValueChar(*p))
    p++;
  if (*p)
  {
    *p = 0;
    p++;
  }
  *buf = p;
  return value;
}

int ScrNextStatement(char** buf, const SScrKeyword* keywords, char** name, char** data)
{
  *name = nullptr;
  *data = nullptr;
  ScrSkipWhite(buf, " ");
  ScrSkipComments(buf);
  if (!**buf)
    return kScrEnd;
  const SScrKeyword* found = nullptr;
  size_t length = 0;
  for (const SScrKeyword* k = keywords; k->mnId && !found; k++)
    if (KeywordMatches(*buf, k->mName, &length))
      found = k;
  if (!found)
  {
    ReportUnknown(buf, keywords);
    return kScrUnknown;
  }
  *buf += length;
  ScrSkipWhite(buf, " ");
  *name = ReadName(buf);
  ScrSkipWhite(buf, " ");
  char c = **buf;
  if (c == '=')
    *data = ScrReadAssign(buf);
  else if (c == '(')
    *data = ScrReadBlock(buf, '(', ')');
  else if (c == '{')
    *data = ScrReadBlock(buf, '{', '}');
  return found->mnId;
}
