/*
 * Checks the Mercator projection helpers against known numbers: how wide the world is at each
 * zoom, the four corners a 320 by 568 view shows from several cameras, point-to-coordinate round
 * trips, bearing, and clamping of zoom and coordinates. Each test builds a Projection from a
 * Camera and a view size, then compares its answers with values worked out by hand. The
 * comparisons allow small tolerances because the math is done in floating point.
 */
#include "platform/maps/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace fm::maps {
namespace {

// Allowed error, in degrees, for each corner. At zoom 12 a degree of longitude spans 256 × 4096 /
// 360 ≈ 2913 points, so this is well under a thousandth of a point.
constexpr double kDegreeTolerance = 1e-7;

TEST(Projection, WorldIs256PointsWideAtZoomZeroAndDoublesPerLevel) {
  Point west = worldPoint({0, -180});
  Point east = worldPoint({0, 180});
  // At zoom zero the full longitude range, -180 to 180, maps onto 256 points.
  EXPECT_DOUBLE_EQ(east.x - west.x, 256);
  // The equator maps to half of that height.
  EXPECT_DOUBLE_EQ(worldPoint({0, 0}).y, 128);
  // One degree of longitude at zoom 3 is 8 times what it is at zoom 0.
  Projection z0(Camera::at(0, 0, 2), {320, 568});
  // Zoom 2 and zoom 5 are three levels apart, so distances grow by 2^3 = 8.
  Projection z3(Camera::at(0, 0, 5), {320, 568});
  double d0 = z0.pointForCoordinate({0, 1}).x - z0.pointForCoordinate({0, 0}).x;
  double d3 = z3.pointForCoordinate({0, 1}).x - z3.pointForCoordinate({0, 0}).x;
  EXPECT_NEAR(d3 / d0, 8, 1e-9);
  // At zoom 2 the world is 256 × 4 = 1024 points wide, so one degree is 1024 / 360 ≈ 2.844 points.
  EXPECT_NEAR(d0, 256.0 * 4 / 360, 1e-9);
}

// One parameter row: the camera's target and zoom, then the corners a 320 by 568 view is expected
// to show from that camera.
struct CornerCase {
  double lat, lon;
  float zoom;
  Coordinate farLeft, farRight, nearLeft, nearRight;
};

// What test listings (and CTest's names) show for a case, instead of its bytes.
void PrintTo(const CornerCase& c, std::ostream* os) {
  *os << "camera at " << c.lat << ", " << c.lon << ", zoom " << c.zoom;
}

class VisibleCorners : public testing::TestWithParam<CornerCase> {};

TEST_P(VisibleCorners, OfAPhoneSizedViewAtAKnownCamera) {
  const auto& c = GetParam();
  // Every row uses the same view size, so its corners depend only on the camera. In the third row,
  // zoom 2 makes the world 1024 points wide, so 320 points span 320 / 1024 × 360 = 112.5 degrees,
  // which is ±56.25 about longitude 0.
  VisibleRegion r = Projection(Camera::at(c.lat, c.lon, c.zoom), {320, 568}).visibleRegion();
  // Latitude and longitude are checked separately, and each failure is tagged with the corner's
  // name.
  auto expectNear = [](Coordinate actual, Coordinate expected, const char* which) {
    EXPECT_NEAR(actual.latitude, expected.latitude, kDegreeTolerance) << which;
    EXPECT_NEAR(actual.longitude, expected.longitude, kDegreeTolerance) << which;
  };
  expectNear(r.farLeft, c.farLeft, "far left");
  expectNear(r.farRight, c.farRight, "far right");
  expectNear(r.nearLeft, c.nearLeft, "near left");
  expectNear(r.nearRight, c.nearRight, "near right");
}

// Expected corners worked out separately from the Mercator formulas.
INSTANTIATE_TEST_SUITE_P(Cameras, VisibleCorners,
                         testing::Values(CornerCase{45.70042,
                                                    25.74646,
                                                    5,
                                                    {53.743834008, 18.71521},
                                                    {53.743834008, 32.77771},
                                                    {36.3084799, 18.71521},
                                                    {36.3084799, 32.77771}},
                                         CornerCase{45.4233,
                                                    28.0425,
                                                    12,
                                                    {45.491692779, 27.987568359},
                                                    {45.491692779, 28.097431641},
                                                    {45.354824266, 27.987568359},
                                                    {45.354824266, 28.097431641}},
                                         CornerCase{0,
                                                    0,
                                                    2,
                                                    {70.140364272, -56.25},
                                                    {70.140364272, 56.25},
                                                    {-70.140364272, -56.25},
                                                    {-70.140364272, 56.25}},
                                         CornerCase{44.4268,
                                                    26.1025,
                                                    10,
                                                    {44.704663526, 25.882773437},
                                                    {44.704663526, 26.322226562},
                                                    {44.147609328, 25.882773437},
                                                    {44.147609328, 26.322226562}}),
                         [](const testing::TestParamInfo<CornerCase>& info) {
                           // Builds run names such as camera2_zoom2 from the row index and the
                           // zoom cut to an integer. The index keeps the names unique when zooms
                           // repeat.
                           return "camera" + std::to_string(info.index) + "_zoom" +
                                  std::to_string(static_cast<int>(info.param.zoom));
                         });

TEST(Projection, PointToCoordinateRoundTrip) {
  // The cameras have whole and fractional zooms and targets in both hemispheres.
  const Camera cameras[] = {Camera::at(45.70042, 25.74646, 5),
                            Camera::at(45.4233, 28.0425, 12.5f),
                            {{44.2, 28.6}, 15.25f, 37},
                            Camera::at(-33.9, 151.2, 3)};
  // The points include both view corners and one outside the view, so the round trip must also
  // hold beyond the view's edges.
  const Point points[] = {{0, 0}, {160, 284}, {320, 568}, {17.5, 401.25}, {-40, 600}};
  for (const auto& camera : cameras) {
    Projection p(camera, {320, 568});
    for (const auto& point : points) {
      Point back = p.pointForCoordinate(p.coordinateForPoint(point));
      EXPECT_NEAR(back.x, point.x, 1e-6) << camera.zoom << " " << point.x << "," << point.y;
      EXPECT_NEAR(back.y, point.y, 1e-6) << camera.zoom << " " << point.x << "," << point.y;
    }
    // The camera's target sits at the centre of the view.
    Point centre = p.pointForCoordinate(camera.target);
    // {160, 284} is the middle of the 320 by 568 view.
    EXPECT_NEAR(centre.x, 160, 1e-6);
    EXPECT_NEAR(centre.y, 284, 1e-6);
  }
}

TEST(Projection, BearingTurnsTheMapAboutTheCentre) {
  // Facing east, a place east of the centre shows straight above it.
  Projection p({{45, 25}, 8, 90}, {320, 568});
  // With the camera turned to 90, a place due east of the target lands on the vertical centre line
  // (x = 160) and above the centre (y < 284).
  Point east = p.pointForCoordinate({45, 25.5});
  EXPECT_NEAR(east.x, 160, 1e-6);
  EXPECT_LT(east.y, 284);
}

TEST(Projection, ZoomAndCoordinatesAreKeptInRange) {
  struct Case {
    float zoom;
    float expected;
  } cases[] = {{-3, kMinZoom}, {0, kMinZoom}, {7.5f, 7.5f}, {40, kMaxZoom}, {NAN, kMinZoom}};
  // Zooms out of range clamp to the nearest bound, and NaN falls to kMinZoom. Because 0 also maps
  // to kMinZoom, zoom zero lies at or below the lower bound.
  for (const auto& c : cases) EXPECT_EQ(clampZoom(c.zoom), c.expected) << c.zoom;

  // Latitude 95 clamps to kMaxLatitude, while longitude 190 wraps by 360 to -170.
  EXPECT_EQ(normalized({95, 190}), (Coordinate{kMaxLatitude, -170}));
  // -540 wraps to -180, so at the seam the wrap keeps -180 rather than 180.
  EXPECT_EQ(normalized({-95, -540}), (Coordinate{-kMaxLatitude, -180}));
  // Non-finite input falls back to 0 on each axis.
  EXPECT_EQ(normalized({NAN, INFINITY}), (Coordinate{0, 0}));
}

}  // namespace
}  // namespace fm::maps
