// A model's skins made drawable: the pictures its materials name put into
// the texture packs the renderer reads them from, and an effector per skin,
// because stored st are kStScale per skin width and an effector made from
// the picture alone would repeat it kStScale times across the model.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "tools/common/TexMember.h"
#include "tools/mesh/MeshTool.h"

namespace meshtool
{
namespace
{
namespace fs = std::filesystem;

// The picture beside the model when its path is relative, as exporters
// write them.
std::string PicturePath(const std::string& in, const std::string& file)
{
  const fs::path path(file);
  return path.is_absolute() ? file : (fs::path(in).parent_path() / path).string();
}

std::string Script(const SMesh& mesh, const std::string& in)
{
  char scale[32];
  snprintf(scale, sizeof scale, "%.8g", 1.0 / kStScale);
  std::string text = "// The skins of '" + in + "', as tavrokit mesh import wrote them: each picture lit by\n"
                     "// the model's light, its st (stored at " + std::to_string(kStScale) +
                     " per skin width) scaled back.\n.StartScript\n";
  for (const std::string& skin : mesh.mSkins)
    text += ".Effector '" + skin + "'\n{\n  Layer\n  {\n    Map = " + skin +
            "\n    rgbGen = LightingDiffuse\n    tcMod\n    {\n      Scale { UScale = " + scale +
            " VScale = " + scale + " }\n    }\n  }\n}\n";
  return text + ".EndScript\n";
}

using TPacks = std::map<std::string, SPackMembers>;

// Every pack the skins go to, with what it held before and each skin's
// member put in.
bool BuildPacks(const SMesh& mesh, const std::string& in, const std::string& dir, TPacks& packs, std::string& error)
{
  for (size_t k = 0; k < mesh.mSkins.size(); k++)
  {
    STexNameParts parts;
    if (!TexSplitName(mesh.mSkins[k].c_str(), parts) || !parts.mszPack[0] ||
        strlen(parts.mszMember) + strlen(kTexCompressedSuffix) >= size_t(kResNameSize))
    {
      error = "skin '" + mesh.mSkins[k] + "' can't be a texture pack member";
      return false;
    }
    const std::string pack = (fs::path(dir) / parts.mszPack).string();
    if (!packs.count(pack) && fs::exists(pack) && !ReadPackMembers(pack, packs[pack], error))
      return false;
    if (!TexPlainMemberOf(PicturePath(in, mesh.mSkinFiles[k]), packs[pack][parts.mszMember], error))
    {
      error = "skin '" + mesh.mSkins[k] + "': " + error;
      return false;
    }
  }
  return true;
}
}  // namespace

bool WriteMeshSkins(const SMesh& mesh, const std::string& in, const std::string& dir, const std::string& script,
                    std::string& report, std::string& error)
{
  if (mesh.mSkins.empty())
    return true;
  TPacks packs;
  if (!BuildPacks(mesh, in, dir, packs, error))
    return false;
  for (auto& [path, members] : packs)
  {
    std::vector<const char*> order;
    for (const auto& member : members)
      order.push_back(member.first.c_str());
    if (!WritePackMembers(path, members, order, error))
      return false;
    report += path + ": " + std::to_string(members.size()) + " textures\n";
  }
  std::ofstream file(script, std::ios::binary);
  file << Script(mesh, in);
  if (!file)
  {
    error = "can't write '" + script + "'";
    return false;
  }
  report += script + ": " + std::to_string(mesh.mSkins.size()) + " skins\n";
  return true;
}
}  // namespace meshtool
