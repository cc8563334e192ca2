// Helpers of the frame and view set-up that stand on their own.
#pragma once

#include <cstdint>

struct SViewState;

// Reverses the order of `height` rows of `rowBytes` bytes in place (the
// driver reads the bottom row first).
void GLFlipRows(uint8_t* pixels, int rowBytes, int height);

// The world-space plane (normal, distance: n.p = d on the plane, n.p > d
// kept) as the equation of clip plane 0 in eye space, for a view whose
// world-to-eye matrix is `view` (column-major).
void GLPlaneToEye(const float plane[4], const float view[16], double out[4]);

// True while a driver's entry points are bound. Without one (a renderer
// opened without a display) frames still begin and end, and the direct
// drawing operations draw nothing.
bool GLDriverBound();

// True when a text variable names the front buffer.
bool GLDrawsToFront(const char* drawBuffer);

// The depth range of a view: [0, 0.5] without clipping (drawn over the
// portal views), the whole range without portal views, else the near half
// for the main view and one slice of the far half per portal view.
void GLDepthSlice(int clip, const SViewState& view, double* nearOut, double* farOut);

// The feedback buffer a portal's bounds are found with.
inline constexpr int kGLFeedbackFloats = 9216;
// The window bounds (least x, y, greatest x, y) of the polygons in `count`
// values of 3D feedback; the vertices found. Least values within 0.001 of
// the edge become 0.
int GLFeedbackBounds(const float* values, int count, float bounds[4]);
