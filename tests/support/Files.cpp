/*
 * Writes whole test buffers to files and names scratch paths by process.
 */
#include "tests/support/Files.h"

#include <cstdio>
#include <unistd.h>

bool WriteBytesFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = size == 0 || fwrite(data, 1, size, file) == size;
  // fclose flushes buffered bytes, so a failed write may show only here.
  return fclose(file) == 0 && written;
}

std::string ScratchPath(const char* stem, const char* extension)
{
  return std::string("/tmp/tavro_") + stem + "_" + std::to_string(getpid()) + extension;
}
