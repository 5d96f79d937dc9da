#include "tools/make_basemap/basemap_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace fm::basemap {
namespace {

Line square(double west, double south, double side) {
  return {{west, south}, {west + side, south}, {west + side, south + side}, {west, south + side}, {west, south}};
}

TEST(BaseMapSource, SegmentsAreReadWithTheirLevels) {
  std::istringstream in(
      "> Shore Bin # 3610, Level 2\n20.5\t46.25\n20.75\t46.5\n>\n> River Bin # 3, Level 4\n21 47\n21.5 47.5\n");
  auto segments = readSegments(in);
  ASSERT_TRUE(segments.ok());
  ASSERT_EQ(segments->size(), 2u);  // the empty one is dropped
  EXPECT_EQ((*segments)[0].level, 2);
  EXPECT_EQ((*segments)[0].points[1], (LonLat{20.75, 46.5}));
  EXPECT_EQ((*segments)[1].level, 4);

  std::istringstream bad("> Shore\n20.5 46.25\n20.5 north\n");
  auto refused = readSegments(bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("row 3"), std::string::npos);
}

TEST(BaseMapSource, PiecesCutAtBinsAreJoinedAgain) {
  struct Case {
    const char* name;
    std::vector<Line> pieces;
    std::size_t lines;
    bool closed;
  } cases[] = {
      {"a lake cut in two", {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}, {0, 0}}}, 1, true},
      {"the second half runs backwards", {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 1}}}, 1, true},
      {"three pieces of a river", {{{2, 2}, {3, 3}}, {{0, 0}, {1, 1}}, {{1, 1}, {2, 2}}}, 1, false},
      {"two rivers that do not meet", {{{0, 0}, {1, 1}}, {{5, 5}, {6, 6}}}, 2, false},
      {"a whole lake stays whole", {square(0, 0, 1)}, 1, true},
  };
  for (const auto& c : cases) {
    auto joined = joinSegments(c.pieces);
    ASSERT_EQ(joined.size(), c.lines) << c.name;
    EXPECT_EQ(isClosed(joined[0]), c.closed) << c.name;
    if (c.lines == 1) {
      std::size_t points = 0;
      for (const auto& p : c.pieces) points += p.size();
      // Each joint keeps one of its two points.
      EXPECT_EQ(joined[0].size(), points - (c.pieces.size() - 1)) << c.name;
    }
  }
}

TEST(BaseMapSource, TheCoastIsClosedAlongTheRegionsEdge) {
  const Region region{0, 10, 0, 10};
  // The coast comes in from the west edge and leaves through the south edge: the ring walks
  // round counter-clockwise from the south edge by the east and north corners home.
  Line coast{{0, 6}, {4, 4}, {6, 0}};
  auto rings = closeAlongEdge({coast}, region);
  ASSERT_TRUE(rings.ok());
  ASSERT_EQ(rings->size(), 1u);
  Line expected{{0, 6}, {4, 4}, {6, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 6}};
  EXPECT_EQ((*rings)[0], expected);
  EXPECT_TRUE(insideRings(*rings, {8, 8}));
  EXPECT_FALSE(insideRings(*rings, {1, 1}));

  // Two coasts across the region bound one band between them.
  auto band = closeAlongEdge({{{0, 2}, {5, 1}, {10, 2}}, {{10, 8}, {5, 9}, {0, 8}}}, region);
  ASSERT_TRUE(band.ok());
  EXPECT_EQ(band->size(), 1u);
  EXPECT_TRUE(insideRings(*band, {5, 5}));
  EXPECT_FALSE(insideRings(*band, {5, 0.5}));
  EXPECT_FALSE(insideRings(*band, {5, 9.5}));

  // Two capes cut off two corners: two rings, each with its own corner.
  auto capes = closeAlongEdge({{{2, 0}, {1, 1}, {0, 2}}, {{10, 2}, {9, 1}, {8, 0}}}, region);
  ASSERT_TRUE(capes.ok());
  ASSERT_EQ(capes->size(), 2u);
  EXPECT_TRUE(insideRings({(*capes)[0]}, {0.5, 0.5}) != insideRings({(*capes)[1]}, {0.5, 0.5}));
  EXPECT_TRUE(insideRings(*capes, {9.5, 0.5}));
  EXPECT_FALSE(insideRings(*capes, {5, 5}));

  auto inland = closeAlongEdge({{{0, 5}, {5, 5}}}, region);
  ASSERT_FALSE(inland.ok());
  EXPECT_NE(inland.error().message.find("inside the region"), std::string::npos);
}

TEST(BaseMapSource, TheSeaIsWaterWhicheverWayTheCoastRuns) {
  const Region region{0, 10, 0, 10};
  // Land in the north, sea in the south, a lake on the land with an island in it.
  Line coast{{0, 5}, {5, 4}, {10, 5}};
  Line backwards(coast.rbegin(), coast.rend());
  for (const Line& c : {coast, backwards}) {
    std::vector<Segment> shore{{1, c}, {2, square(2, 6, 3)}, {3, square(3, 7, 1)}};
    auto water = waterOf(shore, region, {8, 8});
    ASSERT_TRUE(water.ok());
    EXPECT_TRUE(insideRings(water->rings, {5, 1})) << "the sea";
    EXPECT_FALSE(insideRings(water->rings, {8, 8})) << "the land";
    EXPECT_TRUE(insideRings(water->rings, {2.5, 6.5})) << "the lake";
    EXPECT_FALSE(insideRings(water->rings, {3.5, 7.5})) << "the island";
  }
  // A region wholly on land holds only its lakes.
  auto inland = waterOf({{2, square(2, 2, 2)}}, region, {8, 8});
  ASSERT_TRUE(inland.ok());
  EXPECT_FALSE(insideRings(inland->rings, {8, 8}));
  EXPECT_TRUE(insideRings(inland->rings, {3, 3}));
}

TEST(BaseMapSource, SimplifyingKeepsWhatTheZoomCanShow) {
  // A straight coast with a small wiggle and a large cape, in degrees near 45 north.
  Line line{{25, 45}, {25.1, 45.0001}, {25.2, 45}, {25.3, 45.2}, {25.4, 45}, {25.5, 45}};
  struct Case {
    double tolerance;  // world points
    std::size_t kept;
  } cases[] = {{1e-6, 6}, {1e-3, 5}, {1.0, 2}};
  for (const auto& c : cases) {
    Line s = simplify(line, c.tolerance);
    EXPECT_EQ(s.size(), c.kept) << c.tolerance;
    EXPECT_EQ(s.front(), line.front());
    EXPECT_EQ(s.back(), line.back());
  }
  // What goes first is the wiggle, about ten metres off the line.
  Line coarse = simplify(line, 1e-3);
  EXPECT_EQ(std::find(coarse.begin(), coarse.end(), line[1]), coarse.end());
  EXPECT_NE(std::find(coarse.begin(), coarse.end(), line[3]), coarse.end());
  // A ring stays a ring, and a lake too small to see collapses below a triangle.
  Line lake = square(25, 45, 0.2);
  Line kept = simplify(lake, 1e-4);
  EXPECT_TRUE(isClosed(kept));
  EXPECT_EQ(kept.size(), lake.size());
  EXPECT_LT(simplify(square(25, 45, 0.001), 0.01).size(), 4u);
}

TEST(BaseMapSource, TheResourceHoldsEveryLevelRounded) {
  Level level;
  level.minZoom = 7;
  level.water = {square(25, 45, 0.5)};
  level.rivers = {{{25.123456789, 45.000001}, {26, 46}}};
  std::string json = baseMapJson({level}, "n");
  EXPECT_NE(json.find("\"minZoom\": 7"), std::string::npos);
  EXPECT_NE(json.find("[45,25,45,25.5,45.5,25.5,45.5,25,45,25]"), std::string::npos);
  // Latitude first, five decimals, no trailing zeros.
  EXPECT_NE(json.find("[45,25.12346,46,26]"), std::string::npos);
}

}  // namespace
}  // namespace fm::basemap
