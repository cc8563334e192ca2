#include "fuzz/FuzzModel.h"

#include <string>

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "host/Host.h"
#include "tests/support/Files.h"

void FuzzLoadModel(const CLevelFixture& pack, const char* stem, const char* extension, const char*& folder,
                   const std::function<void(CModel&)>& ask)
{
  const std::string path = ScratchPath(stem, extension);
  static std::string dir;
  dir = path.substr(0, path.rfind('/'));
  const std::string name = path.substr(dir.size() + 1);
  folder = dir.c_str();
  if (!pack.mfWrite(path))
    return;
  try
  {
    if (CModel* model = CModel::mfForName(name.c_str(), 0))
      ask(*model);
  }
  catch (const CHostError&)
  {
  }
  CModel::mfClearAll();
}
