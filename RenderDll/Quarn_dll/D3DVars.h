// The Direct3D back-end's console variables, registered after the common list.
#pragma once

#include "RenderDll/Common/Renderer/RenderVars.h"

// Name, default text, registration flags, in registration order.
#define TAVRO_D3D_VARS(X)               \
  X(d3d_Log, "0", 0)                    \
  X(d3d_LightmapOnly, "0", 0)           \
  X(d3d_Round_Down, "0", 0x10)          \
  X(d3d_Ztrick, "0", 0)                 \
  X(d3d_Clear, "0", 0)                  \
  X(d3d_SquareTextures, "1", 0x10)      \
  X(d3d_MaxTextureSize, "0", 0)         \
  X(d3d_RB_Verts, "1024", 0x20)         \
  X(d3d_RB_Tris, "2048", 0x20)          \
  X(d3d_UseVSync, "0", 0)               \
  X(d3d_NoHWfog, "0", 0)                \
  X(d3d_MipProcedures, "0", 0)          \
  X(d3d_MipBump, "0", 0)                \
  X(d3d_DecalOffset, "15", 0)           \
  X(d3d_ScreenBlend, "1", 0)            \
  X(d3d_DeviceIID, "HAL", 0)            \
  X(d3d_Compressed_Textures, "0", 0x20) \
  X(d3d_UsePrecache, "1", 0)            \
  X(d3d_UsePalettes, "0", 0)            \
  X(d3d_3DFXAllowWindow, "1", 0)        \
  X(d3d_Certified, "1", 0)              \
  X(d3d_LowDetailWorld, "0", 0)         \
  X(d3d_LowDetailSkins, "0", 0)         \
  X(d3d_UseTriplebuffering, "0", 0)     \
  X(d3d_UseTrilinear, "0", 0)           \
  X(d3d_UseAlphaPalettes, "1", 0)       \
  X(d3d_NoDeviceID, "0", 0)             \
  X(d3d_UseMipmapping, "1", 0)          \
  X(d3d_BumpMode, "2", 0)               \
  X(d3d_BumpType, "0", 0x20)            \
  X(d3d_PrebuildGeometry, "1", 0)

// The list applies the macro it is given to each row, and here that macro is TAVRO_DECLARE_VAR.
// D3DVars.cpp expands the same rows through TAVRO_DEFINE_VAR and again to fill the array behind
// D3DVarList, so a variable is added or removed by editing its row alone. Moving a row changes its
// place in that array too. Each row but the last must end in a backslash, or the macro stops
// there.
TAVRO_D3D_VARS(TAVRO_DECLARE_VAR)

TVarList D3DVarList();
