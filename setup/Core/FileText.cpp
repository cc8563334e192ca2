/*
 * Reads a file whole into a string, or replaces one by writing a ".new" sibling and renaming it
 * over the target. Names become filesystem paths first, so both platforms open the same UTF-8
 * name. Failures come back as text in `reason`: from errno for the stream calls, from the
 * error_code for the rename.
 */
#include "setup/Core/FileText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace
{
std::filesystem::path PathOf(const std::string& utf8)
{
  // The u8string marks the bytes as UTF-8; a plain char string would be read in the system code
  // page on Windows.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

FILE* OpenPath(const std::filesystem::path& path, bool write)
{
#ifdef _WIN32
  return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

std::string ErrnoText(int error)
{
  return strerror(error);
}

bool WriteAll(const std::filesystem::path& path, std::string_view data, std::string& reason)
{
  FILE* file = OpenPath(path, true);
  if (!file)
  {
    reason = ErrnoText(errno);
    return false;
  }
  // Flushing here brings out write errors, such as a full disk, while errno still describes them.
  bool ok = fwrite(data.data(), 1, data.size(), file) == data.size() && fflush(file) == 0;
  // Kept before fclose, which may overwrite errno.
  int error = errno;
  if (fclose(file) != 0 && ok)
  {
    ok = false;
    error = errno;
  }
  if (!ok)
    reason = ErrnoText(error);
  return ok;
}

// Windows refuses to replace a file that another program holds open (a virus
// scanner, an indexer, an editor reading it), usually for a moment only: such a
// refusal is tried again for about a second before it is reported.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error)
{
  const int kTries = 20;
  for (int tried = 1;; ++tried)
  {
    std::filesystem::rename(from, to, error);
    // The twentieth refusal returns without sleeping, so the waits add up to at most 19 x 50 ms =
    // 950 ms.
    if (!error || error != std::errc::permission_denied || tried == kTries)
      return !error;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
}  // namespace

EFileRead ReadWholeFile(const std::string& fileName, std::string& data, std::string& reason)
{
  data.clear();
  FILE* file = OpenPath(PathOf(fileName), false);
  if (!file)
  {
    // A missing file is an ordinary outcome, so `reason` stays as the caller passed it.
    if (errno == ENOENT)
      return EFileRead::Missing;
    reason = ErrnoText(errno);
    return EFileRead::Failed;
  }
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof(block), file)) > 0)
    data.append(block, got);
  // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
  bool failed = ferror(file) != 0;
  int error = errno;
  fclose(file);
  if (failed)
  {
    // Blocks read before the error are dropped, so a failed read does not hand out part of a file.
    data.clear();
    reason = ErrnoText(error);
    return EFileRead::Failed;
  }
  return EFileRead::Read;
}

bool ReplaceFile(const std::string& fileName, std::string_view data, std::string& reason)
{
  std::filesystem::path target = PathOf(fileName);
  std::filesystem::path temporary = target;
  // The same directory keeps both names together, since a rename generally cannot cross volumes.
  temporary += ".new";
  std::error_code error;
  if (WriteAll(temporary, data, reason))
  {
    if (RenameOver(temporary, target, error))
      return true;
    reason = error.message();
  }
  // Reached after a failed write or rename. The removal's own result is ignored, because `reason`
  // already holds the first failure.
  std::filesystem::remove(temporary, error);
  return false;
}
