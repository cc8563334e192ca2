// What the model harnesses share: the pack written to the harness's scratch
// file, loaded through the registry as the host loads it, the loaded model
// questioned, and every model given back. A fatal error from the host ends
// the questioning and is a pass.
#pragma once

#include <functional>

#include "RenderDll/Common/Models/Model.h"
#include "tests/support/LevelFixtures.h"

// `folder` is the host's path the kind is read from (maps or models); it is
// pointed at the scratch folder.
void FuzzLoadModel(const CLevelFixture& pack, const char* stem, const char* extension, const char*& folder,
                   const std::function<void(CModel&)>& ask);
