/*
 * Turns a level's entities into a polyline and samples a camera pose from it at a given time.
 * mfBuild has to run first: it fills the points and the running distance at each, and leaves at
 * least one point even when it returns false. mfPose then maps time to a distance, finds the
 * segment holding it and blends between that segment's ends. It changes no state, so times may be
 * asked for in any order.
 */
#include "host/viewer/ViewerPath.h"

#include <cmath>

namespace
{
constexpr float kSpeed = 128.0f;       // units per second
constexpr float kLookAhead = 96.0f;    // units: where the camera looks along the path
constexpr float kTurnRate = 30.0f;     // degrees per second on the spot
constexpr float kRadToDeg = 57.29577951f;

float Distance(const float* a, const float* b)
{
  const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Pitch and yaw that look from `from` towards `to` (pitch is positive
// downwards, as the view's axes take it).
void LookAt(const float* from, const float* to, float* angles)
{
  const float dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
  // Negated because a target above must give a negative pitch: 100 units ahead and 100 up gives
  // -45 degrees.
  angles[0] = -atan2f(dz, sqrtf(dx * dx + dy * dy)) * kRadToDeg;
  angles[1] = atan2f(dy, dx) * kRadToDeg;
  angles[2] = 0;
}

// The shorter way round from a to b.
float LerpAngle(float a, float b, float f)
{
  // From 350 to 10 the difference is -340, which becomes +20, so halfway is 360. The result is not
  // wrapped back into 0 to 360.
  float delta = fmodf(b - a, 360.0f);
  if (delta > 180.0f)
    delta -= 360.0f;
  else if (delta < -180.0f)
    delta += 360.0f;
  return a + delta * f;
}
}  // namespace

bool CViewerPath::mfBuild(const std::vector<SViewerEntity>& entities)
{
  mPoints.clear();
  const SViewerEntity* start = nullptr;
  for (const SViewerEntity& entity : entities)
  {
    const std::string& kind = entity.mfValue("classname");
    SPoint point{};
    if (kind == "path_point" && entity.mfVector("origin", point.mOrigin))
    {
      point.mbAngles = entity.mfVector("angles", point.mAngles);
      mPoints.push_back(point);
    }
    else if (kind == "info_player_start" && !start)
      start = &entity;
  }
  if (mPoints.empty() && start)
  {
    SPoint point{};
    start->mfVector("origin", point.mOrigin);
    point.mbAngles = start->mfVector("angles", point.mAngles);
    mPoints.push_back(point);
  }
  // Starts with one zero so that back() is valid even without points. Points at x = 0, 100 and 300
  // give 0, 100, 300 and a length of 300.
  mStart.assign(1, 0.0f);
  for (size_t i = 1; i < mPoints.size(); i++)
    mStart.push_back(mStart.back() + Distance(mPoints[i - 1].mOrigin, mPoints[i].mOrigin));
  mfLength = mStart.back();
  if (!mPoints.empty())
    return true;
  // mfPose reads the first point without a check, so one at the origin is put in.
  mPoints.push_back(SPoint{});
  return false;
}

size_t CViewerPath::mfSegment(float distance, float& fraction) const
{
  // Needs two points or more; mfPose answers the single-point case before coming here. The search
  // stops at the last segment, so a distance past the end still gets a valid index.
  size_t i = 1;
  while (i + 1 < mPoints.size() && mStart[i] < distance)
    i++;
  const float span = mStart[i] - mStart[i - 1];
  // Two points at the same place make a span of zero, which must not be divided by.
  const float f = span > 0 ? (distance - mStart[i - 1]) / span : 0.0f;
  fraction = f < 0 ? 0 : (f > 1 ? 1 : f);
  return i;
}

void CViewerPath::mfPointAt(float distance, float out[3]) const
{
  float f;
  const size_t i = mfSegment(distance, f);
  for (int a = 0; a < 3; a++)
    out[a] = mPoints[i - 1].mOrigin[a] + (mPoints[i].mOrigin[a] - mPoints[i - 1].mOrigin[a]) * f;
}

SViewerPose CViewerPath::mfPose(float time) const
{
  SViewerPose pose{};
  // A length of zero also covers several points in one place, and keeps zero out of the fmodf
  // below. The yaw makes a full turn in 12 seconds.
  if (mPoints.size() == 1 || mfLength <= 0)
  {
    const SPoint& only = mPoints[0];
    for (int a = 0; a < 3; a++)
    {
      pose.mEye[a] = only.mOrigin[a];
      pose.mAngles[a] = only.mbAngles ? only.mAngles[a] : 0.0f;
    }
    pose.mAngles[1] += time * kTurnRate;
    return pose;
  }
  // There and back again, so the flight never jumps.
  float distance = fmodf(time * kSpeed, 2.0f * mfLength);
  // With a length of 300, second 3 gives 384, past the end, so the camera is at 600 - 384 = 216 on
  // its way back and looks towards 120.
  const bool back = distance > mfLength;
  if (back)
    distance = 2.0f * mfLength - distance;
  mfPointAt(distance, pose.mEye);
  float ahead[3];
  mfPointAt(back ? distance - kLookAhead : distance + kLookAhead, ahead);
  if (Distance(pose.mEye, ahead) > 1.0f)
    LookAt(pose.mEye, ahead, pose.mAngles);
  // Points that carry angles steer the look instead.
  float f;
  const size_t i = mfSegment(distance, f);
  const SPoint &a = mPoints[i - 1], &b = mPoints[i];
  // Both ends must carry angles; with only one, there is nothing to blend and the look along the
  // path stays.
  if (a.mbAngles && b.mbAngles)
  {
    for (int k = 0; k < 3; k++)
      pose.mAngles[k] = LerpAngle(a.mAngles[k], b.mAngles[k], f);
  }
  return pose;
}
