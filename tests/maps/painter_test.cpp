#include "platform/maps/painter.h"

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/phone.h"
#include "platform/maps/base_map.h"
#include "platform/maps/map_view.h"
#include "platform/maps/service.h"
#include "platform/render/renderer.h"

namespace fm::maps {
namespace {

namespace runloop = dispatch::runloop;

class MapPainting : public testing::Test {
 protected:
  void SetUp() override {
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    phone::setBundle(FISHMAP_TEST_RESOURCES);
    resetSharedBaseMapForTesting();
    resetServiceForTesting();
    provideServiceKey("k");
  }
  void TearDown() override { runloop::reset(); }

  // The colour of the map's content at a point, at scale 2.
  static Color colorAt(const ui::Image& image, Point p) {
    std::uint32_t v = image.pixelAt(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
    // Packed as 0xRRGGBBAA.
    return Color::rgb((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, (v & 0xFF) / 255.0);
  }
  static bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
  }
};

TEST_F(MapPainting, LandWaterAndNeighboursShowInTheirColours) {
  struct Case {
    const char* where;
    Coordinate at;
    Color expected;
    float zoom = 9;
  } cases[] = {
      {"the plain near Bucharest", {44.6, 26.3}, palette::kLand},
      {"Lake Razim", {44.9, 28.95}, palette::kWater},
      {"the Black Sea", {44.0, 30.5}, palette::kWater},
      {"Hungary", {47.3, 20.5}, palette::kBackground},
      {"the Sulina arm, as wide as it is", {45.17195, 29.32805}, palette::kWater, 12},
      {"the Delta's land beside it", {45.17195 + 0.01, 29.32805}, palette::kLand, 12},
      {"Bulgaria across the Danube", {43.50, 25.50}, palette::kBackground, 10},
  };
  for (const auto& c : cases) {
    auto map = *MapView::create({0, 0, 320, 568}, Camera::at(c.at.latitude, c.at.longitude, c.zoom));
    auto image = paintMapContent(*map, 2);
    ASSERT_TRUE(image) << c.where;
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    // The centre of the view, off the graticule's lines.
    Color seen = colorAt(*image, {163, 287});
    EXPECT_TRUE(near(seen, c.expected)) << c.where << ": " << seen.r << "," << seen.g << "," << seen.b;
  }
}

TEST_F(MapPainting, AMarkerIconIsDrawnWhereTheMarkerStands) {
  auto map = *MapView::create({0, 0, 320, 568}, Camera::at(44.6, 26.3, 9));
  std::vector<std::uint8_t> red(20 * 20 * 4);
  for (std::size_t i = 0; i < red.size(); i += 4) {
    red[i] = 255;
    red[i + 3] = 255;
  }
  auto marker = Marker::create({44.6, 26.3});
  marker->setIcon(std::make_shared<const ui::Image>(20, 20, 1.0, red));
  marker->setMap(map);
  auto image = paintMapContent(*map, 2);
  ASSERT_TRUE(image);
  EXPECT_TRUE(near(colorAt(*image, {160, 275}), Color::rgb(255, 0, 0)));
  EXPECT_TRUE(near(colorAt(*image, {160, 290}), palette::kLand)) << "below the anchor is the map";
}

TEST_F(MapPainting, AnIconTooLargeToPaintIsLeftOutAndTheRestIsDrawn) {
  auto map = *MapView::create({0, 0, 320, 568}, Camera::at(44.6, 26.3, 9));
  // Wider than any surface the painter can make, though small in points.
  auto wide = Marker::create({44.6, 26.3});
  wide->setIcon(
      std::make_shared<const ui::Image>(40000, 1, 1000.0, std::vector<std::uint8_t>(40000 * 4, 255)));
  wide->setMap(map);
  auto image = paintMapContent(*map, 2);
  ASSERT_TRUE(image);
  EXPECT_TRUE(near(colorAt(*image, {160, 290}), palette::kLand));
}

TEST_F(MapPainting, OtherViewsAndEmptyMapsAreNotPainted) {
  ui::View plain(ui::Rect{0, 0, 50, 50});
  EXPECT_EQ(paintMapContent(plain, 2), nullptr);
  auto empty = *MapView::create({0, 0, 0, 0}, Camera::at(45, 25, 5));
  EXPECT_EQ(paintMapContent(*empty, 2), nullptr);
}

TEST_F(MapPainting, TheRendererDrawsMapsOnceOneExists) {
  auto map = *MapView::create({0, 0, 100, 100}, Camera::at(44.6, 26.3, 9));
  render::Bitmap bitmap = render::renderView(*map, 1);
  ASSERT_EQ(bitmap.width, 100);
  const std::uint8_t* p = bitmap.at(53, 53);
  Color seen = Color::rgb(p[0], p[1], p[2]);
  EXPECT_TRUE(near(seen, palette::kLand)) << seen.r << "," << seen.g << "," << seen.b;
}

}  // namespace
}  // namespace fm::maps
