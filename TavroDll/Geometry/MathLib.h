// Vector, plane, angle and matrix routines shared by the renderer core, and
// the table-driven square root used in per-particle and per-vertex loops.
// All arithmetic is on 32-bit floats.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------------------
// Types

struct SVec3
{
  float x, y, z;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
static_assert(sizeof(SVec3) == 12);

// Three floats of a record (an origin, a vertex) as a vector.
inline SVec3 Vec(const float* v)
{
  return {v[0], v[1], v[2]};
}

// normal·p = dist. Type and sign bits are computed once when a plane is
// loaded so that box tests need no classification per call.
struct SPlane
{
  SVec3 mNormal;
  float mfDist;
  uint8_t mnType;      // 0, 1, 2: normal is exactly +1 on x, y, z; 3 otherwise
  uint8_t mnSignBits;  // bit i set when normal component i is negative
  uint8_t mnPad[2];
};
static_assert(sizeof(SPlane) == 20);

// Stored column by column, the layout OpenGL takes: element [c * 4 + r] is
// row r, column c; the translation is in elements 12, 13, 14.
struct SMatrix44
{
  float mElem[16];

  float& operator[](int i) { return mElem[i]; }
  float operator[](int i) const { return mElem[i]; }

  static SMatrix44 mfIdentity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
};
static_assert(sizeof(SMatrix44) == 64);

// Stored row by row: element [r * 4 + c]; translation in elements 3, 7, 11.
// Builds rotations of orientation frames (three axis vectors in a row).
// Copying is plain assignment.
class CRowMatrix
{
public:
  float mElem[16];

  CRowMatrix() { mfIdentity(); }

  void mfIdentity();
  // The three axes of an orientation frame become the first three rows.
  void mfSetFrame(const SVec3 axes[3]);
  // Rotation by `degrees` about `axis` (normalised here; a null axis gives a
  // matrix without rotation terms).
  void mfRotation(const SVec3& axis, float degrees);
  SVec3 mfTransformPoint(const SVec3& p) const;
};

// What MathDecompose44 finds in a matrix.
struct SMatrixParts
{
  SVec3 mTranslation;
  SVec3 mScale;
  SVec3 mAngles;       // radians, applied in the order x, y, z
  float mQuat[4];      // w, x, y, z
  float mRotation[9];  // three unit rows
};

// ---------------------------------------------------------------------------
// Small vector operations

inline SVec3 operator+(const SVec3& a, const SVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SVec3 operator-(const SVec3& a, const SVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline SVec3 operator-(const SVec3& a) { return {-a.x, -a.y, -a.z}; }
inline SVec3 operator*(const SVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline SVec3 operator*(float s, const SVec3& a) { return a * s; }
inline SVec3 operator/(const SVec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline SVec3& operator+=(SVec3& a, const SVec3& b) { return a = a + b; }
inline SVec3& operator-=(SVec3& a, const SVec3& b) { return a = a - b; }
inline SVec3& operator*=(SVec3& a, float s) { return a = a * s; }
inline bool operator==(const SVec3& a, const SVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float Dot(const SVec3& a, const SVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SVec3 Cross(const SVec3& a, const SVec3& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSq(const SVec3& v) { return Dot(v, v); }
inline float Length(const SVec3& v) { return std::sqrt(Dot(v, v)); }

// 1 / sqrt(x) from the bit pattern and one Newton step: y = the float of
// 0x5F3759DF minus half the bits of x, then y (1.5 - 0.5 x y y). The lighting
// and bump vectors depend on these exact bits; an exact square root would
// shift them.
inline float FastInvSqrt(float x)
{
  const float half = 0.5f * x;
  const float y = std::bit_cast<float>(0x5f3759dfu - (std::bit_cast<uint32_t>(x) >> 1));
  return y * (1.5f - half * y * y);
}

// ---------------------------------------------------------------------------
// Table-driven square root

// 65536 float mantissas: square roots of [2, 4) then of [1, 2), indexed by
// the exponent's lowest bit followed by the top 15 mantissa bits.
extern uint32_t FastSqrtTable[65536];

// Fills the table the first time it is called in the process; later calls
// do nothing.
void FastSqrtBuildTable();
bool FastSqrtTableBuilt();

// Square root to about 2^-16 relative error with a table read and integer
// arithmetic. Zero of either sign, negative values and NaN give 0; +inf
// gives +inf. Valid once the table is built.
inline float FastSqrt(float x)
{
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  // One unsigned compare keeps everything but positive finite values
  // (denormals included) off the table path.
  if (bits - 1u >= 0x7F7FFFFFu)
    return bits == 0x7F800000u ? x : 0.0f;
  const uint32_t exponent = (((bits - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
  return std::bit_cast<float>(FastSqrtTable[(bits >> 8) & 0xFFFFu] | exponent);
}

// ---------------------------------------------------------------------------
// Vectors, angles and planes

// Axes of the orientation given by (pitch, yaw, roll) in degrees. Each
// output may be null.
void MathAnglesToAxes(const SVec3& angles, SVec3* forward, SVec3* right, SVec3* up);

// Rotates `point` about the unit vector `dir` by `degrees`, counter-clockwise
// when dir points at the viewer. dst may be point.
void MathRotateAroundAxis(SVec3& dst, const SVec3& dir, const SVec3& point, float degrees);

// A unit vector perpendicular to the unit vector src.
void MathPerpendicular(SVec3& dst, const SVec3& src);

// p projected onto the plane through the origin with the given normal.
void MathProjectOnPlane(SVec3& dst, const SVec3& p, const SVec3& normal);

// out = a·b for 3×3 matrices stored by rows. out may be a or b.
void MathConcat33(const float a[3][3], const float b[3][3], float out[3][3]);

// 0, 1, 2 when the normal is exactly +1 on x, y, z; 3 otherwise.
int MathPlaneType(const SVec3& normal);
// Stores the plane's sign bits.
void MathPlaneSignBits(SPlane& plane);
// Bit 1: the box reaches the front side of the plane; bit 2: the back side.
// Needs the plane's type and sign bits.
int MathBoxPlaneSide(const SVec3& mins, const SVec3& maxs, const SPlane& plane);

// Index 0..161 of the table direction nearest to dir (0 when no table
// direction has a positive dot product with it).
inline constexpr int kMathNumDirections = 162;
extern const SVec3 MathDirections[kMathNumDirections];
int MathDirToByte(const SVec3& dir);

// Sines of 256 steps of a turn (step k: k x 360 / 256 degrees); a cosine
// is the sine a quarter turn (64 steps) on. Built on first use.
inline constexpr int kMathSinSteps = 256;
const float* MathSinTable();
// The unit vector of two angle bytes in 256 steps of a turn: `around` from
// +x towards +y about z, `fromUp` from +z; (cos a sin u, sin a sin u, cos u).
SVec3 MathByteAnglesToDir(uint8_t around, uint8_t fromUp);

// The smallest power of two ≥ n; 0 for n < 1 and for n > 2^30, where no
// power of two fits in an int.
int MathNextPow2(int n);

// In place; 1 when done, 0 when v is too short (v unchanged).
int MathNormalize(SVec3& v);
// out = v normalised, or the zero vector when v is too short (result 0).
int MathNormalizeTo(const SVec3& v, SVec3& out);

// ---------------------------------------------------------------------------
// 4×4 matrices

// out = a·b. out may be a or b.
void MathMatMul44(const SMatrix44& a, const SMatrix44& b, SMatrix44& out);

// Inverse of m. An affine matrix with a singular 3×3 part gives the
// identity; a singular non-affine matrix gives non-finite values. out may be m.
void MathMatInverse44(const SMatrix44& m, SMatrix44& out);

// Splits m into translation, scale, rotation, Euler angles and quaternion.
// Returns 0 (parts untouched) for a null matrix, else 1.
int MathDecompose44(const SMatrix44* m, SMatrixParts& parts);
// The same with optional outputs; the quaternion is four floats w, x, y, z.
int MathDecompose44(const SMatrix44* m, SVec3* translation, SVec3* scale, float* quaternion,
                    SVec3* angles);
// Only the quaternion (identity 1, 0, 0, 0 for a null matrix).
void MathDecomposeQuat44(const SMatrix44* m, float quaternion[4]);
// Only the scale ((1, 1, 1) for a null matrix).
SVec3 MathDecomposeScale44(const SMatrix44* m);

// Euler angles (x, y, z order, radians) and quaternion (w, x, y, z) of a
// rotation given as three unit rows.
SVec3 MathRotationToAngles(const float rotation[9]);
void MathRotationToQuat(const float rotation[9], float quaternion[4]);
