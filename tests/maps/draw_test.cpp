#include "platform/maps/draw.h"

#include <gtest/gtest.h>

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

BaseMap squareBase() {
  BaseMap base;
  Ring outer{worldPoint({46, 24}), worldPoint({46, 26}), worldPoint({44, 26}), worldPoint({44, 24})};
  const Ring& lake = kLake;
  base.outline = outer;
  base.land = *tessellate({outer, lake});
  base.lakes = *tessellate({lake});
  base.rivers = {{worldPoint({46, 25}), worldPoint({44, 25})}};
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
  // Each fill covers, in view points, what its rings enclose (land without the lake).
  EXPECT_NEAR(area(fills[1]->points), viewArea(kLake), 1e-6);
  EXPECT_NEAR(area(fills[0]->points), viewArea(base.outline) - viewArea(kLake), 1e-6);

  // The river runs through the middle of the view, top to bottom.
  auto lines = itemsOf<Polyline>(list);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]->color, palette::kBorder);
  EXPECT_TRUE(lines[0]->closed);
  EXPECT_EQ(lines[1]->color, palette::kRiver);
  EXPECT_NEAR(lines[1]->points.front().x, 160, 1e-6);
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
  runloop::setClockMode(runloop::ClockMode::Manual);
  runloop::reset();
  phone::setBundle(FISHMAP_TEST_RESOURCES);
  resetServiceForTesting();
  provideServiceKey("k");
  auto map = *MapView::create({0, 0, 320, 568}, Camera::at(45, 25, 10));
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

}  // namespace
}  // namespace fm::maps
