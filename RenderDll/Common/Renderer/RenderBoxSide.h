// Where a world-space box lies against the view's frustum, in the sphere
// test's terms (ERenderSphereSide), for elements that cull by sphere first
// and then by box.
#pragma once

#include "RenderDll/Common/Renderer/RenderPipe.h"

int RenderBoxSide(const SViewState& view, const SVec3& mins, const SVec3& maxs);
