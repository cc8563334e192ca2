// The listings go through the platform layer, not the C++ library's file
// system: its paths are built by code outside the plug-in with the
// program's allocator and would be freed by the plug-in's own, which hands
// every block to the host.
#include "RenderDll/Common/Effectors/EfDir.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "RenderDll/Platform/Platform.h"

namespace
{
constexpr int kPathSize = 1024;

struct SEntry
{
  std::string mName;
  std::string mPath;
  bool mbDir;
  bool mbFile;
};

struct SListing
{
  const std::string* mpDir;
  const std::string* mpRoot;  // empty: links may point anywhere
  std::vector<SEntry> mEntries;
};

std::string Join(const std::string& dir, const std::string& name)
{
  if (dir.empty() || dir.back() == '/' || dir.back() == '\\')
    return dir + name;
  return dir + "/" + name;
}

// Whether `path` is `root` or lies below it.
bool IsInside(const std::string& path, const std::string& root)
{
  if (path.compare(0, root.size(), root) != 0)
    return false;
  return path.size() == root.size() || path[root.size()] == '/' || path[root.size()] == '\\';
}

bool AddEntry(const char* name, int kind, bool isLink, void* user)
{
  auto* listing = static_cast<SListing*>(user);
  if (name[0] == '.')
    return true;
  std::string path = Join(*listing->mpDir, name);
  if (isLink && !listing->mpRoot->empty())
  {
    std::string target = EfRealPath(path);
    if (target.empty() || !IsInside(target, *listing->mpRoot))
      return true;
  }
  listing->mEntries.push_back({name, path, kind == ePlatDir, kind == ePlatFile});
  return true;
}

// The entries of `dir` that a scan may look at, sorted by name. A link
// counts as what it points to when that is inside `root` (anywhere when no
// root is given); otherwise it is left out, as is a dangling one.
std::vector<SEntry> ReadDir(const std::string& dir, const std::string& root)
{
  SListing listing{&dir, &root, {}};
  PlatListDir(dir.c_str(), AddEntry, &listing);
  std::sort(listing.mEntries.begin(), listing.mEntries.end(),
            [](const SEntry& a, const SEntry& b) { return a.mName < b.mName; });
  return std::move(listing.mEntries);
}

bool IsScriptName(const std::string& name)
{
  if (name.size() <= 4)
    return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)tolower(c); });
  return ext == ".tes";
}

struct SScan
{
  std::string mRoot;
  std::set<std::string> mVisited;
  const std::function<bool(const std::string&, const std::string&)>* mpOnFile;
};

// False once the callback has asked to stop.
bool ScanDir(SScan& scan, const std::string& dir, const std::string& prefix)
{
  std::string real = EfRealPath(dir);
  if (real.empty() || !scan.mVisited.insert(real).second)
    return true;
  for (const SEntry& entry : ReadDir(dir, scan.mRoot))
  {
    if (entry.mbDir)
    {
      if (!ScanDir(scan, entry.mPath, prefix + entry.mName + "/"))
        return false;
    }
    else if (entry.mbFile && IsScriptName(entry.mName))
    {
      if (!(*scan.mpOnFile)(entry.mPath, prefix + entry.mName))
        return false;
    }
  }
  return true;
}
}  // namespace

void EfScanScriptFiles(const std::string& root,
                       const std::function<bool(const std::string& path, const std::string& name)>& onFile)
{
  SScan scan;
  scan.mRoot = EfRealPath(root);
  if (scan.mRoot.empty())
    return;
  scan.mpOnFile = &onFile;
  ScanDir(scan, scan.mRoot, "");
}

std::vector<std::string> EfListFiles(const std::string& dir)
{
  std::vector<std::string> names;
  for (const SEntry& entry : ReadDir(dir, std::string()))
    if (!entry.mbDir)
      names.push_back(entry.mName);
  return names;
}

std::string EfRealPath(const std::string& path)
{
  char real[kPathSize];
  return PlatRealPath(path.c_str(), real, sizeof real) ? std::string(real) : std::string();
}
