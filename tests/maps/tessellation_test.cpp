#include "platform/maps/tessellation.h"

#include <unistd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/maps/base_map.h"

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

TEST(BaseMap, TheBundledOutlineFillsToTheLandMinusTheLakes) {
  std::ifstream in(std::string(FISHMAP_TEST_RESOURCES) + "/maps/romania.json");
  std::stringstream text;
  text << in.rdbuf();
  auto map = parseBaseMap(text.str());
  ASSERT_TRUE(map.ok()) << map.error().description();
  EXPECT_GE(map->outline.size(), 100u);
  EXPECT_FALSE(map->sea.empty());
  EXPECT_FALSE(map->delta.empty());
  EXPECT_FALSE(map->rivers.empty());
  double outline = std::abs(ringArea(map->outline));
  double lakes = trianglesArea(map->lakes);
  EXPECT_GT(lakes, 0);
  EXPECT_NEAR(trianglesArea(map->land), outline - lakes, outline * 1e-9);
  // Bucharest lies inside the outline, Budapest and Chișinău outside it.
  Point bucharest = worldPoint({44.43, 26.10});
  EXPECT_GT(outline, 0);
  auto inside = [&](Point p) {
    const auto& t = map->land;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      auto side = [](Point a, Point b, Point c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      };
      double d1 = side(t[i], t[i + 1], p), d2 = side(t[i + 1], t[i + 2], p), d3 = side(t[i + 2], t[i], p);
      bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) return true;
    }
    return false;
  };
  EXPECT_TRUE(inside(bucharest));
  EXPECT_FALSE(inside(worldPoint({47.50, 19.04})));
  EXPECT_FALSE(inside(worldPoint({47.01, 28.86})));
  // A point of Lake Razim is water, not land.
  EXPECT_FALSE(inside(worldPoint({44.90, 28.95})));
}

TEST(BaseMap, MalformedResourcesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    const char* json;
  } cases[] = {
      {"not json", "{outline"},
      {"not an object", "[]"},
      {"no outline", R"({"lakes": []})"},
      {"too few points", R"({"outline": [[45, 25], [46, 26]]})"},
      {"a point of one number", R"({"outline": [[45, 25], [46], [47, 26]]})"},
      {"a text for a number", R"({"outline": [[45, 25], [46, "26"], [47, 26]]})"},
      {"a lake without a ring", R"({"outline": [[45, 25], [46, 26], [47, 26]], "lakes": [{"name": "x"}]})"},
  };
  for (const auto& c : cases) {
    auto map = parseBaseMap(c.json);
    EXPECT_FALSE(map.ok()) << c.name;
    if (!map.ok()) {
      EXPECT_FALSE(map.error().message.empty()) << c.name;
    }
  }
}

TEST(BaseMap, AMissingResourceLeavesAPlainMapAndSaysSo) {
  auto empty = std::filesystem::temp_directory_path() / ("fishmap-maps-empty-bundle-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  phone::setBundle(empty.string());
  resetSharedBaseMapForTesting();
  log::setEcho(false);
  log::clearCaptured();
  auto map = sharedBaseMap();
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->land.empty());
  auto lines = log::captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("maps/romania.json"), std::string::npos);
  // Asked again, it does not try (and complain) again.
  sharedBaseMap();
  EXPECT_EQ(log::captured().size(), 1u);

  phone::setBundle(FISHMAP_TEST_RESOURCES);
  resetSharedBaseMapForTesting();
  EXPECT_FALSE(sharedBaseMap()->land.empty());
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace fm::maps
