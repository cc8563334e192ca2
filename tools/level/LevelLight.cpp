// Light: lightmap rectangles shelf-packed on 128 x 128 pages, luxels baked
// from the point lights (Lambert, linear fall-off to the radius, shadow
// rays against every face) plus the ambient light, and the light grid.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
// Gives each surface a rectangle on the lightmap pages and computes the light for its luxels and
// for the points of the light grid. PackLightmaps needs the faces and patches already built, and
// must run before BakeLightmaps, because it sets the rectangles and sizes the buffer PutLuxel
// writes to. LightAt does the lighting for both luxels and grid points, with Unblocked deciding on
// shadows. The ambient light is left out of LightAt and handled by the callers.
constexpr double kPi = 3.14159265358979323846;
constexpr double kSurfaceOffset = 1.0;  // shadow rays start this far off the surface
constexpr double kEdgeInset = 1.0;      // luxels at an edge are taken this far inside it

// A strip across the page whose height is fixed by its first rectangle; mnX is the first free
// column.
struct SShelf
{
  int mnY, mnHeight, mnX;
};

struct SPageSpace
{
  std::vector<SShelf> mShelves;
  int mnTop = 0;  // first row below the shelves
};

// First fit on the shelves of every page, tallest rectangles first.
bool Place(std::vector<SPageSpace>& pages, SLightmapRect& rect)
{
  // Existing shelves on all pages are tried before a new one is opened. After 40 x 30 and 100 x 20
  // there are shelves at rows 0 and 30, and a 50 x 10 then goes on the first at column 40.
  for (size_t p = 0; p < pages.size(); p++)
    for (SShelf& shelf : pages[p].mShelves)
      if (shelf.mnHeight >= rect.mnH && shelf.mnX + rect.mnW <= kPage)
      {
        rect.mnPage = int(p);
        rect.mnX = shelf.mnX;
        rect.mnY = shelf.mnY;
        shelf.mnX += rect.mnW;
        return true;
      }
  for (size_t p = 0; p < pages.size(); p++)
    if (pages[p].mnTop + rect.mnH <= kPage)
    {
      pages[p].mShelves.push_back({pages[p].mnTop, rect.mnH, rect.mnW});
      rect.mnPage = int(p);
      rect.mnX = 0;
      rect.mnY = pages[p].mnTop;
      pages[p].mnTop += rect.mnH;
      return true;
    }
  // The rectangle is unchanged at this point, so the caller can add a page and try again.
  return false;
}

int Luxels(double length, double luxel)
{
  // Luxels sit at both ends of a length, hence the extra one: 100 units at 16 per luxel give 7
  // steps and 8 luxels. The small subtraction keeps rounding noise from adding a step. At least 2
  // are needed because BakeLightmaps divides by the count less one.
  return std::clamp(int(std::ceil(length / luxel - 1e-9)) + 1, 2, kPage);
}

double PolylineLength(const SPatch& patch, bool rows)
{
  // Measures along the control points and keeps the longest line. The curve is never longer than
  // its control line, so this errs towards more luxels.
  double longest = 0;
  const int lines = rows ? patch.mnHeight : patch.mnWidth, points = rows ? patch.mnWidth : patch.mnHeight;
  for (int l = 0; l < lines; l++)
  {
    double length = 0;
    for (int i = 1; i < points; i++)
    {
      const size_t a = rows ? size_t(l * patch.mnWidth + i - 1) : size_t((i - 1) * patch.mnWidth + l);
      const size_t b = rows ? size_t(l * patch.mnWidth + i) : size_t(i * patch.mnWidth + l);
      const SVec d = Sub(patch.mPoints[b], patch.mPoints[a]);
      length += std::sqrt(Dot(d, d));
    }
    longest = std::max(longest, length);
  }
  return longest;
}

uint8_t Byte(double v)
{
  // Values are rounded, and those above 1 saturate: 0.5 gives 128 and 1.2 gives 255.
  return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

void PutLuxel(SLevel& level, const SLightmapRect& rect, int i, int j, const SVec& color)
{
  // Pages follow one another, each stored row by row: page 1, column 2, row 3 starts at ((128 + 3)
  // * 128 + 2) * 3 = 50310.
  const size_t at = ((size_t(rect.mnPage) * kPage + size_t(rect.mnY + j)) * kPage + size_t(rect.mnX + i)) * 3;
  for (int c = 0; c < 3; c++)
    level.mLighting[at + size_t(c)] = Byte(color[size_t(c)]);
}

bool SegmentHitsFace(const SFace& face, const SVec& from, const SVec& to)
{
  const int a = face.mnAxis;
  const double d0 = from[size_t(a)] - face.mfPlane, d1 = to[size_t(a)] - face.mfPlane;
  // Both ends on one side, or an end exactly on the plane, is no hit. The facing is not looked at,
  // so a face blocks from behind too.
  if ((d0 >= 0 && d1 >= 0) || (d0 <= 0 && d1 <= 0))
    return false;
  // The distances have opposite signs here, so the divisor is not zero: 3 and -1 give t = 0.75.
  const double t = d0 / (d0 - d1);
  if (t <= 1e-6 || t >= 1 - 1e-6)
    return false;
  const SVec hit = Add(from, Scale(Sub(to, from), t));
  const double u = hit[size_t((a + 1) % 3)], v = hit[size_t((a + 2) % 3)];
  constexpr double kEps = 1e-3;
  return u > face.mU[0] + kEps && u < face.mU[1] - kEps && v > face.mV[0] + kEps && v < face.mV[1] - kEps;
}
}  // namespace

bool Unblocked(const SLevel& level, const SVec& from, const SVec& to)
{
  // Sub-model faces are in this list and cast shadows; patches are not and cast none. Doorways let
  // light through because they were cut out of the faces.
  for (const SFace& face : level.mFaces)
    if (SegmentHitsFace(face, from, to))
      return false;
  return true;
}

SVec LightAt(const SLevel& level, const SVec& point, const SVec* normal, bool twoSided, SVec* direction)
{
  SVec sum{0, 0, 0}, pull{0, 0, 0};
  for (const SLight& light : level.mpScene->mLights)
  {
    const SVec toLight = Sub(light.mOrigin, point);
    const double distance = std::sqrt(Dot(toLight, toLight));
    // The fall-off reaches 0 at the radius. This also drops lights of radius 0 before the division
    // below.
    if (distance >= light.mfRadius)
      continue;
    // At the light itself there is no direction, so straight up is taken.
    const SVec dir = distance > 0 ? Scale(toLight, 1 / distance) : SVec{0, 0, 1};
    double lambert = 1;
    SVec from = point;
    if (normal)
    {
      lambert = Dot(*normal, dir);
      // A two-sided surface lit from behind is treated as if its normal were flipped, and the
      // shadow ray then starts on that side as well.
      const double side = twoSided && lambert < 0 ? -1 : 1;
      lambert *= side;
      if (lambert <= 0)
        continue;
      from = Add(point, Scale(*normal, side * kSurfaceOffset));
    }
    if (!Unblocked(level, from, light.mOrigin))
      continue;
    // For intensity 1, radius 200, distance 50 and a Lambert term of 0.8 this is 0.75 * 0.8 = 0.6.
    const double amount = light.mfIntensity * (1 - distance / light.mfRadius) * lambert;
    sum = Add(sum, Scale(light.mColor, amount));
    // Brighter lights weigh more in the direction. The sum is not of unit length; BuildLightGrid
    // normalizes it.
    pull = Add(pull, Scale(dir, amount * (light.mColor[0] + light.mColor[1] + light.mColor[2])));
  }
  if (direction)
    *direction = pull;
  return sum;
}

void PatchPoint(const SPatch& patch, double u, double v, SVec& point, SVec& normal)
{
  // The grid is made of 3 x 3 quadratic Bezier pieces that share their border points, so both
  // sides must be odd and at least 3. Width 5 gives two pieces, and u = 0.75 falls in the second
  // at s = 0.5.
  const int piecesU = (patch.mnWidth - 1) / 2, piecesV = (patch.mnHeight - 1) / 2;
  const double fu = std::clamp(u, 0.0, 1.0) * piecesU, fv = std::clamp(v, 0.0, 1.0) * piecesV;
  // Without the limit, u = 1 would select a piece past the last; now it is the last one's end, s =
  // 1.
  const int pu = std::min(int(fu), piecesU - 1), pv = std::min(int(fv), piecesV - 1);
  const double s = fu - pu, t = fv - pv;
  const double bs[3] = {(1 - s) * (1 - s), 2 * s * (1 - s), s * s}, bt[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
  // Derivatives of the weights above, giving the tangents whose cross product is the normal.
  const double ds[3] = {-2 * (1 - s), 2 - 4 * s, 2 * s}, dt[3] = {-2 * (1 - t), 2 - 4 * t, 2 * t};
  SVec du{0, 0, 0}, dv{0, 0, 0};
  point = {0, 0, 0};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
    {
      const SVec& p = patch.mPoints[size_t((2 * pv + j) * patch.mnWidth + 2 * pu + i)];
      point = Add(point, Scale(p, bs[i] * bt[j]));
      du = Add(du, Scale(p, ds[i] * bt[j]));
      dv = Add(dv, Scale(p, bs[i] * dt[j]));
    }
  normal = Normalize(Cross(du, dv));
  // Where control points coincide a tangent can vanish, and a fixed normal stands in.
  if (Dot(normal, normal) == 0)
    normal = {0, 0, 1};
}

bool PackLightmaps(SLevel& level, std::string& error)
{
  const double luxel = level.mpScene->mfLuxel;
  // These pointers lead into mFaces and mPatches, so neither list may grow until packing is done.
  std::vector<SLightmapRect*> rects;
  for (SFace& face : level.mFaces)
  {
    face.mLM.mnW = Luxels(face.mU[1] - face.mU[0], luxel);
    face.mLM.mnH = Luxels(face.mV[1] - face.mV[0], luxel);
    rects.push_back(&face.mLM);
  }
  for (SPatchSurface& patch : level.mPatches)
  {
    patch.mLM.mnW = Luxels(PolylineLength(*patch.mpPatch, true), luxel);
    patch.mLM.mnH = Luxels(PolylineLength(*patch.mpPatch, false), luxel);
    rects.push_back(&patch.mLM);
  }
  // Place relies on this order: shelves opened earlier are then high enough for later rectangles.
  // Being stable, the sort keeps equal sizes in surface order and the layout repeatable.
  std::stable_sort(rects.begin(), rects.end(), [](const SLightmapRect* a, const SLightmapRect* b) {
    return a->mnH != b->mnH ? a->mnH > b->mnH : a->mnW > b->mnW;
  });
  std::vector<SPageSpace> pages;
  for (SLightmapRect* rect : rects)
    if (!Place(pages, *rect))
    {
      if (pages.size() == size_t(kMaxPages))
      {
        error = "the lightmaps need more than " + std::to_string(kMaxPages) +
                " pages of 128 x 128, and a level holds at most " + std::to_string(kMaxPages) +
                " (use a larger luxel size)";
        return false;
      }
      pages.emplace_back();
      // Cannot fail, since Luxels limits both sides to a page and this page is empty.
      Place(pages, *rect);
    }
  level.mnPages = int(pages.size());
  level.mLighting.assign(size_t(level.mnPages) * kPage * kPage * 3, 0);
  return true;
}

void BakeLightmaps(SLevel& level)
{
  const double luxel = level.mpScene->mfLuxel;
  const SVec& ambient = level.mpScene->mAmbient;
  for (const SFace& face : level.mFaces)
  {
    const SVec normal = face.mfNormal();
    for (int j = 0; j < face.mLM.mnH; j++)
      for (int i = 0; i < face.mLM.mnW; i++)
      {
        // The last luxel lies on or past the far edge and is pulled back: on a face 0..100 with a
        // luxel of 16, luxel 7 would be at 112 and is taken at 99.
        const double u = std::clamp(face.mU[0] + i * luxel, face.mU[0] + kEdgeInset, face.mU[1] - kEdgeInset);
        const double v = std::clamp(face.mV[0] + j * luxel, face.mV[0] + kEdgeInset, face.mV[1] - kEdgeInset);
        PutLuxel(level, face.mLM, i, j, Add(ambient, LightAt(level, face.mfPoint(u, v), &normal, false, nullptr)));
      }
  }
  for (const SPatchSurface& surface : level.mPatches)
    for (int j = 0; j < surface.mLM.mnH; j++)
      for (int i = 0; i < surface.mLM.mnW; i++)
      {
        SVec point, normal;
        // Patch luxels are spread evenly over the grid's parameters, not by distance, with the
        // first and last exactly on the borders.
        PatchPoint(*surface.mpPatch, double(i) / (surface.mLM.mnW - 1), double(j) / (surface.mLM.mnH - 1), point,
                   normal);
        PutLuxel(level, surface.mLM, i, j, Add(ambient, LightAt(level, point, &normal, true, nullptr)));
      }
}

// Directions as two byte angles (256 to the turn): byte 0 from +z down,
// byte 1 around z from +x towards +y.
void BuildLightGrid(SLevel& level)
{
  const SScene& scene = *level.mpScene;
  double origin[3];
  for (int k = 0; k < 3; k++)
  {
    // Grid points lie on multiples of the spacing inside the world's bounds. A range of -100..200
    // at spacing 64 gives -64 to 192, which is 5 points.
    origin[k] = kGridSpacing[k] * std::ceil(level.mWorld.mMins[k] / kGridSpacing[k]);
    const double far = kGridSpacing[k] * std::floor(level.mWorld.mMaxs[k] / kGridSpacing[k]);
    level.mnGridPoints[k] = int(std::lround((far - origin[k]) / kGridSpacing[k])) + 1;
  }
  level.mGrid.clear();
  for (int z = 0; z < level.mnGridPoints[2]; z++)
    for (int y = 0; y < level.mnGridPoints[1]; y++)
      for (int x = 0; x < level.mnGridPoints[0]; x++)
      {
        const SVec p{origin[0] + x * kGridSpacing[0], origin[1] + y * kGridSpacing[1], origin[2] + z * kGridSpacing[2]};
        bool inRoom = false;
        for (const SRoom& room : scene.mRooms)
          inRoom = inRoom || (p[0] >= room.mBox.mMins[0] && p[0] <= room.mBox.mMaxs[0] && p[1] >= room.mBox.mMins[1] &&
                              p[1] <= room.mBox.mMaxs[1] && p[2] >= room.mBox.mMins[2] && p[2] <= room.mBox.mMaxs[2]);
        // Points outside the rooms are still stored, as zeros, so a point's place follows from its
        // x, y, z with x running fastest.
        uint8_t point[8] = {};
        if (inRoom)
        {
          SVec pull;
          const SVec directed = LightAt(level, p, nullptr, false, &pull);
          for (int c = 0; c < 3; c++)
          {
            point[c] = std::max<uint8_t>(1, Byte(scene.mAmbient[size_t(c)]));  // 0 would mean "outside"
            point[3 + c] = Byte(directed[size_t(c)]);
          }
          const SVec dir = Normalize(pull);
          // With no light the direction is zero, which gives the angles 64 and 0, that is +x.
          const double lat = std::acos(std::clamp(dir[2], -1.0, 1.0)), lng = std::atan2(dir[1], dir[0]);
          point[6] = uint8_t(std::lround(lat * 128 / kPi) & 255);
          // The mask wraps negative angles: -90 degrees is -64, stored as 192.
          point[7] = uint8_t(std::lround(lng * 128 / kPi) & 255);
        }
        level.mGrid.insert(level.mGrid.end(), point, point + 8);
      }
}
}  // namespace level
