// tavrokit pack: resource packs.
//   pack create <pack> <files...> [--lzss]   a new pack of the files
//   pack add <pack> <files...> [--lzss]      appends the files to a pack
//   pack list <pack>                         one line per member
//   pack extract <pack> <member> <out>       a member's unpacked bytes
// A file is stored under its base name, or under `name` when given as
// name=path. Members are stored as they are unless --lzss is given.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/ResFile.h"
#include "Shared/Util/Text.h"
#include "tools/common/ToolFail.h"

namespace
{
constexpr const char* kVerb = "pack";

using Bytes = std::vector<uint8_t>;

struct SInput
{
  std::string mName;
  std::string mPath;
  Bytes mData;
};

bool ReadFile(const std::string& path, Bytes& out)
{
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
    return false;
  out.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
    out.insert(out.end(), chunk, chunk + got);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool ok = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && ok;
}

std::string BaseName(const std::string& path)
{
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads every named file and checks what the pack requires of a member:
// a name of 1 to 63 characters not used twice, and 1 byte or more.
bool ReadInputs(const std::vector<std::string>& arguments, std::vector<SInput>& inputs)
{
  for (const std::string& argument : arguments)
  {
    SInput input;
    const size_t equals = argument.find('=');
    input.mName = equals == std::string::npos ? BaseName(argument) : argument.substr(0, equals);
    input.mPath = equals == std::string::npos ? argument : argument.substr(equals + 1);
    if (input.mName.empty() || input.mName.size() >= (size_t)kResNameSize)
      return !ToolFail(kVerb, "member name '%s' must have 1 to %d characters", input.mName.c_str(), kResNameSize - 1);
    for (const SInput& other : inputs)
      if (TextEqualNoCase(other.mName.c_str(), input.mName.c_str()))
        return !ToolFail(kVerb, "member '%s' given twice", input.mName.c_str());
    if (!ReadFile(input.mPath, input.mData))
      return !ToolFail(kVerb, "can't read '%s'", input.mPath.c_str());
    if (input.mData.empty() || input.mData.size() > (size_t)INT_MAX / 2)
      return !ToolFail(kVerb, "'%s' has %zu bytes; a member holds 1 byte to 1 GB", input.mPath.c_str(), input.mData.size());
    inputs.push_back(std::move(input));
  }
  return true;
}

bool AddInputs(CResFile& pack, const std::vector<SInput>& inputs, bool lzss)
{
  for (const SInput& input : inputs)
  {
    if (pack.mfFileFind(input.mName.c_str()) >= 0)
      return !ToolFail(kVerb, "member '%s' is already in the pack", input.mName.c_str());
    SResDirEntry entry = {};
    TextCopy(entry.mszName, input.mName.c_str());
    entry.mnSize = (int)input.mData.size();
    entry.mnType = lzss ? kResTypeLzss : kResTypeStored;
    entry.mpData = const_cast<uint8_t*>(input.mData.data());
    if (pack.mfFileAdd(&entry) < 0)
      return !ToolFail(kVerb, "%s", pack.mfGetError());
  }
  if (pack.mfFlush() != 1)
    return !ToolFail(kVerb, "%s", pack.mfGetError() ? pack.mfGetError() : "flush failed");
  return true;
}

// Splits "<pack> <files...> [--lzss]".
bool ParseFiles(int argc, char** argv, std::string& packPath, std::vector<std::string>& files, bool& lzss)
{
  lzss = false;
  for (int i = 0; i < argc; i++)
  {
    if (strcmp(argv[i], "--lzss") == 0)
      lzss = true;
    else if (packPath.empty())
      packPath = argv[i];
    else
      files.push_back(argv[i]);
  }
  return !packPath.empty() && !files.empty();
}

bool IsEmptyPackError(CResFile& pack)
{
  const char* error = pack.mfGetError();
  return error && strncmp(error, "CResFile::Open - Empty resource file", 36) == 0;
}

int Create(int argc, char** argv)
{
  std::string packPath;
  std::vector<std::string> files;
  bool lzss;
  if (!ParseFiles(argc, argv, packPath, files, lzss))
    return ToolFail(kVerb, "usage: pack create <pack> <files...> [--lzss]");
  std::vector<SInput> inputs;
  if (!ReadInputs(files, inputs))
    return 1;
  CResFile pack(packPath.c_str());
  if (!pack.Open(RA_CREATE))
    return ToolFail(kVerb, "%s", pack.mfGetError());
  return AddInputs(pack, inputs, lzss) ? 0 : 1;
}

// A pack written with no members has a count of 0 and cannot be opened for
// update; creating it again gives the same empty pack to add to.
int Add(int argc, char** argv)
{
  std::string packPath;
  std::vector<std::string> files;
  bool lzss;
  if (!ParseFiles(argc, argv, packPath, files, lzss))
    return ToolFail(kVerb, "usage: pack add <pack> <files...> [--lzss]");
  std::vector<SInput> inputs;
  if (!ReadInputs(files, inputs))
    return 1;
  CResFile pack(packPath.c_str());
  if (!pack.Open(RA_READ | RA_WRITE) && !(IsEmptyPackError(pack) && pack.Open(RA_CREATE)))
    return ToolFail(kVerb, "%s", pack.mfGetError());
  return AddInputs(pack, inputs, lzss) ? 0 : 1;
}

const char* TypeName(int type)
{
  return type == kResTypeStored ? "stored" : type == kResTypeLzss ? "lzss" : "unknown";
}

// The unpacked size of member n without unpacking it: an LZSS member's
// stored bytes begin with it.
long long UnpackedSize(CResFile& pack, int n)
{
  const SResDirEntry* entry = pack.mfGetEntry(n);
  if (entry->mnType != kResTypeLzss)
    return entry->mnSize;
  void* head = pack.mfFileRead2(n, 4);
  if (!head)
    return -1;
  uint32_t size = ResGetU32(static_cast<const uint8_t*>(head));
  HostFree(head);
  pack.mfFileSeek(n, 0, 0);
  return (int32_t)size;
}

int List(int argc, char** argv)
{
  if (argc != 1)
    return ToolFail(kVerb, "usage: pack list <pack>");
  CResFile pack(argv[0]);
  if (!pack.Open(RA_READ))
  {
    if (!IsEmptyPackError(pack))
      return ToolFail(kVerb, "%s", pack.mfGetError());
    printf("%s: no members\n", argv[0]);
    return 0;
  }
  printf("%-32s %-7s %10s %10s %10s\n", "name", "type", "size", "stored", "value");
  for (int n = 0; n < pack.mfNumFiles(); n++)
  {
    const SResDirEntry* entry = pack.mfGetEntry(n);
    printf("%-32s %-7s %10lld %10d 0x%08x\n", entry->mszName, TypeName(entry->mnType), UnpackedSize(pack, n),
           entry->mnSize, entry->mnValue);
  }
  return 0;
}

int Extract(int argc, char** argv)
{
  if (argc != 3)
    return ToolFail(kVerb, "usage: pack extract <pack> <member> <out>");
  CResFile pack(argv[0]);
  if (!pack.Open(RA_READ))
    return ToolFail(kVerb, "%s", pack.mfGetError());
  const int n = pack.mfFileFind(argv[1]);
  if (n < 0)
    return ToolFail(kVerb, "no member '%s' in '%s'", argv[1], argv[0]);
  const int length = pack.mfFileRead(n);
  if (length <= 0)
    return ToolFail(kVerb, "%s", pack.mfGetError());
  if (!WriteFile(argv[2], pack.mfFileGetBuf(n), (size_t)length))
    return ToolFail(kVerb, "can't write '%s'", argv[2]);
  return 0;
}

// Releases every pack before the host goes, whatever the verb did.
struct SCloseAll
{
  ~SCloseAll() { ResCloseAll(); }
};
}  // namespace

int VerbPack(int argc, char** argv)
{
  const struct
  {
    const char* mszName;
    int (*mfnRun)(int, char**);
  } subverbs[] = {{"create", Create}, {"add", Add}, {"list", List}, {"extract", Extract}};
  SCloseAll closeAll;
  if (argc >= 1)
    for (const auto& sub : subverbs)
      if (strcmp(sub.mszName, argv[0]) == 0)
        return sub.mfnRun(argc - 1, argv + 1);
  return ToolFail(kVerb, "usage: pack create|add|list|extract ...");
}
