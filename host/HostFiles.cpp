#include "host/HostFiles.h"

#include <cstdio>
#include <cstring>

#include "host/HostLog.h"

// "dir/name"; an empty name gives the directory itself; an absolute name is
// taken as it is. One separator between the two, whatever the directory ends with.
int CHostFilesImpl::mfMakePath(const char* name, const char* dir, char* out, int outSize)
{
  mnMakePathCalls++;
  if (!out || outSize <= 0)
    return 0;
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
    written = snprintf(out, (size_t)outSize, "%.*s", (int)dirLength, dir);
  else if (name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':') || dirLength == 0)
    written = snprintf(out, (size_t)outSize, "%s", name);
  else
    written = snprintf(out, (size_t)outSize, "%.*s/%s", (int)dirLength, dir, name);
  if (written < 0 || written >= outSize)
  {
    out[0] = 0;
    return 0;
  }
  return 1;
}
