// One viewing session: the renderer opened on the host's display settings,
// the demo drawn frame after frame, the last frame read back and written.
#pragma once

#include "host/viewer/ViewerOptions.h"

class CHost;
class CRender3D;

// Prepares the host before the plug-in is loaded: folders, device name and
// display variables the renderer reads at open.
void ViewerPrepareHost(CHost& host, const SViewerOptions& options);

// Opens, draws and closes; the program's exit code.
int ViewerRun(CHost& host, CRender3D* renderer, const SViewerOptions& options);
