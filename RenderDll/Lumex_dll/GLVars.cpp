/*
 * Turns the list in GLVars.h into variables and a table of their addresses, which registration and
 * removal both walk. The common variables go first in either direction.
 */
#include "RenderDll/Lumex_dll/GLVars.h"

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLRender.h"

TAVRO_GL_VARS(TAVRO_DEFINE_VAR)

namespace
{
SConsoleVar* const kGLVars[] = {TAVRO_GL_VARS(TAVRO_VAR_ADDRESS)};
}  // namespace

TVarList GLVarList()
{
  return kGLVars;
}

void CRender3DOpenGL::mfRegisterVariables()
{
  TGUARD("CRender3DOpenGL::mfRegisterVariables")
  RegisterCommonVars();
  RegisterVarList(GLVarList());
  // Both variables lead to the same reaction, so a change to either one refreshes the texture
  // filter.
  RenderWatchVars(eReactTextureFilter, &CV_gl_TextureFilter, &CV_GL_EXT_texture_filter_anisotropic);
  RenderWatchVars(eReactSwapInterval, &CV_gl_SwapInterval);
  RenderWatchVars(eReactCallLog, &CV_gl_Log);
  TUNGUARD
}

void CRender3DOpenGL::mfUnRegisterVariables()
{
  TGUARD("CRender3DOpenGL::mfUnRegisterVariables")
  UnregisterCommonVars();
  UnregisterVarList(GLVarList());
  TUNGUARD
}
