#include "platform/maps/tessellation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fm::maps {
namespace {

Ring square(double x, double y, double side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

TEST(Tessellation, AHoleIsCutOutOfTheArea) {
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    double area;
  } cases[] = {
      {"square", {square(0, 0, 10)}, 100},
      {"square with a hole", {square(0, 0, 10), square(2, 2, 3)}, 100 - 9},
      {"hole wound the same way", {square(0, 0, 10), square(5, 5, 4)}, 100 - 16},
      {"two holes", {square(0, 0, 10), square(1, 1, 2), square(6, 6, 3)}, 100 - 4 - 9},
      {"island in a lake in the land", {square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}, 100 - 36 + 4},
      {"concave outline", {Ring{{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}}, 100 - 35},
      {"a ring of two points is ignored", {square(0, 0, 10), Ring{{1, 1}, {2, 2}}}, 100},
  };
  for (const auto& c : cases) {
    auto triangles = tessellate(c.rings);
    ASSERT_TRUE(triangles.ok()) << c.name;
    EXPECT_EQ(triangles->size() % 3, 0u) << c.name;
    EXPECT_NEAR(trianglesArea(*triangles), c.area, 1e-9) << c.name;
  }
}

TEST(Tessellation, NothingToFillGivesNoTriangles) {
  auto triangles = tessellate({});
  ASSERT_TRUE(triangles.ok());
  EXPECT_TRUE(triangles->empty());
}

TEST(Tessellation, APointThatIsNotANumberIsAnError) {
  auto triangles = tessellate({Ring{{0, 0}, {NAN, 1}, {1, 1}}});
  EXPECT_FALSE(triangles.ok());
}

}  // namespace
}  // namespace fm::maps
