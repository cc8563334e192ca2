/*
 * Defines the shared effector table and resolves slot numbers, falling back to the default
 * effector, which may itself be null.
 */
#include "RenderDll/Common/Effectors/EffectorTable.h"

#include "RenderDll/Common/Effectors/Effector.h"

CEffector** gpEffectors;
int gnEffectors;
CEffector* gpDefaultEffector;
CEffector* gpDefaultModelEffector;
CEffector* gpStencilShadowEffector;

CEffector* EffectorForNum(int num)
{
  if (gpEffectors && num >= 0 && num < kEffectorSlots && gpEffectors[num])
    return gpEffectors[num];
  return gpDefaultEffector;
}
