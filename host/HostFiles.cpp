#include "host/HostFiles.h"

#include <cstdio>
#include <cstring>

#include "host/HostLog.h"

// "dir/name"; an empty name gives the directory itself; an absolute name is
// taken as it is. One separator between the two, whatever the directory ends with.
// The plug-in's buffer holds kHostPathSize bytes: a path that would not fit is
// written as an empty text rather than cut.
void CHostFilesImpl::mfMakePath(const char* name, const char* dir, char* out)
{
  mnMakePathCalls++;
  if (!out)
    return;
  const size_t outSize = kHostPathSize;
  out[0] = 0;
  if (!name)
    name = "";
  if (!dir)
    dir = "";
  size_t dirLength = strlen(dir);
  while (dirLength > 1 && (dir[dirLength - 1] == '/' || dir[dirLength - 1] == '\\'))
    dirLength--;
  int written;
  if (!*name)
    written = snprintf(out, outSize, "%.*s", (int)dirLength, dir);
  else if (name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':') || dirLength == 0)
    written = snprintf(out, outSize, "%s", name);
  else
    written = snprintf(out, outSize, "%.*s/%s", (int)dirLength, dir, name);
  if (written < 0 || (size_t)written >= outSize)
    out[0] = 0;
}
