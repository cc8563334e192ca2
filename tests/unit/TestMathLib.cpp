// Math library: every expected value is derived here in double precision
// from textbook formulas (rotation matrices, Rodrigues' formula, brute-force
// corner tests), not taken from the library's own output.
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "TavroDll/Geometry/MathLib.h"
#include "tests/unit/CoreTest.h"

namespace
{
// Checks the geometry library against reference results worked out in double precision. The small
// helpers at the top form a second, independent implementation of vectors, 3×3 rotations and 4×4
// products, and the tests compare the library's float output with it through ExpectNear and
// ExpectIdentity. 3×3 reference matrices are indexed by row and column, while 4×4 matrices are
// flat arrays stored by column, with translation in elements 12 to 14. The test class builds the
// square root table before each test body runs. Random inputs come from generators with fixed
// seeds, so a failing case can be repeated.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

using TVec = std::array<double, 3>;
using TMat = std::array<std::array<double, 3>, 3>;  // [row][column]

// Float to double is exact, so the conversion adds no error to the expected value.
TVec ToD(const SVec3& v) { return {v.x, v.y, v.z}; }
double DotD(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec CrossD(const TVec& a, const TVec& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Needs a vector of nonzero length: a zero vector would divide by zero and give NaN components.
TVec NormD(const TVec& v)
{
  const double l = std::sqrt(DotD(v, v));
  return {v[0] / l, v[1] / l, v[2] / l};
}

TMat MulD(const TMat& a, const TMat& b)
{
  // The braces zero the result, which the innermost loop then accumulates into.
  TMat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        r[i][j] += a[i][k] * b[k][j];
  return r;
}
TVec ApplyD(const TMat& m, const TVec& v)
{
  return {DotD(m[0], v), DotD(m[1], v), DotD(m[2], v)};
}
// The three rotations are right-handed and take radians: a positive angle turns y towards z here,
// z towards x in RotY, and x towards y in RotZ. For instance RotZ of 90 degrees sends (1, 0, 0) to
// (0, 1, 0).
TMat RotX(double a) { return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }
TMat RotY(double a) { return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }
TMat RotZ(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }
// Applies the x rotation first, then y, then z.
TMat RotXYZ(double ax, double ay, double az) { return MulD(RotZ(az), MulD(RotY(ay), RotX(ax))); }

// Rodrigues' formula: p rotated about the unit axis k by a radians.
TVec Rodrigues(const TVec& k, double a, const TVec& p)
{
  // The axis must already be unit length, since both the cross product and the dot product scale
  // with it. With k = (0, 0, 1), p = (1, 0, 0) and 90 degrees, the cosine and axis terms vanish
  // and k × p = (0, 1, 0) is the result.
  const TVec kxp = CrossD(k, p);
  const double kp = DotD(k, p), c = std::cos(a), s = std::sin(a);
  TVec r;
  for (int i = 0; i < 3; ++i)
    r[i] = p[i] * c + kxp[i] * s + k[i] * kp * (1 - c);
  return r;
}

// The tolerance is absolute and applies to each component, so callers whose vectors vary in length
// scale it themselves.
void ExpectNear(const SVec3& got, const TVec& want, double tolerance)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

// The generator is taken by reference: each call moves it on, so two matrices drawn in a row
// differ while the whole sequence still follows from the seed.
SMatrix44 Random44(std::mt19937& rng, float spread)
{
  std::uniform_real_distribution<float> u(-spread, spread);
  SMatrix44 m;
  for (float& e : m.mElem)
    e = u(rng);
  return m;
}

// Product of two column-stored matrices, in double.
std::array<double, 16> Mul44D(const SMatrix44& a, const SMatrix44& b)
{
  // Index c * 4 + row holds row and column c, so element 13 is row 1 of column 3. Widening one
  // factor first makes each product and sum a double operation.
  std::array<double, 16> r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k)
        r[c * 4 + row] += double(a[k * 4 + row]) * b[c * 4 + k];
  return r;
}

void ExpectIdentity(const std::array<double, 16>& m, double tolerance)
{
  // The diagonal of a flat 4×4 array lies at 0, 5, 10 and 15, which are the multiples of 5.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], i % 5 == 0 ? 1.0 : 0.0, tolerance) << "element " << i;
}

// Column-stored matrix with rotation R, per-column scale and translation.
SMatrix44 Compose44(const TMat& r, const TVec& scale, const TVec& translation)
{
  // Starting from the identity leaves the bottom row at 0, 0, 0, 1, which makes the result affine.
  // Scaling whole columns of the rotation means that a point is scaled first, then rotated, then
  // moved.
  SMatrix44 m = SMatrix44::mfIdentity();
  for (int c = 0; c < 3; ++c)
  {
    for (int row = 0; row < 3; ++row)
      m[c * 4 + row] = static_cast<float>(r[row][c] * scale[c]);
    m[12 + c] = static_cast<float>(translation[c]);
  }
  return m;
}

class MathLibTest : public CCoreTest
{
protected:
  void SetUp() override
  {
    CCoreTest::SetUp();
    // The tests of FastSqrt read this table, so it has to exist before a test body starts.
    FastSqrtBuildTable();
  }
};

// ---------------------------------------------------------------------------
// FastSqrt

TEST_F(MathLibTest, FastSqrtStaysWithinItsErrorBoundOverEveryTableEntry)
{
  // Stops here when the table is absent, as the error measured below would then mean nothing.
  ASSERT_TRUE(FastSqrtTableBuilt());
  // Each entry is the root of a value cut to 15 mantissa bits: the relative
  // input error below 2^-15 halves under the root, plus one rounding.
  const double bound = std::ldexp(1.0, -16) + std::ldexp(1.0, -23);
  double worst = 0;
  // These are biased exponent fields: 1 is the smallest normal range and 254 the largest finite
  // one. Odd and even values both matter, because halving an odd exponent leaves a factor of root
  // two for the mantissa. With 32768 mantissa prefixes and three tails, the loops try 786432
  // inputs.
  for (uint32_t exponent : {1u, 100u, 126u, 127u, 128u, 129u, 200u, 254u})
    for (uint32_t k = 0; k < (1u << 15); ++k)
      for (uint32_t low : {0u, 0x80u, 0xFFu})
      {
        // Puts the 15 kept mantissa bits above the 8 that are cut. The tail 0xFF is the worst
        // case: for exponent 127 and k = 0 it loses 255 / 2^23, about 3.04e-5, which halves to
        // 1.52e-5 under the root, just below 2^-16.
        const float x = std::bit_cast<float>((exponent << 23) | (k << 8) | low);
        const double exact = std::sqrt(double(x));
        worst = std::max(worst, std::fabs(FastSqrt(x) - exact) / exact);
      }
  // One check on the largest error keeps a failure to a single message instead of one for each
  // input.
  EXPECT_LE(worst, bound);
}

// These mantissas fit in the 15 bits that are kept (9 is 1.125 times 2^3), so the cut loses
// nothing and the result must equal the correctly rounded root. The powers 2^-100 and 2^100 check
// the halving of the exponent far from 1.
TEST_F(MathLibTest, FastSqrtIsExactOnSquaresOfShortMantissas)
{
  for (float x : {1.0f, 4.0f, 0.25f, 9.0f, 1024.0f, 0x1p-100f, 0x1p100f})
    EXPECT_EQ(FastSqrt(x), static_cast<float>(std::sqrt(double(x)))) << x;
}

TEST_F(MathLibTest, FastSqrtOfZeroNegativeAndNaNIsZero)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The bits are compared because -0.0f == 0.0f holds: a float comparison would let a negative
  // zero through.
  for (float x : {0.0f, -0.0f, -1.0f, -FLT_MIN, -FLT_MAX, -inf, nan, -nan})
    EXPECT_EQ(std::bit_cast<uint32_t>(FastSqrt(x)), 0u) << x;
  EXPECT_EQ(FastSqrt(inf), inf);
}

// ---------------------------------------------------------------------------
// Angles and rotations

// The bump and lighting vectors are made unit with these exact bits: the
// magic constant and one Newton step, not an exact reciprocal root (which
// would give 1 for 1 and 0.5 for 4).
TEST_F(MathLibTest, FastInvSqrtKeepsItsExactBits)
{
  // Multiplying the input by 4 lowers the exponent of the result by one and leaves its mantissa
  // alone, which is why the rows for 0.25, 1 and 4 share their low bits. The result for 1 is about
  // 0.9983, so a more accurate routine would fail here.
  const struct
  {
    float mfIn;
    uint32_t mnBits;
  } kCases[] = {{1.0f, 0x3f7f910fu}, {4.0f, 0x3eff910fu}, {2.0f, 0x3f34f95eu}, {0.25f, 0x3fff910fu},
                {100.0f, 0x3dcc7b79u}};
  for (const auto& c : kCases)
    EXPECT_EQ(std::bit_cast<uint32_t>(FastInvSqrt(c.mfIn)), c.mnBits) << c.mfIn;
}

TEST_F(MathLibTest, AnglesToAxesMatchesComposedRotations)
{
  // (pitch, yaw, roll): pitch turns about y (positive looks down), yaw about
  // z, roll about x, applied roll first, to the rest frame forward (1, 0, 0),
  // right (0, -1, 0), up (0, 0, 1).
  const SVec3 cases[] = {{0, 0, 0},   {0, 90, 0},    {90, 0, 0},    {0, 0, 90},
                         {30, 45, 60}, {-80, 200, 10}, {12.5f, -33, -170}};
  for (const SVec3& a : cases)
  {
    SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
    // The angle vector is ordered pitch, yaw, roll, while RotXYZ takes the turns about x, y and z,
    // hence z, x, y here. A pitch of 90 sends forward to (0, 0, -1), straight down, and a yaw of
    // 90 sends it to (0, 1, 0).
    const TMat r = RotXYZ(a.z * kDeg, a.x * kDeg, a.y * kDeg);
    SVec3 forward, right, up;
    MathAnglesToAxes(a, &forward, &right, &up);
    ExpectNear(forward, ApplyD(r, {1, 0, 0}), 1e-6);
    ExpectNear(right, ApplyD(r, {0, -1, 0}), 1e-6);
    ExpectNear(up, ApplyD(r, {0, 0, 1}), 1e-6);
    // Orthonormal, with right = forward × up.
    ExpectNear(right, CrossD(ToD(forward), ToD(up)), 1e-6);
    EXPECT_NEAR(Length(forward), 1, 1e-6);
    EXPECT_NEAR(Length(up), 1, 1e-6);
  }
}

TEST_F(MathLibTest, AnglesToAxesFillsOnlyTheAxesAskedFor)
{
  // The nines show that the axis was really written, and the null pointers that an axis not wanted
  // may be left out. At zero angles the sines and cosines are exact, so the result is compared
  // without tolerance.
  SVec3 up{9, 9, 9};
  MathAnglesToAxes({0, 0, 0}, nullptr, nullptr, &up);
  EXPECT_EQ(up, (SVec3{0, 0, 1}));
}

// The expected vectors follow from taking the coordinate axis with the smallest component of the
// source, removing its part along the source and normalising what is left. For (0.6, 0.8, 0) that
// axis is z, which is already perpendicular and comes back unchanged.
TEST_F(MathLibTest, PerpendicularTakesTheLeastAlignedAxisFirstOnTies)
{
  struct SCase
  {
    SVec3 src;
    TVec want;
  };
  const double r = 1 / std::sqrt(2.0);
  const SCase cases[] = {
      {{0, 0, 1}, {1, 0, 0}},  // x and y tie: x
      {{1, 0, 0}, {0, 1, 0}},  // y and z tie: y
      {{0, 1, 0}, {1, 0, 0}},
      {{float(r), float(r), 0}, {0, 0, 1}},
      {{0.6f, 0.8f, 0}, {0, 0, 1}},
  };
  for (const SCase& c : cases)
  {
    SVec3 dst;
    MathPerpendicular(dst, c.src);
    ExpectNear(dst, c.want, 1e-6);
  }
  std::mt19937 rng(7);
  // Three independent normal values, once normalised, give directions spread evenly over the
  // sphere, so no axis is favoured. The loop checks only unit length and a right angle to the
  // source, not which axis was chosen.
  std::normal_distribution<double> n;
  for (int i = 0; i < 50; ++i)
  {
    const TVec v = NormD({n(rng), n(rng), n(rng)});
    const SVec3 src{float(v[0]), float(v[1]), float(v[2])};
    SVec3 dst;
    MathPerpendicular(dst, src);
    EXPECT_NEAR(Length(dst), 1, 1e-6);
    EXPECT_NEAR(DotD(ToD(dst), v), 0, 1e-6);
  }
}

TEST_F(MathLibTest, ProjectOnPlaneRemovesTheNormalPartForAnyNormalLength)
{
  SVec3 dst;
  // p·n is 6 and n·n is 4, so 1.5 times the normal, (0, 0, 3), is taken away. Each step is exact
  // in float, which permits the exact comparison.
  MathProjectOnPlane(dst, {1, 2, 3}, {0, 0, 2});
  EXPECT_EQ(dst, (SVec3{1, 2, 0}));
  MathProjectOnPlane(dst, {1, 1, 1}, {3, 0, 4});  // p - (7/25)(3, 0, 4)
  ExpectNear(dst, {1 - 21 / 25.0, 1, 1 - 28 / 25.0}, 1e-6);
}

TEST_F(MathLibTest, RotateAroundAxisFollowsTheRightHandRule)
{
  SVec3 dst;
  MathRotateAroundAxis(dst, {0, 0, 1}, {1, 0, 0}, 90);
  ExpectNear(dst, {0, 1, 0}, 1e-6);

  std::mt19937 rng(3);
  std::normal_distribution<double> n;
  std::uniform_real_distribution<double> deg(-360, 360);
  for (int i = 0; i < 50; ++i)
  {
    const TVec k = NormD({n(rng), n(rng), n(rng)});
    const TVec p{n(rng), n(rng), n(rng)};
    const double a = deg(rng);
    SVec3 point{float(p[0]), float(p[1]), float(p[2])};
    // Source and destination are the same object, so the routine must not read a component after
    // overwriting it. The expected value uses p, the untouched double copy.
    MathRotateAroundAxis(point, {float(k[0]), float(k[1]), float(k[2])}, point, float(a));  // in place
    // Rounding error grows with the size of the point, so the tolerance does too: a point of
    // length 3 is allowed 4e-5.
    ExpectNear(point, Rodrigues(k, a * kDeg, p), 1e-5 * (1 + std::sqrt(DotD(p, p))));
  }
}

TEST_F(MathLibTest, RowMatrixRotatesAndTransformsPoints)
{
  // Row matrices convert degrees with the short factor 0.01745328: 90
  // degrees falls about 1e-6 short of a right angle.
  const double shortDeg = double(0.01745328f);
  CRowMatrix m;
  m.mfRotation({0, 0, 2}, 90);  // the axis is normalised
  // With the short factor the cosine is about 1e-6 instead of 0, roughly ten times the tolerance,
  // so an expectation built from kDeg would fail.
  ExpectNear(m.mfTransformPoint({1, 0, 0}), {std::cos(90 * shortDeg), std::sin(90 * shortDeg), 0}, 1e-7);

  std::mt19937 rng(5);
  std::normal_distribution<double> n;
  for (int i = 0; i < 30; ++i)
  {
    const TVec axis{n(rng), n(rng), n(rng)};
    const TVec p{n(rng), n(rng), n(rng)};
    // Angles have a spread of 100 degrees, so turns beyond half a circle and negative ones both
    // occur.
    const double a = 100 * n(rng);
    m.mfRotation({float(axis[0]), float(axis[1]), float(axis[2])}, float(a));
    ExpectNear(m.mfTransformPoint({float(p[0]), float(p[1]), float(p[2])}), Rodrigues(NormD(axis), a * shortDeg, p),
               1e-5 * (1 + std::sqrt(DotD(p, p))));
  }

  // The three vectors become the rows of the matrix, and elements 3, 7 and 11 are the translation.
  // The point (1, 2, 3) gives the row products 2, -1 and 3; adding (10, 0, -1) yields (12, -1, 2).
  // Had the vectors been columns, the result would be (8, 1, 2).
  const SVec3 frame[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  m.mfSetFrame(frame);
  m.mElem[3] = 10;
  m.mElem[11] = -1;
  EXPECT_EQ(m.mfTransformPoint({1, 2, 3}), (SVec3{12, -1, 2}));
  // Must clear the translation set above as well as the rotation, or the point would come back
  // shifted.
  m.mfIdentity();
  EXPECT_EQ(m.mfTransformPoint({1, 2, 3}), (SVec3{1, 2, 3}));
}

TEST_F(MathLibTest, NormalizeRefusesVectorsTooShort)
{
  SVec3 v{3, 4, 0};
  EXPECT_EQ(MathNormalize(v), 1);
  ExpectNear(v, {0.6, 0.8, 0}, 1e-7);

  // The two functions differ on refusal: MathNormalize leaves its argument as it was, while
  // MathNormalizeTo writes zeros to the output. Both return 0, and 1 on success.
  SVec3 tiny{1e-5f, 0, 0};  // squared length 1e-10
  EXPECT_EQ(MathNormalize(tiny), 0);
  EXPECT_EQ(tiny, (SVec3{1e-5f, 0, 0}));

  SVec3 out{7, 7, 7};
  EXPECT_EQ(MathNormalizeTo(tiny, out), 0);
  EXPECT_EQ(out, (SVec3{0, 0, 0}));
  EXPECT_EQ(MathNormalizeTo({0, -2, 0}, out), 1);
  EXPECT_EQ(out, (SVec3{0, -1, 0}));
}

// ---------------------------------------------------------------------------
// Planes

TEST_F(MathLibTest, PlaneTypeAndSignBits)
{
  // Types 0, 1 and 2 stand for a normal whose x, y or z component is exactly 1, and 3 for the
  // rest, including the negative axes. In the sign bits, bit 0 is x, bit 1 is y and bit 2 is z, so
  // (0, 0, -1) gives 4. Negative zero sets no bit, whereas NaN does.
  struct SCase
  {
    SVec3 normal;
    int type, signBits;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SCase cases[] = {
      {{1, 0, 0}, 0, 0},       {{0, 1, 0}, 1, 0},         {{0, 0, 1}, 2, 0},
      {{0, 0, -1}, 3, 4},      {{-1, 0, 0}, 3, 1},        {{0.6f, -0.8f, 0}, 3, 2},
      {{-0.6f, -0.8f, 0}, 3, 3}, {{-0.0f, 0, -0.0f}, 3, 0}, {{nan, 0, 1}, 2, 1},
  };
  for (const SCase& c : cases)
  {
    // Starting from 0xFF proves that the old bits are replaced and not merely added to.
    SPlane plane{c.normal, 0, 0, 0xFF, {}};
    MathPlaneSignBits(plane);
    EXPECT_EQ(MathPlaneType(c.normal), c.type) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    EXPECT_EQ(plane.mnSignBits, c.signBits) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
  }
}

// Derives the type and the sign bits from the normal, which is how MathBoxPlaneSide expects them.
// A test that changes one of these fields afterwards breaks that agreement on purpose.
SPlane MakePlane(const SVec3& normal, float dist)
{
  SPlane plane{normal, dist, static_cast<uint8_t>(MathPlaneType(normal)), 0, {}};
  MathPlaneSignBits(plane);
  return plane;
}

TEST_F(MathLibTest, BoxPlaneSideOfAxialPlanesIncludesTheBoundaries)
{
  // The result is a mask: 1 when the box is in front, 2 when it is behind, 3 when the plane cuts
  // it. Touching counts as being wholly on one side: for z from 5 to 9, a distance of 9 gives 2,
  // but 8.9 gives 3.
  const SVec3 mins{-1, 2, 5}, maxs{1, 4, 9};
  struct SCase
  {
    SVec3 normal;
    float dist;
    int sides;
  };
  const SCase cases[] = {
      {{1, 0, 0}, -1, 1}, {{1, 0, 0}, 1, 2},  {{1, 0, 0}, 0, 3},  {{0, 1, 0}, 2, 1},
      {{0, 1, 0}, 5, 2},  {{0, 0, 1}, 4, 1},  {{0, 0, 1}, 9, 2},  {{0, 0, 1}, 8.9f, 3},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(MathBoxPlaneSide(mins, maxs, MakePlane(c.normal, c.dist)), c.sides) << c.dist;
}

TEST_F(MathLibTest, BoxPlaneSideAgreesWithEveryCorner)
{
  std::mt19937 rng(11);
  std::normal_distribution<float> n;
  int seen[4] = {};
  int signsSeen = 0;
  for (int i = 0; i < 2000; ++i)
  {
    SVec3 normal{n(rng), n(rng), n(rng)};
    MathNormalize(normal);
    // Adding absolute values keeps maxs at or above mins on each axis.
    SVec3 mins{n(rng), n(rng), n(rng)}, maxs = mins + SVec3{std::fabs(n(rng)), std::fabs(n(rng)), std::fabs(n(rng))};
    const SPlane plane = MakePlane(normal, n(rng));
    // Records the sign pattern as one bit of eight, so 0xFF at the end means that all eight
    // patterns were tried.
    signsSeen |= 1 << plane.mnSignBits;
    int want = 0;
    double closest = 1e9;
    for (int corner = 0; corner < 8; ++corner)
    {
      // The three bits of the counter choose between maxs and mins on x, y and z: corner 5 is
      // (maxs.x, mins.y, maxs.z).
      const TVec p{corner & 1 ? maxs.x : mins.x, corner & 2 ? maxs.y : mins.y, corner & 4 ? maxs.z : mins.z};
      const double d = DotD(ToD(normal), p) - plane.mfDist;
      // Corners on both sides combine to 3. The smallest distance is kept so that a disagreement
      // can be excused only when some corner practically lies on the plane.
      want |= d >= 0 ? 1 : 2;
      closest = std::min(closest, std::fabs(d));
    }
    const int got = MathBoxPlaneSide(mins, maxs, plane);
    ++seen[got];
    // Only a corner on the plane to within rounding may fall either way.
    if (got != want)
    {
      EXPECT_LT(closest, 1e-5) << i;
    }
  }
  EXPECT_EQ(signsSeen, 0xFF);
  // Without these counts the loop could pass while hardly exercising one of the three answers.
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
}

TEST_F(MathLibTest, BoxPlaneSideAssertsWhenNeitherSideHolds)
{
  const SVec3 mins{-1, -1, -1}, maxs{1, 1, 1};
  // A NaN distance fails both comparisons; so does a plane whose sign bits
  // do not match its normal, when the box straddles it.
  SPlane nanDist = MakePlane({0.6f, 0.8f, 0}, std::numeric_limits<float>::quiet_NaN());
  // The corner furthest along the normal gives 0.6 + 0.8 = 1.4 and the nearest -1.4, so the right
  // answer is 3. Bits of 3 on a positive normal swap the two: -1.4 is not at or above 0.5, and 1.4
  // is not below it, so no side is set.
  SPlane staleBits = MakePlane({0.6f, 0.8f, 0}, 0.5f);
  staleBits.mnSignBits = 3;
  for (const SPlane& plane : {nanDist, staleBits})
  {
    // Clears the earlier message, so the text checked below belongs to this plane.
    mHost.mLog.mfClear();
    EXPECT_THROW(MathBoxPlaneSide(mins, maxs, plane), CHostError);
    EXPECT_TRUE(LastFatalIsAssert("sides != 0", "TavroDll/Geometry/MathLib.cpp")) << mHost.mLog.mfLastFatal();
  }
}

TEST_F(MathLibTest, BoxPlaneSideWithSignBitsAboveSevenTestsTheOrigin)
{
  // With bits of 8 the answer is that of a single point at the origin. Its product with the normal
  // is 0, which is below 0.5 and gives 2, then above -0.5 and gives 1. The actual box has products
  // of at least 7 and would give 1 both times.
  SPlane plane = MakePlane({0.6f, 0.8f, 0}, 0.5f);
  plane.mnSignBits = 8;
  EXPECT_EQ(MathBoxPlaneSide({5, 5, 5}, {6, 6, 6}, plane), 2);
  plane.mfDist = -0.5f;
  EXPECT_EQ(MathBoxPlaneSide({5, 5, 5}, {6, 6, 6}, plane), 1);
}

// ---------------------------------------------------------------------------
// Directions and sizes

// The vertices of an icosahedron with each edge divided into four, the
// division points normalised.
std::vector<TVec> SubdividedIcosahedron()
{
  // The 12 corners are those of three golden rectangles at right angles to each other, four sign
  // combinations for each.
  const double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<TVec> corners;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-1.0, 1.0})
      for (const TVec& v : {TVec{s1, 0, s2 * phi}, TVec{0, s1 * phi, s2}, TVec{s1 * phi, s2, 0}})
        corners.push_back(NormD(v));
  const auto isEdge = [&](int i, int j) {
    const TVec d{corners[i][0] - corners[j][0], corners[i][1] - corners[j][1], corners[i][2] - corners[j][2]};
    return std::fabs(std::sqrt(DotD(d, d)) - 1.0514622242382672) < 1e-9;  // edge of the unit icosahedron
  };
  // The weights need not add up to 1, because the sum is normalised back onto the sphere.
  const auto mix = [&](std::initializer_list<std::pair<double, int>> parts) {
    TVec r{};
    for (auto [w, i] : parts)
      for (int c = 0; c < 3; ++c)
        r[c] += w * corners[i][c];
    return NormD(r);
  };
  std::vector<TVec> points = corners;
  for (int i = 0; i < 12; ++i)
    for (int j = i + 1; j < 12; ++j)
    {
      if (!isEdge(i, j))
        continue;
      // Weights 3:1, 2:2 and 1:3 give the three inner points of an edge, 90 over the 30 edges.
      for (double t : {1.0, 2.0, 3.0})
        points.push_back(mix({{4 - t, i}, {t, j}}));
      // Requiring i < j < k visits each of the 20 faces once. Giving each corner in turn the
      // weight 2 yields three inner points for a face, 60 in all, and 12 + 90 + 60 makes 162.
      for (int k = j + 1; k < 12; ++k)
        if (isEdge(i, k) && isEdge(j, k))
          for (auto [a, b, c] : {std::array{i, j, k}, std::array{j, k, i}, std::array{k, i, j}})
            points.push_back(mix({{2, a}, {1, b}, {1, c}}));
    }
  return points;
}

TEST_F(MathLibTest, DirectionTableIsTheSubdividedIcosahedron)
{
  const std::vector<TVec> points = SubdividedIcosahedron();
  ASSERT_EQ(points.size(), 162u);
  // Counting in both directions proves a one-to-one match: each row must hit one vertex, and each
  // vertex must be hit by one row. The order of the rows plays no part here.
  std::vector<int> matches(points.size(), 0);
  for (int row = 0; row < kMathNumDirections; ++row)
  {
    const TVec d = ToD(MathDirections[row]);
    EXPECT_NEAR(std::sqrt(DotD(d, d)), 1, 2e-6) << row;
    int found = 0;
    for (size_t p = 0; p < points.size(); ++p)
      if (std::fabs(d[0] - points[p][0]) < 1e-6 && std::fabs(d[1] - points[p][1]) < 1e-6 &&
          std::fabs(d[2] - points[p][2]) < 1e-6)
      {
        ++found;
        ++matches[p];
      }
    EXPECT_EQ(found, 1) << "row " << row;
  }
  for (size_t p = 0; p < points.size(); ++p)
    EXPECT_EQ(matches[p], 1) << "vertex " << p;
}

TEST_F(MathLibTest, DirectionTableKeepsItsFixedRows)
{
  // MathDirToByte returns a row number, so a table with the same directions in another order would
  // change the meaning of stored numbers. These rows pin the order.
  const SVec3 first[6] = {{-0.525731f, 0, 0.850651f}, {-0.442863f, 0.238856f, 0.864188f},
                          {-0.295242f, 0, 0.955423f}, {-0.309017f, 0.5f, 0.809017f},
                          {-0.16246f, 0.262866f, 0.951056f}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(MathDirections[i], first[i]) << i;
  EXPECT_EQ(MathDirections[161], (SVec3{-0.688191f, -0.587785f, -0.425325f}));
  EXPECT_EQ(MathDirToByte({0, 0, 1}), 5);
}

TEST_F(MathLibTest, DirToByteFindsTheNearestDirection)
{
  for (int i = 0; i < kMathNumDirections; ++i)
    EXPECT_EQ(MathDirToByte(MathDirections[i]), i);
  // The zero vector has a product of 0 with each row, and the answer is the first row.
  EXPECT_EQ(MathDirToByte({0, 0, 0}), 0);

  std::mt19937 rng(13);
  std::normal_distribution<float> n;
  for (int i = 0; i < 500; ++i)
  {
    const SVec3 dir{n(rng), n(rng), n(rng)};
    double best = -2;
    for (const SVec3& d : MathDirections)
      best = std::max(best, DotD(ToD(dir), ToD(d)));
    // Compares the products and not the row numbers, since two rows may be equally near within
    // rounding. The direction is not normalised, so the tolerance grows with its length.
    EXPECT_NEAR(DotD(ToD(dir), ToD(MathDirections[MathDirToByte(dir)])), best, 1e-5 * Length(dir));
  }
}

TEST_F(MathLibTest, NextPow2)
{
  // Zero and negative input give 0, and so does input above 2^30, because the next power, 2^31,
  // does not fit in an int.
  const std::pair<int, int> cases[] = {
      {INT_MIN, 0},       {-5, 0},        {0, 0},          {1, 1},    {2, 2}, {3, 4}, {64, 64},
      {65, 128},          {1 << 30, 1 << 30}, {(1 << 29) + 1, 1 << 30}, {(1 << 30) + 1, 0}, {INT_MAX, 0},
  };
  for (auto [n, want] : cases)
    EXPECT_EQ(MathNextPow2(n), want) << n;
  for (int n = 1; n <= 5000; ++n)
  {
    const int p = MathNextPow2(n);
    // The three conditions say that p is large enough, that half of it is not, and that it has a
    // single bit set. For n = 5, p = 8 passes: 4 is below 5, and 8 & 7 is 0.
    ASSERT_TRUE(p >= n && p / 2 < n && (p & (p - 1)) == 0) << n << " -> " << p;
  }
}

// ---------------------------------------------------------------------------
// 4×4 matrices

TEST_F(MathLibTest, MatMul44IsTheColumnStoredProduct)
{
  std::mt19937 rng(17);
  const SMatrix44 a = Random44(rng, 3), b = Random44(rng, 3);
  const std::array<double, 16> want = Mul44D(a, b);
  SMatrix44 out;
  MathMatMul44(a, b, out);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(out[i], want[i], 1e-5) << i;
  // The output is also the first operand here, so results must not overwrite elements that are
  // still to be read. The match with the separate output is exact.
  SMatrix44 alias = a;
  MathMatMul44(alias, b, alias);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(alias[i], out[i]) << i;
  // Translation lives in elements 12-14 and composes as for points.
  SMatrix44 t = SMatrix44::mfIdentity(), s = SMatrix44::mfIdentity();
  t[12] = 5;
  s[0] = 2;
  MathMatMul44(s, t, out);  // scale after translate: x' = 2 (x + 5)
  // The opposite order would give x' = 2x + 5 and leave 5 here.
  EXPECT_EQ(out[12], 10);
}

TEST_F(MathLibTest, MatInverse44OfAffineMatrices)
{
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int i = 0; i < 20; ++i)
  {
    // The scales stay away from zero (1 to 7, 0.25 to 1.75, and -2), so each matrix is invertible.
    // The negative one adds a mirror.
    const TVec angles{u(rng), u(rng), u(rng)}, scale{u(rng) + 4, 1 + u(rng) / 4, -2}, move{u(rng), u(rng), 9};
    const SMatrix44 m = Compose44(RotXYZ(angles[0], angles[1], angles[2]), scale, move);
    SMatrix44 inv;
    MathMatInverse44(m, inv);
    // The bottom row of an affine inverse is known beforehand, so it must be exact and not merely
    // close.
    EXPECT_EQ(inv[3], 0);
    EXPECT_EQ(inv[7], 0);
    EXPECT_EQ(inv[11], 0);
    EXPECT_EQ(inv[15], 1);
    ExpectIdentity(Mul44D(m, inv), 1e-5);
    ExpectIdentity(Mul44D(inv, m), 1e-5);
  }
}

TEST_F(MathLibTest, MatInverse44OfSingularAffineIsIdentity)
{
  SMatrix44 m = SMatrix44::mfIdentity();
  m[10] = 0;  // flattens z
  m[12] = 4;
  SMatrix44 inv;
  // The whole result is the identity: the translation of 4 is not carried over either.
  MathMatInverse44(m, inv);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(inv[i], i % 5 == 0 ? 1 : 0) << i;
}

TEST_F(MathLibTest, MatInverse44OfGeneralMatrices)
{
  std::mt19937 rng(23);
  std::vector<SMatrix44> cases;
  // A perspective projection.
  cases.push_back({{1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.002f, -1, 0, 0, -2.002f, 0}});
  // Invertible, with a singular upper-left 2×2 block.
  cases.push_back({{0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0.5f}});
  // Random matrices can come close to singular, where rounding errors grow. The fixed seed keeps
  // the set constant, and the tolerance below is looser than in the affine test.
  for (int i = 0; i < 10; ++i)
    cases.push_back(Random44(rng, 2));
  for (const SMatrix44& m : cases)
  {
    SMatrix44 inv = m;
    MathMatInverse44(inv, inv);  // in place
    ExpectIdentity(Mul44D(m, inv), 1e-4);
  }
}

// ---------------------------------------------------------------------------
// Decomposition

// Standard quaternion of RotXYZ(ax, ay, az).
std::array<double, 4> QuatD(double ax, double ay, double az)
{
  // Uses half angles and returns the real part first. For a turn of 30 degrees about z alone, the
  // result is (cos 15°, 0, 0, sin 15°), about (0.9659, 0, 0, 0.2588).
  const double cx = std::cos(ax / 2), sx = std::sin(ax / 2), cy = std::cos(ay / 2), sy = std::sin(ay / 2),
               cz = std::cos(az / 2), sz = std::sin(az / 2);
  return {cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
          cx * cy * sz - sx * sy * cz};
}

TEST_F(MathLibTest, Decompose44RotationAboutZBy30)
{
  const SMatrix44 m = Compose44(RotZ(30 * kDeg), {1, 1, 1}, {1, 2, 3});
  SVec3 translation, scale, angles;
  float q[4];
  ASSERT_EQ(MathDecompose44(&m, &translation, &scale, q, &angles), 1);
  EXPECT_EQ(translation, (SVec3{1, 2, 3}));
  ExpectNear(scale, {1, 1, 1}, 1e-6);
  // The angles come back in radians, unlike the degrees that MathAnglesToAxes takes.
  ExpectNear(angles, {0, 0, 0.5236}, 1e-4);
  EXPECT_NEAR(q[0], 0.9659, 1e-4);
  EXPECT_NEAR(q[3], std::sin(15 * kDeg), 1e-6);
}

TEST_F(MathLibTest, Decompose44RecoversScaleAnglesAndQuaternion)
{
  struct SCase
  {
    TVec degrees, scale;
  };
  // At a y angle of 90 degrees either way, the turns about x and z act about the same line, so
  // only their combination can be recovered. The locked cases use a z angle of 0 because that is
  // the split the library returns.
  const SCase cases[] = {
      {{20, -40, 75}, {2, 3, 0.5}},
      {{170, 10, -120}, {1, 1, 1}},  // trace below zero
      {{-90, 30, 179}, {0.25, 4, 1}},
      {{30, 90, 0}, {1, 2, 1}},       // gimbal lock, looking up
      {{-45, -90, 0}, {3, 3, 3}},     // gimbal lock, looking down
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.degrees[0] << ", " << c.degrees[1] << ", " << c.degrees[2]);
    const double ax = c.degrees[0] * kDeg, ay = c.degrees[1] * kDeg, az = c.degrees[2] * kDeg;
    const SMatrix44 m = Compose44(RotXYZ(ax, ay, az), c.scale, {0, 0, 0});
    SMatrixParts parts;
    ASSERT_EQ(MathDecompose44(&m, parts), 1);
    ExpectNear(parts.mScale, c.scale, 1e-5);
    ExpectNear(parts.mAngles, {ax, ay, az}, 2e-4);
    const std::array<double, 4> want = QuatD(ax, ay, az);
    double dot = 0;
    for (int i = 0; i < 4; ++i)
      dot += want[i] * parts.mQuat[i];
    EXPECT_NEAR(std::fabs(dot), 1, 1e-5);  // q and -q are the same rotation

    float q[4];
    MathDecomposeQuat44(&m, q);
    // The functions for a single part must give the same bits as the full decomposition, not just
    // a close value.
    EXPECT_EQ(0, std::memcmp(q, parts.mQuat, sizeof(q)));
    EXPECT_EQ(MathDecomposeScale44(&m), parts.mScale);
  }
}

TEST_F(MathLibTest, Decompose44OfAMirrorKeepsAProperRotation)
{
  const TMat r = RotXYZ(0.3, -0.2, 1.1);
  const TVec scale{-2, 1, 1};
  const SMatrix44 m = Compose44(r, scale, {0, 0, 0});
  SMatrixParts parts;
  ASSERT_EQ(MathDecompose44(&m, parts), 1);
  TVec rows[3];
  for (int i = 0; i < 3; ++i)
    rows[i] = {parts.mRotation[i * 3], parts.mRotation[i * 3 + 1], parts.mRotation[i * 3 + 2]};
  // The triple product of the rows is 1 for a proper rotation and -1 for a mirrored one.
  EXPECT_NEAR(DotD(rows[0], CrossD(rows[1], rows[2])), 1, 1e-5);
  // Each stored row of m is a rotation row times its scale.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(rows[i][j] * parts.mScale[i], m[i * 4 + j], 1e-5) << i << j;
  // A mirror does not reveal which axis was flipped. Positive lengths (2, 1, 1) would leave a
  // mirrored rotation, so all three rows and all three scales change sign, and their products
  // still rebuild the matrix.
  ExpectNear(parts.mScale, {-2, -1, -1}, 1e-5);  // all three flip with the rows
}

TEST_F(MathLibTest, Decompose44OfNullMatrix)
{
  SVec3 scale{5, 5, 5};
  // With no matrix the function returns 0 and leaves the scale untouched. The two functions below
  // have no status to return and answer with neutral values: the identity quaternion and a scale
  // of 1.
  EXPECT_EQ(MathDecompose44(nullptr, nullptr, &scale, nullptr, nullptr), 0);
  EXPECT_EQ(scale, (SVec3{5, 5, 5}));
  float q[4] = {9, 9, 9, 9};
  MathDecomposeQuat44(nullptr, q);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 0);
  EXPECT_EQ(q[2], 0);
  EXPECT_EQ(q[3], 0);
  EXPECT_EQ(MathDecomposeScale44(nullptr), (SVec3{1, 1, 1}));
}

TEST_F(MathLibTest, RotationToAnglesSurvivesASineJustAboveOne)
{
  // Rounding may leave r2 a hair above 1 in magnitude: the cosine is then 0
  // and the locked branch answers, not a NaN.
  const float over = std::nextafter(1.0f, 2.0f);
  for (float r2 : {over, -over})
  {
    const float r[9] = {0, 0, r2, 0, 1, 0, -r2, 0, 0};
    const SVec3 angles = MathRotationToAngles(r);
    EXPECT_EQ(angles.x, 0);
    // The locked branch returns the constant 1.570795, slightly short of half pi, so it can be
    // compared exactly. The sign is opposite to r2.
    EXPECT_EQ(angles.y, r2 > 0 ? -1.570795f : 1.570795f);
    EXPECT_EQ(angles.z, 0);
  }
}
}  // namespace
