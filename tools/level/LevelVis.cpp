// Visibility between rooms (one cluster each). A room sees the rooms it
// shares a doorway with, and a room further on when one straight line
// passes through every doorway of a chain between them, crossing each in
// the chain's direction. Lines are tried between points sampled on the
// chain's first and last doorways.
#include <cmath>
#include <functional>

#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
constexpr int kSamples = 17;       // per side of a doorway
constexpr double kSlack = 0.5;     // a line may graze a doorway's edge by this much

struct SCrossing
{
  const SDoorway* mpDoor;
  int mnDirection;  // +1 when the chain crosses towards +axis
};

std::vector<SVec> Samples(const SDoorway& door)
{
  const int u = (door.mnAxis + 1) % 3, v = (door.mnAxis + 2) % 3;
  std::vector<SVec> points;
  for (int i = 0; i < kSamples; i++)
    for (int j = 0; j < kSamples; j++)
    {
      SVec p;
      p[size_t(door.mnAxis)] = door.mfPlane;
      p[size_t(u)] = door.mRect.mMins[u] + (door.mRect.mMaxs[u] - door.mRect.mMins[u]) * i / (kSamples - 1);
      p[size_t(v)] = door.mRect.mMins[v] + (door.mRect.mMaxs[v] - door.mRect.mMins[v]) * j / (kSamples - 1);
      points.push_back(p);
    }
  return points;
}

bool LineThrough(const SVec& from, const SVec& to, const std::vector<SCrossing>& chain)
{
  const SVec d = Sub(to, from);
  double last = -1e-9;
  for (const SCrossing& c : chain)
  {
    const int a = c.mpDoor->mnAxis;
    if (d[size_t(a)] * c.mnDirection <= 0)
      return false;
    const double t = (c.mpDoor->mfPlane - from[size_t(a)]) / d[size_t(a)];
    if (t < last)
      return false;
    last = t;
    const SVec p = Add(from, Scale(d, t));
    for (int k = 0; k < 3; k++)
      if (k != a && (p[size_t(k)] < c.mpDoor->mRect.mMins[k] - kSlack || p[size_t(k)] > c.mpDoor->mRect.mMaxs[k] + kSlack))
        return false;
  }
  return true;
}

bool ChainOpen(const std::vector<SCrossing>& chain)
{
  if (chain.size() <= 1)
    return true;
  const std::vector<SVec> first = Samples(*chain.front().mpDoor), last = Samples(*chain.back().mpDoor);
  for (const SVec& a : first)
    for (const SVec& b : last)
      if (LineThrough(a, b, chain))
        return true;
  return false;
}
}  // namespace

std::vector<std::vector<bool>> ClusterVisibility(const SScene& scene)
{
  const size_t rooms = scene.mRooms.size();
  std::vector<std::vector<bool>> visible(rooms, std::vector<bool>(rooms, false));
  for (size_t start = 0; start < rooms; start++)
  {
    std::vector<bool> onChain(rooms, false);
    std::vector<SCrossing> chain;
    // Depth first along chains of doorways that a line still passes.
    std::function<void(int)> walk = [&](int room) {
      visible[start][size_t(room)] = true;
      onChain[size_t(room)] = true;
      for (const SDoorway& door : scene.mDoorways)
      {
        const int side = door.mnRooms[0] == room ? 0 : door.mnRooms[1] == room ? 1 : -1;
        if (side < 0)
          continue;
        const int next = door.mnRooms[1 - side];
        if (onChain[size_t(next)])
          continue;
        const bool nextAbove = scene.mRooms[size_t(next)].mBox.mMins[door.mnAxis] == door.mfPlane;
        chain.push_back({&door, nextAbove ? 1 : -1});
        if (ChainOpen(chain))
          walk(next);
        chain.pop_back();
      }
      onChain[size_t(room)] = false;
    };
    walk(int(start));
  }
  return visible;
}

// A non-zero byte stands for itself; a zero byte is followed by the number
// of zero bytes it stands for (1-255).
std::vector<uint8_t> CodeRow(const std::vector<bool>& bits)
{
  std::vector<uint8_t> row((bits.size() + 7) / 8, 0), coded;
  for (size_t c = 0; c < bits.size(); c++)
    if (bits[c])
      row[c >> 3] |= uint8_t(1 << (c & 7));
  for (size_t i = 0; i < row.size();)
  {
    if (row[i])
    {
      coded.push_back(row[i++]);
      continue;
    }
    size_t run = 0;
    while (i < row.size() && !row[i] && run < 255)
    {
      run++;
      i++;
    }
    coded.push_back(0);
    coded.push_back(uint8_t(run));
  }
  return coded;
}

// Rows per cluster: the visible set, then the hearable set (every cluster
// a visible cluster sees).
void BuildVisibility(SLevel& level)
{
  const std::vector<std::vector<bool>> visible = ClusterVisibility(*level.mpScene);
  const size_t clusters = visible.size();
  std::vector<std::vector<uint8_t>> rows;
  for (size_t a = 0; a < clusters; a++)
  {
    std::vector<bool> hear(clusters, false);
    for (size_t b = 0; b < clusters; b++)
      if (visible[a][b])
        for (size_t c = 0; c < clusters; c++)
          hear[c] = hear[c] || visible[b][c];
    rows.push_back(CodeRow(visible[a]));
    rows.push_back(CodeRow(hear));
  }
  std::vector<uint8_t>& out = level.mVisibility;
  out.clear();
  const auto put = [&out](int32_t v) {
    for (int i = 0; i < 4; i++)
      out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  };
  put(int32_t(clusters));
  size_t offset = 4 + 8 * clusters;
  for (const std::vector<uint8_t>& row : rows)
  {
    put(int32_t(offset));
    offset += row.size();
  }
  for (const std::vector<uint8_t>& row : rows)
    out.insert(out.end(), row.begin(), row.end());
}
}  // namespace level
