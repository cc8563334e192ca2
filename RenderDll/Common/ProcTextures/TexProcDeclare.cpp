// A TexProcedure statement: "Class::Name" makes or finds the procedure and
// its class reads the block.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "Shared/Util/Text.h"

void TexProcDeclare(const char* effector, const char* fullName, char* block)
{
  if (!fullName)
    return;
  char className[kTexProcNameSize];
  const char* colon = strchr(fullName, ':');
  const size_t classLength = colon ? size_t(colon - fullName) : strlen(fullName);
  TextCopy(className, sizeof className, "");
  if (classLength < sizeof className)
  {
    memcpy(className, fullName, classLength);
    className[classLength] = 0;
  }
  const char* name = colon ? colon : fullName + strlen(fullName);
  while (*name == ':')
    name++;
  CTexProcedure* procedure = nullptr;
  for (int i = 0; i < CTexProcedure::mList.Num() && !procedure; i++)
    if (TextEqualNoCase(CTexProcedure::mList[i]->mName, name))
      procedure = CTexProcedure::mList[i];
  if (procedure)
  {
    // One name is one procedure: a second class under the same name would
    // read its keywords into the first one's fields.
    if (!TextEqualNoCase(CTexProcedure::mfKindName(procedure->meKind), className))
    {
      char existing[2 * kTexProcNameSize + 8];
      procedure->mfGetName(existing, sizeof existing);
      HostLog(eLogWarning, "Procedure '%s' in Effector '%s' is already declared as '%s' (skipping)\n", fullName,
              effector ? effector : "", existing);
      return;
    }
  }
  else if (!(procedure = CTexProcedure::mfCreate(className, name)))
  {
    HostLog(eLogWarning, "unknown procedure class (%s) in Procedure Effector (skipping)!\n", fullName);
    return;
  }
  procedure->mfLoad(block, effector);
  procedure->mfPostLoad();
}
