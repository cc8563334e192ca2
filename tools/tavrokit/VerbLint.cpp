// "tavrokit lint <folder> [--textures <folder>] [--world]": compiles every
// effector of every script under a folder and prints each message with its
// script file and effector, so an author sees all mistakes at once.
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <new>
#include <string>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Basic/Names.h"
#include "Shared/Util/Text.h"
#include "host/Host.h"

namespace
{
const char* const kImageExtensions[] = {".jpg", ".jpeg", ".png", ".tga", ".pcx", ".gif"};

// A renderer that draws nothing and answers texture requests from the
// folders on disk: a texture exists when an image file or its pack does.
class CRender3DLint : public CRender3D
{
public:
  CRender3DLint() : CRender3D(0, 0) {}
  ~CRender3DLint() = default;
  CRender3D* mfDestroy(int) override { return this; }
  TfnDrawLayer mfGetDrawFunc(int) override { return nullptr; }
  int mfIsBump() override { return 0; }
  int mfIsMultitexture() override { return 1; }
  STexture* mfLoadTexture(const char* name, int flags, int mode) override;
  // A procedural texture must be a pack member; its size comes from the
  // member's header (0, not checked, when no textures folder is given).
  STexture* mfLoadProcTexture(const char* name, int flags, int oldName, int number) override;

  std::string mTextures;  // empty: every texture exists

private:
  bool mfExists(const std::string& name) const;
  bool mfMemberSize(const std::string& name, int* width, int* height) const;
  std::deque<STexture> mRecords;
  std::deque<STexture> mProcRecords;
};

bool CRender3DLint::mfExists(const std::string& name) const
{
  namespace fs = std::filesystem;
  if (mTextures.empty() || name.empty() || name[0] == '$')
    return true;
  std::error_code ec;
  const fs::path base = fs::path(mTextures) / name;
  for (const char* ext : kImageExtensions)
    if (fs::exists(base.string() + ext, ec))
      return true;
  const size_t slash = name.find_last_of("/\\");
  return slash != std::string::npos && fs::exists(fs::path(mTextures) / (name.substr(0, slash) + ".ttx"), ec);
}

STexture* CRender3DLint::mfLoadTexture(const char* name, int flags, int mode)
{
  if (!name)
    return nullptr;
  for (STexture& tex : mRecords)
    if (TextEqualNoCase(tex.mName, name))
      return &tex;
  STexture& tex = mRecords.emplace_back();
  TextCopy(tex.mName, name);
  tex.mnNumber = (int)mRecords.size();
  tex.mnWidth = tex.mnHeight = 256;
  tex.mnMode = mode;
  tex.mnFlags = mfExists(name) ? (uint32_t)flags : kEfTexFailed | kEfTexNotFound;
  tex.mbLoaded = 1;
  return &tex;
}

// The sides of a texture pack member from its header.
bool PackMemberSize(const std::string& path, const std::string& member, int* width, int* height)
{
  CResFile pack(path.c_str());
  if (!pack.Open(RA_READ))
    return false;
  const int index = pack.mfFileFind(member.c_str());
  const int size = index < 0 ? 0 : pack.mfFileRead(index);
  if (size <= 0)
    return false;
  const int paletteIndex = pack.mfFileFind(kTexPaletteMember);
  const int paletteSize = paletteIndex < 0 ? 0 : pack.mfFileRead(paletteIndex);
  const uint8_t* palette =
      paletteSize >= kTexPaletteSize ? static_cast<const uint8_t*>(pack.mfFileGetBuf(paletteIndex)) : nullptr;
  STexPackMember parsed;
  const char* why = "";
  if (!TexParseMember(static_cast<const uint8_t*>(pack.mfFileGetBuf(index)), size, palette, parsed, &why))
    return false;
  *width = parsed.mHeader.mnWidth;
  *height = parsed.mHeader.mnHeight;
  return true;
}

bool CRender3DLint::mfMemberSize(const std::string& name, int* width, int* height) const
{
  const size_t slash = name.find_last_of("/\\");
  if (slash == std::string::npos)
    return false;
  std::string member = name;
  for (char& c : member)
    c = c == '\\' ? '/' : c;
  const bool read = PackMemberSize(
      (std::filesystem::path(mTextures) / (name.substr(0, slash) + ".ttx")).string(), member, width, height);
  // The pack cache's blocks belong to the host, which goes before any
  // process-wide cache would be emptied.
  ResCloseAll();
  return read;
}

STexture* CRender3DLint::mfLoadProcTexture(const char* name, int flags, int, int)
{
  if (!name)
    return nullptr;
  for (STexture& tex : mProcRecords)
    if (TextEqualNoCase(tex.mName, name))
      return &tex;
  int width = 0, height = 0;
  if (!mTextures.empty() && !mfMemberSize(name, &width, &height))
    return nullptr;
  STexture& tex = mProcRecords.emplace_back();
  TextCopy(tex.mName, name);
  tex.mnNumber = (int)mProcRecords.size();
  tex.mnWidth = width;
  tex.mnHeight = height;
  tex.mnFlags = uint32_t(flags);
  tex.mbLoaded = 1;
  return &tex;
}

}  // namespace

// The lint back-end draws nothing: a slot binds when it has a texture.
int SEfTexSlot::mfSet(int)
{
  return mpTexture ? 1 : 0;
}

namespace
{
// Prints the warnings logged since `from` under a heading; returns how many.
int PrintMessages(size_t from, const std::string& where)
{
  const std::vector<SLogEntry>& entries = CHost::gpCurrent->mLog.mfEntries();
  int printed = 0;
  for (size_t i = from; i < entries.size(); i++)
  {
    if (entries[i].mnLevel != eLogWarning && entries[i].mnLevel != eLogLoading)
      continue;
    std::string text = entries[i].mText;
    while (!text.empty() && text.back() == '\n')
      text.pop_back();
    printf("%s: %s\n", where.c_str(), text.c_str());
    printed++;
  }
  return printed;
}

int LintScript(int file, int efClass)
{
  const SEfScriptFile& script = CEffector::mScripts[file];
  std::string copy(script.mpText, (size_t)script.mnSize);
  char** names = CEffector::mfListInScript(copy.data());
  std::vector<std::string> list;
  for (char** p = names; p && *p; p++)
    list.push_back(*p);
  int messages = 0;
  for (const std::string& name : list)
  {
    const size_t from = CHost::gpCurrent->mLog.mfEntries().size();
    CEffector::mfForName(name.c_str(), kEfLightmapNone, efClass, 0);
    messages += PrintMessages(from, std::string(script.mpName) + ": " + name);
  }
  return messages;
}

int Usage()
{
  fprintf(stderr, "usage: tavrokit lint <effectors folder> [--textures <folder>] [--world]\n");
  return 2;
}
}  // namespace

int VerbLint(int argc, char** argv)
{
  if (argc < 1)
    return Usage();
  std::string folder = argv[0], textures;
  int efClass = eEfSkin;
  for (int i = 1; i < argc; i++)
  {
    if (strcmp(argv[i], "--textures") == 0 && i + 1 < argc)
      textures = argv[++i];
    else if (strcmp(argv[i], "--world") == 0)
      efClass = eEfWorld;
    else
      return Usage();
  }
  CHost::gpCurrent->mLog.mfSetPrintLevel(-1);
  gHost.mszEffectorsPath = folder.c_str();
  gHost.mszTexturesPath = textures.empty() ? "." : textures.c_str();
  alignas(CRender3DLint) static unsigned char storage[sizeof(CRender3DLint)];
  memset(storage, 0, sizeof storage);
  CRender3DLint* renderer = new (storage) CRender3DLint;
  renderer->mTextures = textures;
  const size_t from = CHost::gpCurrent->mLog.mfEntries().size();
  CEffector::mfInit();
  int messages = PrintMessages(from, "scan");
  for (int i = 0; i < CEffector::mnScripts; i++)
    messages += LintScript(i, efClass);
  printf("%d script files, %d messages\n", CEffector::mnScripts, messages);
  EfShutdown();
  // Declarations (flare groups, light materials) are host blocks: they go
  // before the host does, as the renderer frees them with its resources.
  EfFreeDeclarations();
  renderer->CRender3DLint::~CRender3DLint();
  // The names table lives on the host's memory, which goes with the host.
  CName::mfStaticExit();
  return messages ? 1 : 0;
}
