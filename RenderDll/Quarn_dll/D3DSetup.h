// Decisions of the Direct3D set-up as plain functions of what the device
// reports, so each one can be checked on its own.
#pragma once

#include "RenderDll/Quarn_dll/D3DRender.h"

inline constexpr const char* kD3DWindowClass = "TavroClassD3D";

struct SD3DChoice
{
  EDeviceChoice meChoice;
  int mnNumber;  // the device number (eChooseNumber)
};

// The device the part of the device name after its first point selects.
SD3DChoice D3DParseDeviceName(const char* deviceName);

// The display mode nearest width x height x bits (RGB, 16, 24 or 32 bits);
// -1 when none qualifies. `error` receives its distance.
int D3DBestMode(const TArray<SD3DDisplayMode>& modes, int width, int height, int bits, int* error);

// The device d3d_DeviceIID names; eD3DDeviceUnknown when "Best"/"Auto" finds
// no hardware device. `hardware` says whether the choice is one.
ED3DDevice D3DChooseDevice(const char* iid, const TArray<SD3DDeviceDesc>& devices, int* hardware);

// The z-buffer format for a colour depth and card; -1 when there is none.
int D3DChooseZFormat(const TArray<SD3DPixelFormat>& formats, int colorBits, int vendor, int device);

// Texel (x, y) of face f of the normalisation cube map (0xAARRGGBB).
uint32_t D3DNormCubeTexel(int face, int x, int y);

void D3DSetText(TArray<char>& out, const char* text);
const char* D3DText(const TArray<char>& text);
