/*
 * Reads the command line into SViewerOptions, one argument at a time. ViewerParseOptions matches
 * each name, hands values that need checks to the Parse helpers, and stops at the first argument
 * it cannot accept, printing the usage text. Options already read by then stay written, so a
 * caller should not use the struct after a false return. When an option is repeated, the later one
 * wins.
 */
#include "host/viewer/ViewerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void Usage(FILE* out = stderr)
{
  // The text passes through fprintf as a format, so a literal percent sign has to be doubled.
  fprintf(out,
          "usage: tavroview [--renderer Lumex] [--device opengl32] [--data dir] [--frames n]\n"
          "                 [--size WIDTHxHEIGHT] [--out frame.png] [--log level] [--seed n] [--info]\n"
          "                 [--timedemo] [--level file.tlv] [--fly] [--shots n] [--status page]\n"
          "  Opens the renderer (a window when there is a display, offscreen otherwise),\n"
          "  draws the demo for n frames and writes the last one to the PNG file.\n"
          "  --level flies a camera through a level on the path its entities give.\n"
          "  --fly keeps drawing until the window is closed or Escape is pressed: the\n"
          "  arrow keys or WASD move, the mouse turns, Space and C rise and sink.\n"
          "  --shots n writes n frames evenly spaced; the --out name then holds %%d.\n"
          "  --status page prints the renderer's status report over every frame: 2 world\n"
          "  faces, 5 polygons, 6 poly blends, 7 particles, 8 triangle soups, 9 textures,\n"
          "  others the renderer's counters; the keys 0-9 choose the page while flying.\n"
          "  --timedemo prints the time per frame (wall clock and processor) and what the\n"
          "  last frame drew. --device names the OpenGL library to load. --seed fixes the\n"
          "  renderer's random numbers, so two runs draw the same pictures.\n");
}

bool ParseSize(const char* text, SViewerOptions& options)
{
  int width = 0, height = 0;
  // Both numbers must be read and each must lie in 64 to 8192, ends included. The options are
  // touched only after that, so a refused size leaves the old one in place.
  if (sscanf(text, "%dx%d", &width, &height) != 2 || width < 64 || height < 64 || width > 8192 ||
      height > 8192)
    return false;
  options.mnWidth = width;
  options.mnHeight = height;
  return true;
}

bool ParseShots(const char* text, SViewerOptions& options)
{
  // Text that is no number becomes 0 through atoi and fails the lower bound.
  options.mnShots = atoi(text);
  return options.mnShots >= 1 && options.mnShots <= 1000;
}

bool ParseStatus(const char* text, SViewerOptions& options)
{
  char* end = nullptr;
  const long page = strtol(text, &end, 10);
  // An empty text would leave `*end` at zero and pass as page 0, hence the separate test. `*end`
  // refuses trailing characters, such as "3x".
  if (!*text || *end || page < 0 || page > 9)
    return false;
  options.mnStatus = (int)page;
  return true;
}

bool ParseSeed(const char* text, SViewerOptions& options)
{
  char* end = nullptr;
  const unsigned long long seed = strtoull(text, &end, 10);
  // strtoull accepts a minus sign and wraps the value round, so the sign is refused by hand. The
  // seed is read wider than it is stored, which lets 4294967296 be refused instead of being cut to
  // 0.
  if (!*text || *text == '-' || *end || seed > UINT32_MAX)
    return false;
  options.mbSeed = true;
  options.mnSeed = (uint32_t)seed;
  return true;
}
}  // namespace

bool ViewerParseOptions(int argc, char** argv, SViewerOptions& options)
{
  for (int i = 1; i < argc; i++)
  {
    const char* arg = argv[i];
    // Null for the last argument. The chain below tests this after the options that take no value
    // and before those that do, so no value branch sees a null.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    // Names the options that stand alone. A new one must be added here as well as to the chain, or
    // the argument after it would be skipped.
    const bool flag = !strcmp(arg, "--info") || !strcmp(arg, "--timedemo") || !strcmp(arg, "--fly") ||
                      !strcmp(arg, "--help");
    if (!strcmp(arg, "--help"))
    {
      Usage(stdout);
      exit(0);
    }
    if (!strcmp(arg, "--info"))
      options.mbInfoOnly = true;
    else if (!strcmp(arg, "--timedemo"))
      options.mbTimeDemo = true;
    else if (!strcmp(arg, "--fly"))
      options.mbFly = true;
    else if (!value)
      ok = false;
    else if (!strcmp(arg, "--renderer"))
      options.mRenderer = value;
    else if (!strcmp(arg, "--device"))
      options.mDevice = value;
    else if (!strcmp(arg, "--data"))
      options.mDataDir = value;
    else if (!strcmp(arg, "--out"))
      options.mOut = value;
    else if (!strcmp(arg, "--level"))
      options.mLevel = value;
    else if (!strcmp(arg, "--shots"))
      ok = ParseShots(value, options);
    else if (!strcmp(arg, "--status"))
      ok = ParseStatus(value, options);
    else if (!strcmp(arg, "--log"))
      options.mnLogLevel = atoi(value);
    else if (!strcmp(arg, "--frames"))
      ok = (options.mnFrames = atoi(value)) >= 1;
    else if (!strcmp(arg, "--seed"))
      ok = ParseSeed(value, options);
    else if (!strcmp(arg, "--size"))
      ok = ParseSize(value, options);
    else
      ok = false;
    if (!ok)
    {
      Usage();
      return false;
    }
    // Steps over the value just used. With "--size 800x600 --fly", i moves from 1 to 2 here and
    // the loop goes on to 3, where "--fly" stands.
    if (!flag)
      i++;
  }
  return true;
}
