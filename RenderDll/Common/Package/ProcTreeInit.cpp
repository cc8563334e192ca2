#include "RenderDll/Common/Package/ProcTreeInit.h"

bool CProcTreeInit::mbDone;

// The tree tables themselves arrive with the procedural trees; until then
// the first construction only records that the set-up ran.
CProcTreeInit::CProcTreeInit()
{
  if (mbDone)
    return;
  mbDone = true;
}
