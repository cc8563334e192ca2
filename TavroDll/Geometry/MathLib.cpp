/*
 * Geometry helpers for vectors, planes, 4×4 matrices, rotations and a square-root mantissa table.
 * Failure is reported by return value or a neutral result, except for an assertion in the box test
 * and a few divisions whose preconditions are noted where they stand. Plane type and sign bits are
 * computed ahead and then steer MathBoxPlaneSide. The decomposition calls share one path: rows are
 * first orthogonalised into scale and rotation, then the rotation yields angles and a quaternion.
 * SMatrix44 keeps its translation in elements 12 to 14, while CRowMatrix keeps it in 3, 7 and 11.
 */
#include "TavroDll/Geometry/MathLib.h"

#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"

// ---------------------------------------------------------------------------
// Table-driven square root

uint32_t FastSqrtTable[65536];

namespace
{
bool gbFastSqrtBuilt = false;

// The inputs lie in [1, 4), so their roots lie in [1, 2) and share one exponent; the 23 mantissa
// bits hold the whole result.
uint32_t SqrtMantissa(uint32_t bits)
{
  return std::bit_cast<uint32_t>(std::sqrt(std::bit_cast<float>(bits))) & 0x7FFFFFu;
}
}  // namespace

void FastSqrtBuildTable()
{
  if (gbFastSqrtBuilt)
    return;
  // An entry's index equals bits 8 to 23 of its input float: the lowest exponent bit above the top
  // 15 mantissa bits. For example 2.0 is 0x40000000 and lands at 0, while 1.0 is 0x3F800000 and
  // lands at 32768, where the stored mantissa is 0.
  for (uint32_t k = 0; k < 32768; ++k)
  {
    FastSqrtTable[k] = SqrtMantissa(0x40000000u | (k << 8));          // [2, 4): odd exponents
    FastSqrtTable[32768 + k] = SqrtMantissa(0x3F800000u | (k << 8));  // [1, 2): even exponents
  }
  gbFastSqrtBuilt = true;
}

bool FastSqrtTableBuilt() { return gbFastSqrtBuilt; }

// ---------------------------------------------------------------------------
// Vectors and angles

namespace
{
// Converts a 32-bit float angle with a double factor, as the callers'
// constants are given.
float ToRadians(float degrees, double factor) { return static_cast<float>(degrees * factor); }
}  // namespace

// Takes pitch, yaw and roll in degrees from x, y and z; a null output is skipped. Zero angles give
// forward (1, 0, 0), right (0, -1, 0) and up (0, 0, 1), and a positive pitch tips forward
// downwards.
void MathAnglesToAxes(const SVec3& angles, SVec3* forward, SVec3* right, SVec3* up)
{
  constexpr double kDegToRad = 0.017453292519943295;
  const float p = ToRadians(angles.x, kDegToRad);
  const float y = ToRadians(angles.y, kDegToRad);
  const float r = ToRadians(angles.z, kDegToRad);
  const float sp = std::sin(p), cp = std::cos(p);
  const float sy = std::sin(y), cy = std::cos(y);
  const float sr = std::sin(r), cr = std::cos(r);
  if (forward)
    *forward = {cp * cy, cp * sy, -sp};
  if (right)
    *right = {cr * sy - sr * sp * cy, -(sr * sp * sy + cr * cy), -sr * cp};
  if (up)
    *up = {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp};
}

// The plane passes through the origin. Dividing by the normal's squared length lets the normal
// have any length except zero.
void MathProjectOnPlane(SVec3& dst, const SVec3& p, const SVec3& normal)
{
  const float k = 1.0f / Dot(normal, normal);
  const float d = Dot(normal, p) * k;
  dst = p - normal * d;
}

void MathPerpendicular(SVec3& dst, const SVec3& src)
{
  // The axis least aligned with src projects to the longest remainder.
  int axis = 0;
  // Components of 1 or more are not picked, so src is expected to be a unit vector. Equal
  // components keep the earlier axis: (0, 0, 1) picks x and gives (1, 0, 0).
  float limit = 1.0f;
  for (int i = 0; i < 3; ++i)
  {
    const float a = std::fabs(src[i]);
    if (a < limit)
    {
      axis = i;
      limit = a;
    }
  }
  SVec3 unit{0, 0, 0};
  unit[axis] = 1.0f;
  MathProjectOnPlane(dst, unit, src);
  const float length = Length(dst);
  if (length != 0.0f)
    dst = dst / length;
}

void MathConcat33(const float a[3][3], const float b[3][3], float out[3][3])
{
  // The product is built aside so that out may be one of the inputs, as the second call in
  // MathRotateAroundAxis needs.
  float r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  std::memcpy(out, r, sizeof(r));
}

// Turns the point about an axis through the origin, counter-clockwise when dir points at the
// viewer: (1, 0, 0) turned 90 degrees about (0, 0, 1) becomes (0, 1, 0).
void MathRotateAroundAxis(SVec3& dst, const SVec3& dir, const SVec3& point, float degrees)
{
  SVec3 vr;
  MathPerpendicular(vr, dir);
  const SVec3 vup = Cross(vr, dir);
  // Rotate about z in the frame (vr, vup, dir), then back.
  const float m[3][3] = {{vr.x, vup.x, dir.x}, {vr.y, vup.y, dir.y}, {vr.z, vup.z, dir.z}};
  // The transpose serves as the inverse of m, which holds only while dir has unit length.
  const float mt[3][3] = {{vr.x, vr.y, vr.z}, {vup.x, vup.y, vup.z}, {dir.x, dir.y, dir.z}};
  const float rad = ToRadians(degrees, 3.141592653589793 * 0.005555555555555556);
  const float c = std::cos(rad), s = std::sin(rad);
  // The signs fit a frame whose vup is vr × dir, a left-handed one; swapping the cross product or
  // the signs alone would reverse the turn.
  const float zrot[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  float r[3][3];
  MathConcat33(m, zrot, r);
  MathConcat33(r, mt, r);
  dst = {r[0][0] * point.x + r[0][1] * point.y + r[0][2] * point.z,
         r[1][0] * point.x + r[1][1] * point.y + r[1][2] * point.z,
         r[2][0] * point.x + r[2][1] * point.y + r[2][2] * point.z};
}

int MathNormalize(SVec3& v)
{
  const float lengthSq = Dot(v, v);
  // Lengths below about 0.0001 are refused and v stays as it was. The negated test also refuses
  // NaN.
  if (!(lengthSq >= 1e-8))
    return 0;
  v = v / std::sqrt(lengthSq);
  return 1;
}

int MathNormalizeTo(const SVec3& v, SVec3& out)
{
  out = v;
  if (MathNormalize(out))
    return 1;
  // Unlike MathNormalize, a refused vector comes out as zero rather than unchanged.
  out = {0, 0, 0};
  return 0;
}

// ---------------------------------------------------------------------------
// Planes

int MathPlaneType(const SVec3& normal)
{
  // Only an exact +1 counts as axial. A normal of (0, 0, -1) gets type 3, because the short path
  // of MathBoxPlaneSide compares the distance with the box bounds unsigned.
  if (normal.x == 1.0f)
    return 0;
  if (normal.y == 1.0f)
    return 1;
  if (normal.z == 1.0f)
    return 2;
  return 3;
}

// Sets bit i for a negative component i, so (-0.6, 0, 0.8) gives 1. The bits must be renewed
// whenever the normal changes, since MathBoxPlaneSide picks its corners by them.
void MathPlaneSignBits(SPlane& plane)
{
  int bits = 0;
  for (int i = 0; i < 3; ++i)
    if (!(plane.mNormal[i] >= 0.0f))
      bits |= 1 << i;
  plane.mnSignBits = static_cast<uint8_t>(bits);
}

// Returns 1 for a box in front of the plane, 2 for one behind it and 3 for one that crosses it.
int MathBoxPlaneSide(const SVec3& mins, const SVec3& maxs, const SPlane& plane)
{
  if (plane.mnType < 3)
  {
    // On an axis the distance is itself a coordinate: a box from 0 to 10 gives 1 at distance 0, 3
    // at distance 4 and 2 at distance 10. The general path below instead gives 3 to a box that
    // touches the plane from behind.
    const int a = plane.mnType;
    if (plane.mfDist <= mins[a])
      return 1;
    if (plane.mfDist >= maxs[a])
      return 2;
    return 3;
  }
  // The sign bits pick the box corner farthest along the normal (d1) and
  // the one farthest against it (d2).
  float d1 = 0.0f, d2 = 0.0f;
  const int bits = plane.mnSignBits;
  if (bits <= 7)
  {
    const SVec3 front{bits & 1 ? mins.x : maxs.x, bits & 2 ? mins.y : maxs.y, bits & 4 ? mins.z : maxs.z};
    const SVec3 back{bits & 1 ? maxs.x : mins.x, bits & 2 ? maxs.y : mins.y, bits & 4 ? maxs.z : mins.z};
    d1 = Dot(plane.mNormal, front);
    d2 = Dot(plane.mNormal, back);
  }
  int sides = 0;
  if (d1 >= plane.mfDist)
    sides = 1;
  if (d2 < plane.mfDist)
    sides |= 2;
  // For ordered bounds d1 is not less than d2, so at least one test holds; NaN values fail both
  // and end here.
  TASSERT(sides != 0);
  return sides;
}

// ---------------------------------------------------------------------------
// Directions and sizes

int MathDirToByte(const SVec3& dir)
{
  int best = 0;
  // Starting from 0 means a direction with no positive dot product, such as the zero vector,
  // yields index 0. Ties keep the lowest index.
  float bestDot = 0.0f;
  for (int i = 0; i < kMathNumDirections; ++i)
  {
    const float d = Dot(dir, MathDirections[i]);
    if (d > bestDot)
    {
      bestDot = d;
      best = i;
    }
  }
  return best;
}

const float* MathSinTable()
{
  // Built on the first call and kept for the life of the process; C++ makes this initialisation
  // happen once even with several threads.
  static const struct STable
  {
    float mValues[kMathSinSteps];
    STable()
    {
      for (int k = 0; k < kMathSinSteps; k++)
        mValues[k] = (float)std::sin(k * 6.283185307179586 / kMathSinSteps);
    }
  } kTable;
  return kTable.mValues;
}

SVec3 MathByteAnglesToDir(uint8_t around, uint8_t fromUp)
{
  const float* sine = MathSinTable();
  constexpr int kQuarter = kMathSinSteps / 4;
  // A cosine is the sine a quarter turn ahead. The mask wraps the index, which requires
  // kMathSinSteps to be a power of two. A fromUp of 0 gives straight up, (0, 0, 1), whatever
  // around is.
  const float cosA = sine[(around + kQuarter) & (kMathSinSteps - 1)], sinA = sine[around];
  const float cosU = sine[(fromUp + kQuarter) & (kMathSinSteps - 1)], sinU = sine[fromUp];
  return {cosA * sinU, sinA * sinU, cosU};
}

// Rounds up to a power of two: 5 has a bit width of 3 and gives 8, while 8 stays 8. Zero and
// negative input give 0.
int MathNextPow2(int n)
{
  if (n < 1)
    return 0;
  if ((n & (n - 1)) == 0)
    return n;
  // 1 << 31 does not fit: there is no answer for n > 2^30.
  if (n > (1 << 30))
    return 0;
  return 1 << std::bit_width(static_cast<unsigned>(n));
}

// ---------------------------------------------------------------------------
// 4×4 matrices

void MathMatMul44(const SMatrix44& a, const SMatrix44& b, SMatrix44& out)
{
  // Elements are stored column by column, so the result applies b first and then a to a column
  // vector. The temporary lets out be a or b.
  SMatrix44 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      r[c * 4 + row] = a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2] +
                       a[12 + row] * b[c * 4 + 3];
  out = r;
}

namespace
{
// Rotation/scale part inverted by cofactors, translation carried through.
SMatrix44 InverseAffine(const SMatrix44& m)
{
  const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) + m[4] * (m[9] * m[2] - m[1] * m[10]) +
                    m[8] * (m[1] * m[6] - m[2] * m[5]);
  // A matrix that flattens space has no inverse; the identity stands in for it.
  if (det == 0.0f)
    return SMatrix44::mfIdentity();
  const float k = 1.0f / det;
  // Rows of the inverse are the cross products of the columns.
  const SVec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  const SVec3 rows[3] = {Cross(c1, c2) * k, Cross(c2, c0) * k, Cross(c0, c1) * k};
  const SVec3 t{m[12], m[13], m[14]};
  SMatrix44 r;
  for (int i = 0; i < 3; ++i)
  {
    r[i] = rows[i].x;
    r[4 + i] = rows[i].y;
    r[8 + i] = rows[i].z;
    // The inverse must undo the translation after undoing the scale: a scale of 2 with a move of 6
    // along x becomes a scale of 0.5 with a move of -3.
    r[12 + i] = -Dot(rows[i], t);
  }
  r[3] = r[7] = r[11] = 0.0f;
  r[15] = 1.0f;
  return r;
}

// Full inverse by the adjugate, from the 2×2 minors of the first two and
// last two columns. inv(Mᵀ) = inv(M)ᵀ, so the storage order does not matter.
SMatrix44 InverseGeneral(const SMatrix44& a)
{
  const auto e = [&a](int i, int j) { return a[i * 4 + j]; };
  const float s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  const float s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  const float s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  const float s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  const float s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  const float s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  const float c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  const float c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  const float c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  const float c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  const float c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  const float c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  // Each s minor is paired with the c minor of the complementary columns to form the determinant,
  // which must not be zero.
  const float k = 1.0f / (s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
  return {{(e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3) * k, (-e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3) * k,
           (e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3) * k, (-e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3) * k,
           (-e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1) * k, (e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1) * k,
           (-e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1) * k, (e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1) * k,
           (e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0) * k, (-e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0) * k,
           (e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0) * k, (-e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0) * k,
           (-e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0) * k, (e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0) * k,
           (-e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0) * k, (e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0) * k}};
}
}  // namespace

void MathMatInverse44(const SMatrix44& m, SMatrix44& out)
{
  // The comparison is exact: these four elements are the bottom row, and any projection in it
  // needs the general inverse.
  const bool affine = m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
  out = affine ? InverseAffine(m) : InverseGeneral(m);
}

// ---------------------------------------------------------------------------
// Decomposition

namespace
{
// Unit rows and their lengths. The later rows lose their part along the
// stored (unnormalised) first row only, which is exact for matrices without
// shear.
void DecomposeRows(const SMatrix44& m, SVec3& scale, float rotation[9])
{
  const SVec3 u{m[0], m[1], m[2]}, v{m[4], m[5], m[6]}, w{m[8], m[9], m[10]};
  const SVec3 rows[3] = {u, v - u * Dot(u, v), w - u * Dot(u, w)};
  SVec3 unit[3];
  for (int i = 0; i < 3; ++i)
  {
    scale[i] = Length(rows[i]);
    // Each row needs a non-zero length, as a collapsed axis has no direction to recover.
    unit[i] = rows[i] / scale[i];
  }
  float sign = 1.0f;
  // A negative triple product means the matrix mirrors. Negating all scales and all rows leaves
  // their products unchanged but makes the rotation proper: a scale of (-2, 3, 4) becomes (-2, -3,
  // -4) with rotation rows (1, 0, 0), (0, -1, 0) and (0, 0, -1).
  if (Dot(unit[0], Cross(unit[1], unit[2])) < 0.0f)
  {
    sign = -1.0f;
    scale = -scale;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rotation[i * 3 + j] = sign * unit[i][j];
}
}  // namespace

// Returns radians about x, y and z, not the degrees that MathAnglesToAxes takes.
SVec3 MathRotationToAngles(const float r[9])
{
  // Rounding can leave |r2| a hair above 1; the cosine is then 0, not NaN.
  const float c = std::sqrt(std::fmax(0.0f, 1.0f - r[2] * r[2]));
  // With the middle angle at a quarter turn, the elements used for the other two are close to 0
  // and give no usable ratio. The whole remaining turn goes to x, and z is set to 0.
  if (c < 1e-5f)
    return {std::atan2(-r[7], r[4]), -r[2] <= 0.0f ? -1.570795f : 1.570795f, 0.0f};
  return {std::atan2(r[5], r[8]), std::atan2(-r[2], c), std::atan2(r[1], r[0])};
}

// Writes the real part first. The identity has trace 3, so s is 2 and the result is (1, 0, 0, 0).
void MathRotationToQuat(const float r[9], float q[4])
{
  const float trace = r[0] + r[4] + r[8];
  if (trace > 0.0f)
  {
    float s = std::sqrt(trace + 1.0f);
    q[0] = s * 0.5f;
    s = 0.5f / s;
    q[1] = (r[5] - r[7]) * s;
    q[2] = (r[6] - r[2]) * s;
    q[3] = (r[1] - r[3]) * s;
    return;
  }
  // Without a positive trace the real part may be near 0, so the largest diagonal element picks
  // the component to divide by. A half turn about x has diagonal (1, -1, -1): i is 0, s is 2 and
  // the result is (0, 1, 0, 0).
  int i = r[4] > r[0] ? 1 : 0;
  if (r[8] > r[i * 4])
    i = 2;
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  float s = std::sqrt(r[i * 4] - (r[j * 4] + r[k * 4]) + 1.0f);
  q[1 + i] = s * 0.5f;
  s = 0.5f / s;
  q[0] = (r[j * 3 + k] - r[k * 3 + j]) * s;
  q[1 + j] = (r[i * 3 + j] + r[j * 3 + i]) * s;
  q[1 + k] = (r[i * 3 + k] + r[k * 3 + i]) * s;
}

int MathDecompose44(const SMatrix44* m, SMatrixParts& parts)
{
  if (!m)
    return 0;
  const SMatrix44& mat = *m;
  parts.mTranslation = {mat[12], mat[13], mat[14]};
  // This comes first because the angles and the quaternion are both read from the rotation it
  // stores.
  DecomposeRows(mat, parts.mScale, parts.mRotation);
  parts.mAngles = MathRotationToAngles(parts.mRotation);
  MathRotationToQuat(parts.mRotation, parts.mQuat);
  return 1;
}

// Any output may be null; a null matrix returns 0 and leaves the outputs untouched, which the two
// wrappers below rely on for their defaults.
int MathDecompose44(const SMatrix44* m, SVec3* translation, SVec3* scale, float* quaternion, SVec3* angles)
{
  SMatrixParts parts;
  if (!MathDecompose44(m, parts))
    return 0;
  if (translation)
    *translation = parts.mTranslation;
  if (scale)
    *scale = parts.mScale;
  if (quaternion)
    std::memcpy(quaternion, parts.mQuat, sizeof(parts.mQuat));
  if (angles)
    *angles = parts.mAngles;
  return 1;
}

void MathDecomposeQuat44(const SMatrix44* m, float quaternion[4])
{
  static constexpr float kIdentity[4] = {1, 0, 0, 0};
  if (!MathDecompose44(m, nullptr, nullptr, quaternion, nullptr))
    std::memcpy(quaternion, kIdentity, sizeof(kIdentity));
}

SVec3 MathDecomposeScale44(const SMatrix44* m)
{
  // This value survives when the matrix is null.
  SVec3 scale{1, 1, 1};
  MathDecompose44(m, nullptr, &scale, nullptr, nullptr);
  return scale;
}

// ---------------------------------------------------------------------------
// Row matrices

void CRowMatrix::mfIdentity()
{
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(mElem, kIdentity, sizeof(mElem));
}

// Puts the axes in the rows, so transforming a point gives its dot product with each axis: its
// coordinates in that frame when the axes are orthonormal.
void CRowMatrix::mfSetFrame(const SVec3 axes[3])
{
  mfIdentity();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      mElem[r * 4 + c] = axes[r][c];
}

void CRowMatrix::mfRotation(const SVec3& axis, float degrees)
{
  SVec3 n;
  // The axis may have any length that MathNormalize accepts; the formula below is a rotation only
  // for a unit axis.
  MathNormalizeTo(axis, n);
  const float a = degrees * 0.01745328f;
  const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
  const float x = n.x, y = n.y, z = n.z;
  // Turns counter-clockwise about the axis: 90 degrees about z takes (1, 0, 0) to about (0, 1, 0).
  const float rows[16] = {x * x * t + c,     x * y * t - z * s, x * z * t + y * s, 0,
                          x * y * t + z * s, y * y * t + c,     y * z * t - x * s, 0,
                          x * z * t - y * s, y * z * t + x * s, z * z * t + c,     0,
                          0,                 0,                 0,                 1};
  std::memcpy(mElem, rows, sizeof(mElem));
}

// Treats the point as having w = 1 and ignores the fourth row, so there is no perspective
// division.
SVec3 CRowMatrix::mfTransformPoint(const SVec3& p) const
{
  const float* m = mElem;
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}
