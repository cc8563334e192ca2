/*
 * Expands the TAVRO_D3D_VARS list twice, once through TAVRO_DEFINE_VAR and once to fill the
 * kD3DVars array, which CRender3DD3D registers after the common variables and also unregisters
 * after them.
 */
#include "RenderDll/Quarn_dll/D3DVars.h"

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Quarn_dll/D3DRender.h"

TAVRO_D3D_VARS(TAVRO_DEFINE_VAR)

namespace
{
SConsoleVar* const kD3DVars[] = {TAVRO_D3D_VARS(TAVRO_VAR_ADDRESS)};
}  // namespace

TVarList D3DVarList()
{
  return kD3DVars;
}

void CRender3DD3D::mfRegisterVariables()
{
  TGUARD("CRender3DD3D::mfRegisterVariables")
  RegisterCommonVars();
  RegisterVarList(D3DVarList());
  TUNGUARD
}

void CRender3DD3D::mfUnRegisterVariables()
{
  TGUARD("CRender3DD3D::mfUnRegisterVariables")
  UnregisterCommonVars();
  UnregisterVarList(D3DVarList());
  TUNGUARD
}
