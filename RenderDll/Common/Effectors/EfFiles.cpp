// Reading the effector script files at start-up and indexing their bodies.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/EfDir.h"
#include "RenderDll/Common/Effectors/EfInternal.h"

namespace
{
// The text need not end in a zero, as one is added after length bytes. The caller owns the copy
// and releases it with HostFree.
char* CopyText(const char* text, size_t length, const char* tag)
{
  char* copy = static_cast<char*>(HostAlloc(length + 1, tag));
  memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// Reads one script file whole; false for an empty or unreadable file.
bool ReadScript(const std::string& path, const std::string& name, SEfScriptFile& out)
{
  // Binary mode keeps the size from ftell equal to the number of bytes fread can deliver.
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
    return false;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    size = ftell(file);
  // The upper limit lets the size plus its terminator fit an int, the type of mnSize.
  if (size <= 0 || size >= 0x7FFFFFFF || fseek(file, 0, SEEK_SET) != 0)
  {
    fclose(file);
    return false;
  }
  char* text = static_cast<char*>(HostAlloc((size_t)size + 1, "malloc"));
  if (!text)
  {
    fclose(file);
    HostFatal("Can't allocate %d bytes for effector file '%s'\n", (int)size + 1, path.c_str());
  }
  const size_t read = fread(text, 1, (size_t)size, file);
  fclose(file);
  // Terminated at what was really read, so a short read gives a shorter script rather than one
  // with unset bytes at its end.
  text[read] = 0;
  // The record is written only once reading has succeeded; a failed file leaves the slot
  // untouched.
  out.mpText = text;
  out.mnSize = (int)read;
  out.mpName = CopyText(name.c_str(), name.size(), "malloc");
  return true;
}

void ScanFiles(const char* dir)
{
  EfScanScriptFiles(dir, [](const std::string& path, const std::string& name) {
    // Guards the array access below even when the table was full before this scan began.
    if (CEffector::mnScripts >= kMaxEffectorFiles)
      return false;
    SEfScriptFile& file = CEffector::mScripts[CEffector::mnScripts];
    // A file that fails does not raise the count, so the next one takes the same slot and the
    // table has no gaps.
    if (ReadScript(path, name, file))
    {
      // Shares the string with the record instead of copying it, so the record alone owns it.
      CEffector::mpScriptNames[CEffector::mnScripts] = file.mpName;
      CEffector::mnScripts++;
    }
    return CEffector::mnScripts < kMaxEffectorFiles;
  });
}
}  // namespace

void CEffector::mfLoadAll()
{
  THostPath dir;
  HostMakePath("", gHost.mszEffectorsPath ? gHost.mszEffectorsPath : "", dir);
  HostLog(eLogStartup, "  Load all effectors (scanning directory '%s')...\n", dir);
  if (dir[0])
    ScanFiles(dir);
  // Made before the early return, so the index exists even without scripts, and before
  // mfScanScript runs below.
  EfIndexCreate();
  if (!mnScripts)
  {
    HostLog(eLogStartup, "Effectors couldn't be found (asume defaults)\n\n");
    return;
  }
  if (mnScripts >= kMaxEffectorFiles)
    HostLog(eLogStartup, "MAX_EFFECTOR_FILES were hit (skipping)\n");
  HostLog(eLogStartup, "  %d Effector files found.\n\n", mnScripts);
  // Indexing writes into the text, so it reads a copy.
  for (int i = 0; i < mnScripts; i++)
  {
    char* copy = CopyText(mScripts[i].mpText, (size_t)mScripts[i].mnSize, "malloc");
    mfScanScript(copy, i);
    // The copy lives for one scan only, so nothing in the index may keep a pointer into it.
    HostFree(copy);
  }
}

void EfFreeScripts()
{
  for (int i = 0; i < CEffector::mnScripts; i++)
  {
    HostFree(CEffector::mScripts[i].mpText);
    HostFree(CEffector::mScripts[i].mpName);
    CEffector::mScripts[i] = {};
  }
  // These pointers refer to the names just freed above, so they are cleared, not freed a second
  // time.
  memset(CEffector::mpScriptNames, 0, sizeof CEffector::mpScriptNames);
  CEffector::mnScripts = 0;
  EfIndexFree();
}
