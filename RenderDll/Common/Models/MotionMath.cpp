// The matrices of a skeleton, in the row-vector convention of the files: a
// point is p * M, so the left factor of a product acts first. Rotations turn
// counter-clockwise about their axis seen from its positive end.
#include <cmath>

#include "RenderDll/Common/Models/ModelMotion.h"

namespace
{
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

// Angle 0 turns about Y, angle 1 about Z, angle 2 about X.
constexpr int kAngleAxis[3] = {1, 2, 0};
// The angles each rotation code multiplies in, in order.
constexpr int kOrders[8][3] = {{-1, -1, -1}, {0, 1, 2}, {2, 0, 1}, {1, 2, 0},
                               {2, 1, 0},    {0, 2, 1}, {1, 0, 2}, {-1, -1, -1}};

float& At(SMatrix44& m, int r, int c)
{
  return m.mElem[r * 4 + c];
}

float At(const SMatrix44& m, int r, int c)
{
  return m.mElem[r * 4 + c];
}

SMatrix44 AxisRotation(int axis, float degrees)
{
  SMatrix44 m = SMatrix44::mfIdentity();
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  const int b = (axis + 1) % 3, d = (axis + 2) % 3;
  At(m, b, b) = c, At(m, b, d) = s;
  At(m, d, b) = -s, At(m, d, d) = c;
  return m;
}

SVec3 Row(const SMatrix44& m, int r)
{
  return {At(m, r, 0), At(m, r, 1), At(m, r, 2)};
}

SVec3 Column(const SMatrix44& m, int c)
{
  return {At(m, 0, c), At(m, 1, c), At(m, 2, c)};
}

// The angle about `axis` that takes row vector v to t (v * R = t); both
// signs of the in-plane difference are tried, so no convention is assumed.
float SolveRow(int axis, const SVec3& v, const SVec3& t)
{
  const int b = (axis + 1) % 3, d = (axis + 2) % 3;
  const float delta = (std::atan2(t[d], t[b]) - std::atan2(v[d], v[b])) * kRadToDeg;
  float best = 0.0f, bestError = 1e30f;
  for (const float candidate : {delta, -delta})
  {
    const SVec3 got = MotionDir(AxisRotation(axis, candidate), v);
    const float error = LengthSq(got - t);
    if (error < bestError)
      best = candidate, bestError = error;
  }
  return best;
}
}  // namespace

SMatrix44 MotionMul(const SMatrix44& a, const SMatrix44& b)
{
  SMatrix44 out;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      At(out, r, c) = At(a, r, 0) * At(b, 0, c) + At(a, r, 1) * At(b, 1, c) + At(a, r, 2) * At(b, 2, c) +
                      At(a, r, 3) * At(b, 3, c);
  return out;
}

SVec3 MotionDir(const SMatrix44& m, const SVec3& d)
{
  return Row(m, 0) * d.x + Row(m, 1) * d.y + Row(m, 2) * d.z;
}

SVec3 MotionPoint(const SMatrix44& m, const SVec3& p)
{
  return MotionDir(m, p) + Row(m, 3);
}

SMatrix44 MotionRigidInverse(const SMatrix44& m)
{
  SMatrix44 out = SMatrix44::mfIdentity();
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      At(out, r, c) = At(m, c, r);
  const SVec3 t = Row(m, 3);
  for (int c = 0; c < 3; c++)
    At(out, 3, c) = -Dot(t, Row(m, c));
  return out;
}

SMatrix44 MotionTranslation(const SVec3& t)
{
  SMatrix44 m = SMatrix44::mfIdentity();
  At(m, 3, 0) = t.x, At(m, 3, 1) = t.y, At(m, 3, 2) = t.z;
  return m;
}

SMatrix44 MotionRotation(int code, const SVec3& angles)
{
  SMatrix44 m = SMatrix44::mfIdentity();
  for (const int angle : kOrders[code & kBoneRotOrderMask])
    if (angle >= 0 && angles[angle] != 0.0f)
      m = MotionMul(m, AxisRotation(kAngleAxis[angle], angles[angle]));
  return m;
}

// With M = Ra * Rb * Rc, element (a, c) depends on the middle angle alone;
// column c is Ra acting on column c of Rb, row a is row a of Rb through Rc.
SVec3 MotionAnglesOf(int code, const SMatrix44& rotation)
{
  SVec3 angles = {0, 0, 0};
  const int* order = kOrders[code & kBoneRotOrderMask];
  if (order[0] < 0)
    return angles;
  const int a = kAngleAxis[order[0]], b = kAngleAxis[order[1]], c = kAngleAxis[order[2]];
  const float sign = At(AxisRotation(b, 90.0f), a, c);
  float sine = At(rotation, a, c) * sign;
  sine = sine > 1.0f ? 1.0f : (sine < -1.0f ? -1.0f : sine);
  const float middle = std::asin(sine) * kRadToDeg;
  const SMatrix44 rb = AxisRotation(b, middle);
  float first = 0.0f, last;
  if (std::fabs(std::cos(middle * kDegToRad)) > 1e-4f)
  {
    // A column acts through the transpose: the row solution turned back.
    first = -SolveRow(a, Column(rb, c), Column(rotation, c));
    last = SolveRow(c, Row(rb, a), Row(rotation, a));
  }
  else
  {
    // Locked: the first angle is taken as 0 and the last carries the turn.
    const SMatrix44 rest = MotionMul(MotionRigidInverse(rb), rotation);
    const int other = (c + 1) % 3;
    last = SolveRow(c, Row(SMatrix44::mfIdentity(), other), Row(rest, other));
  }
  angles[order[0]] = first;
  angles[order[1]] = middle;
  angles[order[2]] = last;
  return angles;
}
