// Statements of an effector body that declare light materials, flares,
// orients, light styles, procedures, host materials and client effects.
// The compiler has checked their names and set the flags they imply; what
// each declares is built by the declaration readers (EfDeclare*.cpp).
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"

void EfCompileDeclaration(CEffector* ef, int keyword, char* name, char* data)
{
  EfDeclareStatement(ef, keyword, name, data);
}

CTexProcedure* EfFindProcedure(const char* name)
{
  return TexProcFind(name);
}

bool EfProcedureSize(const CTexProcedure* procedure, int* width, int* height)
{
  if (!procedure)
    return false;
  *width = procedure->mnUSize;
  *height = procedure->mnVSize;
  return true;
}

int EfClientEffectKind(const CREBase* effect)
{
  return effect ? effect->mnType : 0;
}
