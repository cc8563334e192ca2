// The camera's way through a level: the points of the level's "path_point"
// entities in the order they stand, flown back and forth at a steady speed.
#pragma once

#include <vector>

#include "host/viewer/ViewerEntities.h"

struct SViewerPose
{
  float mEye[3];
  float mAngles[3];  // pitch, yaw, roll in degrees, as the view record takes them
};

class CViewerPath
{
public:
  // The path points, else the player start turning on the spot, else the
  // origin. False when the level gave neither.
  bool mfBuild(const std::vector<SViewerEntity>& entities);
  // Where the camera is `time` seconds into the flight.
  SViewerPose mfPose(float time) const;
  int mfPoints() const { return (int)mPoints.size(); }

private:
  struct SPoint
  {
    float mOrigin[3];
    float mAngles[3];
    bool mbAngles;
  };
  // The segment (its end point's index) that holds `distance`, and how far
  // along it, 0-1.
  size_t mfSegment(float distance, float& fraction) const;
  // The point `distance` units along the path, clamped to its ends.
  void mfPointAt(float distance, float out[3]) const;

  std::vector<SPoint> mPoints;
  std::vector<float> mStart;  // distance along the path at each point
  float mfLength = 0;
};
