// The entity text: the world, the player start, the camera path (the
// scene's, or one through every room and the doorways between them), the
// sub-models' entities and the scene's own entity lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
constexpr double kEyeHeight = 64;
constexpr double kDoorMargin = 8;

std::string Number(double v)
{
  char text[32];
  snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return text;
}

std::string Triple(const SVec& v)
{
  return Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]);
}

double EyeZ(const SRoom& room)
{
  return room.mBox.mMins[2] + std::min(kEyeHeight, (room.mBox.mMaxs[2] - room.mBox.mMins[2]) / 2);
}

SVec RoomEye(const SRoom& room)
{
  return {(room.mBox.mMins[0] + room.mBox.mMaxs[0]) / 2, (room.mBox.mMins[1] + room.mBox.mMaxs[1]) / 2, EyeZ(room)};
}

// The doorway's centre, at the room's eye height when the opening allows.
SVec DoorEye(const SDoorway& door, double eyeZ)
{
  SVec p;
  for (int k = 0; k < 3; k++)
    p[size_t(k)] = (door.mRect.mMins[k] + door.mRect.mMaxs[k]) / 2;
  if (door.mnAxis != 2)
  {
    const double lo = door.mRect.mMins[2] + kDoorMargin, hi = door.mRect.mMaxs[2] - kDoorMargin;
    p[2] = lo < hi ? std::clamp(eyeZ, lo, hi) : p[2];
  }
  return p;
}

// Room centres in depth-first order from the first room, through the
// doorway centres, coming back the same way: every leg stays in one room.
std::vector<SVec> DefaultRoute(const SScene& scene)
{
  std::vector<SVec> route;
  std::vector<bool> seen(scene.mRooms.size(), false);
  std::function<void(int)> visit = [&](int room) {
    seen[size_t(room)] = true;
    route.push_back(RoomEye(scene.mRooms[size_t(room)]));
    for (const SDoorway& door : scene.mDoorways)
    {
      const int side = door.mnRooms[0] == room ? 0 : door.mnRooms[1] == room ? 1 : -1;
      const int next = side < 0 ? -1 : door.mnRooms[1 - side];
      if (next < 0 || seen[size_t(next)])
        continue;
      const SVec through = DoorEye(door, EyeZ(scene.mRooms[size_t(room)]));
      route.push_back(through);
      visit(next);
      route.push_back(through);
      route.push_back(RoomEye(scene.mRooms[size_t(room)]));
    }
  };
  visit(0);
  for (size_t r = 0; r < scene.mRooms.size(); r++)
    if (!seen[r])
      visit(int(r));  // rooms no doorway reaches: the path jumps there
  return route;
}

std::vector<SPathPoint> DefaultPath(const SScene& scene)
{
  const std::vector<SVec> route = DefaultRoute(scene);
  std::vector<SPathPoint> path;
  double yaw = 0;
  for (size_t i = 0; i < route.size(); i++)
  {
    if (i + 1 < route.size())
    {
      const SVec d = Sub(route[i + 1], route[i]);
      if (d[0] != 0 || d[1] != 0)
        yaw = std::atan2(d[1], d[0]) * 180 / 3.14159265358979323846;
    }
    path.push_back({route[i], {0, yaw, 0}});
  }
  return path;
}

std::string Entity(std::initializer_list<std::pair<std::string, std::string>> pairs)
{
  std::string text = "{\n";
  for (const auto& [key, value] : pairs)
    text += "\"" + key + "\" \"" + value + "\"\n";
  return text + "}\n";
}
}  // namespace

void BuildObjects(SLevel& level)
{
  const SScene& scene = *level.mpScene;
  const std::vector<SPathPoint> path = scene.mPath.empty() ? DefaultPath(scene) : scene.mPath;
  std::string& text = level.mObjects;
  text = Entity({{"classname", "worldspawn"}, {"message", scene.mTitle}});
  text += Entity({{"classname", "info_player_start"}, {"origin", Triple(path[0].mOrigin)},
                  {"angle", Number(path[0].mAngles[1])}});
  for (const SPathPoint& point : path)
    text += Entity({{"classname", "path_point"}, {"origin", Triple(point.mOrigin)}, {"angles", Triple(point.mAngles)}});
  for (size_t m = 0; m < scene.mModels.size(); m++)
    text += Entity({{"classname", scene.mModels[m].mClassName}, {"model", "*" + std::to_string(m + 1)}});
  for (const std::string& entity : scene.mEntities)
    text += entity + "\n";
}
}  // namespace level
