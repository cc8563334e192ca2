// A guard whose qualified name is chosen at run time: the pipeline's stages
// report the back-end's class ("CRender3DOpenGL::mfRenderView"). Closed by
// TUNGUARD like TGUARD.
#pragma once

#include "RenderDll/Common/Package/HostServices.h"

#define TGUARD_AS(nameExpr)                      \
  {                                              \
    const char* const kGuardName = (nameExpr);   \
    try                                          \
    {
