// The process-wide model registry, published to the host as its model list.
#pragma once

#include "Shared/TArray.h"

class CModel;
class CResFile;

extern TArray<CModel*> gModels;
// The pack a kind's mfLoadModel reads, while it runs.
extern CResFile* gpCurResFile;

// The model of that name, loaded when needed; null when it cannot be loaded.
// A missing file is a fatal error when `fatal` is set, a warning otherwise.
CModel* ModelForName(const char* name, int fatal);

// The model's index in the registry.
int ModelNumber(const CModel* model);
