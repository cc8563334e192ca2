/*
 * Keeps one process-wide state that tests steer by key and value and that records calls as text.
 * fakegl_Configure routes a key to the string table, a name set, a list parser or, once the value
 * has parsed as a number, the integer and pixel format settings. The FakeArg overloads build an
 * argument list piece by piece, and FakeRecord appends it to the record as one line. A reset
 * rebuilds everything from the tables and member defaults, so earlier configuration and the record
 * are both lost.
 */
#include "FakeGLState.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "FakeGLExport.h"
#include "Shared/Util/Printf.h"

namespace
{
// Integer queries a test may set, by name.
struct SIntegerKey
{
  const char* mszName;
  GLenum mnQuery;
  int mnDefault;
};

// An entry here does two jobs: DefaultState copies its default into mIntegers, and
// fakegl_Configure accepts its name as a key. A new query needs only a new row.
constexpr SIntegerKey kIntegerKeys[] = {
    {"GL_MAX_TEXTURE_SIZE", GL_MAX_TEXTURE_SIZE, 2048},
    {"GL_MAX_TEXTURE_UNITS_ARB", GL_MAX_TEXTURE_UNITS_ARB, 2},
    {"GL_MAX_GENERAL_COMBINERS_NV", GL_MAX_GENERAL_COMBINERS_NV, 2},
    {"GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT", GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 2},
};

struct SStringKey
{
  const char* mszName;
  GLenum mnName;
  const char* mszDefault;
};

constexpr SStringKey kStringKeys[] = {
    {"GL_VENDOR", GL_VENDOR, "fakegl"},
    {"GL_RENDERER", GL_RENDERER, "fakegl renderer"},
    {"GL_VERSION", GL_VERSION, "1.1 fakegl"},
    {"GL_EXTENSIONS", GL_EXTENSIONS, ""},
};

SGLPixelFormat DefaultFormat()
{
  SGLPixelFormat format{};
  format.mnSize = sizeof(SGLPixelFormat);
  format.mnVersion = 1;
  format.mnFlags = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  format.mnPixelType = kPfdTypeRgba;
  format.mnColorBits = 32;
  format.mnAlphaBits = 8;
  format.mnDepthBits = 24;
  format.mnStencilBits = 8;
  return format;
}

bool ParseNumber(const char* text, long& value)
{
  char* end = nullptr;
  value = strtol(text, &end, 0);
  // The whole text must be a number: "" fails because nothing was consumed, "12x" because text is
  // left over. Base 0 accepts hex and octal, so "0x100" gives 256 and "010" gives 8.
  return end != text && *end == 0;
}

// Adds to (or with "" clears) a set of names.
void AddName(std::set<std::string>& names, const char* value)
{
  if (*value)
    names.insert(value);
  else
    names.clear();
}

bool ConfigurePixelFormat(const std::string& key, long value)
{
  SFakeState& state = Fake();
  // The bit counts keep only the low eight bits of the value. An unknown key returns false, which
  // fakegl_Configure passes on as its own refusal.
  if (key == "pf.count")
    state.mnFormats = int(value);
  else if (key == "pf.choose")
    state.mnChosen = int(value);
  else if (key == "pf.color")
    state.mFormat.mnColorBits = uint8_t(value);
  else if (key == "pf.alpha")
    state.mFormat.mnAlphaBits = uint8_t(value);
  else if (key == "pf.depth")
    state.mFormat.mnDepthBits = uint8_t(value);
  else if (key == "pf.stencil")
    state.mFormat.mnStencilBits = uint8_t(value);
  else if (key == "pf.flags")
    state.mFormat.mnFlags = uint32_t(value);
  else if (key == "pf.refuse_alpha")
    state.mbRefuseAlpha = value != 0;
  else
    return false;
  return true;
}

// "overflow", or the feedback values as numbers separated by spaces.
bool ConfigureFeedback(const char* value)
{
  SFakeState& state = Fake();
  state.mbFeedbackOverflow = std::string(value) == "overflow";
  // The old values go in either case, so "" leaves an empty list and still succeeds.
  state.mFeedbackValues.clear();
  if (state.mbFeedbackOverflow)
    return true;
  std::istringstream words(value);
  for (float number; words >> number;)
    state.mFeedbackValues.push_back(number);
  // A word that is no number stops the loop before the end of the text. "1 2 x" therefore returns
  // false, yet 1 and 2 stay stored.
  return words.eof();
}

bool ConfigureList(const char* value)
{
  // Collected in a local first, so that one bad word leaves the earlier list untouched. An empty
  // value succeeds and empties the list.
  std::vector<int> formats;
  std::istringstream words(value);
  for (std::string word; words >> word;)
  {
    long number;
    if (!ParseNumber(word.c_str(), number))
      return false;
    formats.push_back(int(number));
  }
  Fake().mCompressedFormats = formats;
  return true;
}

void Appendf(std::string& out, const char* fmt, ...) TAVRO_PRINTF(2, 3);
void Appendf(std::string& out, const char* fmt, ...)
{
  char text[160];
  va_list args;
  va_start(args, fmt);
  // Cuts a longer text to 159 characters plus the terminator, so a long string argument appears
  // shortened in the record.
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // Text already in `out` means an earlier argument, so callers start each call's list with an
  // empty string and need no separators of their own.
  if (!out.empty())
    out += ", ";
  out += text;
}

// The state of a freshly loaded or reset library: the configured defaults,
// and recording unless FAKEGL_RECORD is "0" (timing runs want a driver that
// does nothing at all).
SFakeState DefaultState()
{
  SFakeState state;
  for (const SStringKey& key : kStringKeys)
    state.mStrings[key.mnName] = key.mszDefault;
  for (const SIntegerKey& key : kIntegerKeys)
    state.mIntegers[key.mnQuery] = key.mnDefault;
  state.mFormat = DefaultFormat();
  // Read each time the defaults are built, so a changed variable takes effect at the next reset.
  const char* record = getenv("FAKEGL_RECORD");
  state.mbRecord = !(record && !strcmp(record, "0"));
  return state;
}
}  // namespace

SFakeState& Fake()
{
  // Built on the first call, which is also when the environment is first read.
  static SFakeState state = DefaultState();
  return state;
}

void FakeReset()
{
  // Assigns into the same object, so references from Fake() stay valid across a reset.
  Fake() = DefaultState();
}

void FakeRecord(const char* name, const std::string& arguments)
{
  // mbRecord is not consulted here; the line is added whatever its value.
  std::string& calls = Fake().mCalls;
  calls += name;
  calls += " (";
  calls += arguments;
  calls += ")\n";
}

bool FakeFails(const char* name)
{
  return Fake().mFailing.count(name) != 0;
}

void FakeArg(std::string& out, int value) { Appendf(out, "%d", value); }
// Unsigned values print in hex, which suits enums and bit masks: 1285 appears as 0x505. The
// narrower unsigned types below print in decimal.
void FakeArg(std::string& out, unsigned value) { Appendf(out, "0x%x", value); }
void FakeArg(std::string& out, signed char value) { Appendf(out, "%d", value); }
void FakeArg(std::string& out, unsigned char value) { Appendf(out, "%d", value); }
void FakeArg(std::string& out, short value) { Appendf(out, "%d", value); }
void FakeArg(std::string& out, unsigned short value) { Appendf(out, "%d", value); }
void FakeArg(std::string& out, double value) { Appendf(out, "%g", value); }

// Being an exact non-template match, this is preferred to the header's T* template for const
// char*, so the text itself is recorded. A plain char* picks the template and records only MEM.
void FakeArg(std::string& out, const char* value)
{
  if (value)
    Appendf(out, "\"%s\"", value);
  else
    Appendf(out, "NULL");
}

void FakeArg(std::string& out, TGLDeviceContext value)
{
  Appendf(out, "0x%llx", (unsigned long long)reinterpret_cast<uintptr_t>(value));
}

void FakeArg(std::string& out, TGLRenderContext value)
{
  Appendf(out, "0x%llx", (unsigned long long)reinterpret_cast<uintptr_t>(value));
}

void FakeArg(std::string& out, const SGLPixelFormat* value)
{
  if (!value)
    Appendf(out, "NULL");
  else
    Appendf(out, "{flags=0x%x color=%d alpha=%d depth=%d stencil=%d}", value->mnFlags, value->mnColorBits,
            value->mnAlphaBits, value->mnDepthBits, value->mnStencilBits);
}

void FakeArgPointer(std::string& out, const void* value)
{
  // Addresses change from run to run, so only null or not null is recorded and tests can compare
  // whole lines.
  Appendf(out, value ? "MEM" : "NULL");
}

FAKEGL_CONTROL int fakegl_Configure(const char* key, const char* value)
{
  if (!key || !value)
    return 0;
  SFakeState& state = Fake();
  const std::string name = key;
  // Keys that take text must be matched before the number check below, which would refuse a value
  // such as "fakegl".
  for (const SStringKey& known : kStringKeys)
    if (name == known.mszName)
    {
      state.mStrings[known.mnName] = value;
      return 1;
    }
  if (name == "fail" || name == "missing")
  {
    AddName(name == "fail" ? state.mFailing : state.mMissing, value);
    return 1;
  }
  if (name == "GL_COMPRESSED_TEXTURE_FORMATS_ARB")
    return ConfigureList(value);
  if (name == "feedback")
    return ConfigureFeedback(value);
  long number;
  // Everything from here on needs a number. A bad one returns 0 before any setting is touched, so
  // the previous value stays.
  if (!ParseNumber(value, number))
    return 0;
  for (const SIntegerKey& known : kIntegerKeys)
    if (name == known.mszName)
    {
      state.mIntegers[known.mnQuery] = int(number);
      return 1;
    }
  if (name == "agp.max")
  {
    state.mnMaxAgpBytes = number;
    return 1;
  }
  if (name == "fence.busy")
  {
    // Busy fences add up over calls; no key here removes one, only a reset does.
    state.mBusyFences.insert(GLuint(number));
    return 1;
  }
  if (name == "error")
  {
    state.mnPendingError = GLenum(number);
    return 1;
  }
  return ConfigurePixelFormat(name, number);
}

FAKEGL_CONTROL const char* fakegl_Calls()
{
  // Points into the live record, so a caller must copy the text before the next recorded call,
  // clear or reset.
  return Fake().mCalls.c_str();
}

FAKEGL_CONTROL void fakegl_ClearCalls()
{
  Fake().mCalls.clear();
}

FAKEGL_CONTROL void fakegl_Reset()
{
  FakeReset();
}
