// The small tokenizer every text script of the renderer is read with. A
// script is a run of statements: a keyword from the caller's list, an
// optional 'name', then optionally "= value", "( text )" or "{ text }".
// Reading writes NUL into the caller's buffer to end values and blocks.
#pragma once

struct SScrKeyword
{
  int mnId;           // never 0; an entry with 0 ends the list
  const char* mName;
};

struct SScrColor
{
  const char* mName;  // null ends the table
  float r, g, b, a;
};

// Results of ScrNextStatement besides a keyword's number.
inline constexpr int kScrUnknown = 0;
inline constexpr int kScrEnd = -2;

// The line naming the script being compiled, logged before an unknown-word
// warning; null when none.
extern const char* ScrErrorHeader;

// The named colours, in search order.
extern const SScrColor gScrColors[];
extern const int gnScrColors;

int ScrNextStatement(char** buf, const SScrKeyword* keywords, char** name, char** data);
void ScrSkipWhite(char** buf, const char* separators);
void ScrSkipComments(char** buf);
char* ScrReadBlock(char** buf, char open, char close);
char* ScrReadAssign(char** buf);

bool ScrGetBool(const char* text);
float ScrGetFloat(const char* text);
int ScrGetInt(const char* text);
int ScrGetVec3(const char* text, float* v);
int ScrGetVec4(const char* text, float* v);
void ScrGetColor(const char* text, float* color);
