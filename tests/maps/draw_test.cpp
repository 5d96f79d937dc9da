#include "platform/maps/draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/phone.h"
#include "platform/maps/map_view.h"
#include "platform/maps/service.h"

namespace fm::maps {
namespace {

namespace runloop = dispatch::runloop;

// A land square from 44 to 46 north and 24 to 26 east, with a lake in it.
const Ring kLake{worldPoint({45.2, 24.8}), worldPoint({45.2, 25.2}), worldPoint({44.8, 25.2}),
                 worldPoint({44.8, 24.8})};

const Ring kOuter{worldPoint({46, 24}), worldPoint({46, 26}), worldPoint({44, 26}), worldPoint({44, 24})};

BaseMap squareBase() {
  BaseMapLevel level;
  level.country = {kOuter};
  level.water = {kLake};
  level.borders = {{worldPoint({46, 24}), worldPoint({44, 24})}};
  level.rivers = {{worldPoint({46, 25}), worldPoint({44, 25})}};
  BaseMap base;
  base.levels.push_back(std::move(level));
  return base;
}

template <class T>
std::vector<const T*> itemsOf(const DrawList& list) {
  std::vector<const T*> out;
  for (const auto& item : list.items) {
    if (auto* p = std::get_if<T>(&item)) out.push_back(p);
  }
  return out;
}

double area(const std::vector<Point>& t) { return trianglesArea(t); }

// A map of a phone's screen on the manual clock, the service key given.
std::shared_ptr<MapView> phoneMapAt(const Camera& camera) {
  runloop::setClockMode(runloop::ClockMode::Manual);
  runloop::reset();
  phone::setBundle(FISHMAP_TEST_RESOURCES);
  resetServiceForTesting();
  provideServiceKey("k");
  return *MapView::create({0, 0, 320, 568}, camera);
}

TEST(DrawPrimitives, TheBaseMapIsProjectedForTheCamera) {
  BaseMap base = squareBase();
  Camera camera = Camera::at(45, 25, 7);
  Size view{320, 568};
  DrawList list = drawPrimitives(base, camera, view);
  auto fills = itemsOf<FillTriangles>(list);
  ASSERT_EQ(fills.size(), 2u);  // land, then the lake above it
  EXPECT_EQ(fills[0]->color, palette::kLand);
  EXPECT_EQ(fills[1]->color, palette::kWater);

  Projection p(camera, view);
  auto viewArea = [&](const std::vector<Point>& ring) {
    Ring projected;
    for (const auto& w : ring) projected.push_back(p.viewPointForWorld(w));
    return std::abs(ringArea(projected));
  };
  // Each fill covers, in view points, what its rings enclose: the land whole (the water is
  // drawn over it), the lake.
  EXPECT_NEAR(area(fills[1]->points), viewArea(kLake), 1e-6);
  EXPECT_NEAR(area(fills[0]->points), viewArea(kOuter), 1e-6);

  // The border, then the river through the middle of the view, top to bottom.
  auto lines = itemsOf<Polyline>(list);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]->color, palette::kBorder);
  EXPECT_EQ(lines[1]->color, palette::kRiver);
  EXPECT_NEAR(lines[1]->points.front().x, 160, 1e-6);
}

TEST(DrawPrimitives, EachZoomDrawsItsOwnLevel) {
  BaseMap base;
  for (float minZoom : {0.0f, 7.0f, 10.0f}) {
    BaseMapLevel level;
    level.minZoom = minZoom;
    // A river whose length tells the levels apart.
    level.rivers = {{worldPoint({45, 25}), worldPoint({45 + minZoom / 1000, 25})}};
    base.levels.push_back(std::move(level));
  }
  struct Case {
    float zoom;
    float level;
  } cases[] = {{2, 0}, {5, 0}, {6.99f, 0}, {7, 7}, {9.5f, 7}, {10, 10}, {21, 10}};
  for (const auto& c : cases) {
    const BaseMapLevel* level = base.levelFor(c.zoom);
    ASSERT_NE(level, nullptr) << c.zoom;
    EXPECT_EQ(level->minZoom, c.level) << c.zoom;
  }
  EXPECT_EQ(BaseMap{}.levelFor(5), nullptr);
}

TEST(DrawPrimitives, RiversAndBordersFarFromTheViewAreLeftOut) {
  BaseMap base = squareBase();
  // The view sits west of the square: its river and its border lie beyond the right edge.
  Camera camera = Camera::at(45, 20, 9);
  DrawList far = drawPrimitives(base, camera, {320, 568});
  auto lines = itemsOf<Polyline>(far);
  for (const auto* line : lines) {
    EXPECT_NE(line->color, palette::kRiver);
    EXPECT_NE(line->color, palette::kBorder);
  }
  // Seen from over the river, both are drawn.
  DrawList near = drawPrimitives(base, Camera::at(45, 24.5, 7), {320, 568});
  lines = itemsOf<Polyline>(near);
  int drawn = 0;
  for (const auto* line : lines) drawn += line->color == palette::kRiver || line->color == palette::kBorder;
  EXPECT_EQ(drawn, 2);
}

TEST(DrawPrimitives, AWideRiverIsAsWideAsItIsOnceCloseEnough) {
  BaseMap base;
  BaseMapLevel level;
  level.wideRivers = {{worldPoint({45.5, 27}), worldPoint({44.5, 27})}};
  base.levels.push_back(std::move(level));
  struct Case {
    float zoom;
    Color color;
  } cases[] = {{5, palette::kRiver}, {10, palette::kWater}, {13, palette::kWater}};
  for (const auto& c : cases) {
    Camera camera = Camera::at(45, 27, c.zoom);
    DrawList list = drawPrimitives(base, camera, {320, 568});
    auto lines = itemsOf<Polyline>(list);
    ASSERT_FALSE(lines.empty()) << c.zoom;
    EXPECT_EQ(lines[0]->color, c.color) << c.zoom;
    if (c.color == palette::kWater) {
      // Its width in points is its width in metres over the metres a point covers there.
      double metresPerPoint = 40075016.686 * std::cos(45 * M_PI / 180) / (256 * std::exp2(c.zoom));
      EXPECT_NEAR(lines[0]->width, kWideRiverMetres / metresPerPoint, 1e-6) << c.zoom;
    }
  }
}

TEST(DrawPrimitives, WhatLiesOutsideTheViewIsLeftOut) {
  BaseMap base = squareBase();
  DrawList list = drawPrimitives(base, Camera::at(10, -60, 9), {320, 568});
  EXPECT_TRUE(itemsOf<FillTriangles>(list).empty());
}

TEST(DrawPrimitives, GraticuleLinesStandApartAtEveryZoom) {
  struct Case {
    float zoom;
    double spacing;
  } cases[] = {{2, 30}, {5, 5}, {7, 1}, {10, 0.2}, {13, 0.02}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(graticuleSpacing(c.zoom), c.spacing) << c.zoom;
  // At a phone's width there are a few lines each way, never hundreds.
  DrawList list = drawPrimitives(BaseMap{}, Camera::at(45.7, 25.7, 8), {320, 568});
  auto lines = itemsOf<Polyline>(list);
  EXPECT_GE(lines.size(), 3u);
  EXPECT_LE(lines.size(), 20u);
}

TEST(DrawPrimitives, MarkersDrawAboveTheMapInOrderAndPopIn) {
  auto map = phoneMapAt(Camera::at(45, 25, 10));
  auto icon = std::make_shared<const ui::Image>(40, 60, 2.0, std::vector<std::uint8_t>(40 * 60 * 4, 255));
  auto first = Marker::create({45, 25});
  first->setIcon(icon);
  first->setMap(map);
  auto second = Marker::create({45.01, 25.01});
  second->setAppearAnimation(MarkerAnimation::Pop);
  second->setMap(map);
  auto offView = Marker::create({40, 20});
  offView->setMap(map);

  double now = runloop::now();
  DrawList list = drawPrimitives(*map, now);
  auto images = itemsOf<ImageAt>(list);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->rect, (Rect{160 - 10, 284 - 30, 20, 30}));
  // Just shown, the popping marker has no size yet; a moment later it draws as the default pin.
  EXPECT_TRUE(itemsOf<Disc>(list).empty());
  DrawList later = drawPrimitives(*map, now + kPopDuration);
  auto discs = itemsOf<Disc>(later);
  ASSERT_EQ(discs.size(), 2u);  // the pin's head and its dot
  Point at = map->pointForCoordinate(second->position());
  EXPECT_NEAR(discs[0]->center.x, at.x, 1e-9);
  EXPECT_NEAR(discs[0]->center.y, at.y - kDefaultPinSize.height + kDefaultPinSize.width / 2, 1e-9);

  map->setMyLocationEnabled(true);
  map->setMyLocation(Coordinate{45, 25});
  DrawList located = drawPrimitives(*map, now + 1);
  auto withLocation = itemsOf<Disc>(located);
  ASSERT_EQ(withLocation.size(), 3u);
  EXPECT_EQ(withLocation.back()->fill, palette::kLocation);
  runloop::reset();
}

struct CardDelegate : MapViewDelegate {
  ui::ViewRef card;
  ui::ViewRef markerInfoWindow(MapView&, const MarkerRef&) override { return card; }
};

// The selected marker's info window has a pointer under it down to the marker, in the window's
// own colours; no window, no pointer.
TEST(DrawPrimitives, TheInfoWindowPointsAtItsMarker) {
  auto map = phoneMapAt(Camera::at(45, 25, 10));
  auto delegate = std::make_shared<CardDelegate>();
  delegate->card = std::make_shared<ui::View>(ui::Rect{0, 0, 228, 154});
  delegate->card->setBackgroundColor(Color::rgb(0x04, 0x2E, 0x37));
  delegate->card->layer().borderWidth = 1;
  delegate->card->layer().borderColor = Color::rgb(0x38, 0xB7, 0xAE);
  map->setDelegate(delegate);
  struct Case {
    const char* name;
    Coordinate at;
  } cases[] = {{"in the middle", {45, 25}}, {"left of the middle", {45.02, 24.97}}};
  for (const auto& c : cases) {
    auto marker = Marker::create(c.at);
    marker->setMap(map);
    auto pointers = [&] {
      DrawList list = drawPrimitives(*map, runloop::now() + 1);
      std::vector<FillTriangles> found;
      for (const auto& item : list.items) {
        if (auto* t = std::get_if<FillTriangles>(&item); t && t->color == delegate->card->backgroundColor()) {
          found.push_back(*t);
        }
      }
      return found;
    };
    EXPECT_TRUE(pointers().empty()) << c.name;
    map->setSelectedMarker(marker);
    runloop::advance(1);
    runloop::runUntilIdle();
    auto found = pointers();
    ASSERT_EQ(found.size(), 1u) << c.name;
    ASSERT_EQ(found[0].points.size(), 3u);
    Rect icon = map->iconFrame(*marker);
    Rect card = delegate->card->presentationFrame();
    // The tip just above the pin, the base a point into the bottom of the window, under it.
    EXPECT_NEAR(found[0].points[2].x, icon.midX(), 1e-9) << c.name;
    EXPECT_NEAR(found[0].points[2].y, icon.minY() - kInfoWindowGap, 1e-9) << c.name;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(found[0].points[i].y, card.maxY() - 1, 1e-9) << c.name;
      EXPECT_GE(found[0].points[i].x, card.minX()) << c.name;
      EXPECT_LE(found[0].points[i].x, card.maxX()) << c.name;
    }
    EXPECT_NEAR(found[0].points[1].x - found[0].points[0].x, kInfoWindowPointerWidth, 1e-9);
    map->setSelectedMarker(nullptr);
    EXPECT_TRUE(pointers().empty()) << c.name;
    marker->setMap(nullptr);
  }
  runloop::reset();
}

}  // namespace
}  // namespace fm::maps
