#include "platform/maps/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/maps/map_view.h"

namespace fm::maps {

namespace {

// Triangles whose corners all lie beyond one edge of the view are left out.
void addTriangles(DrawList& list, const std::vector<Point>& world, Color color, const Projection& p) {
  if (world.empty()) return;
  Size s = p.viewSize();
  FillTriangles fill{color, {}};
  for (std::size_t i = 0; i + 2 < world.size(); i += 3) {
    std::array<Point, 3> v{p.viewPointForWorld(world[i]), p.viewPointForWorld(world[i + 1]),
                           p.viewPointForWorld(world[i + 2])};
    auto all = [&](auto test) { return test(v[0]) && test(v[1]) && test(v[2]); };
    if (all([](Point q) { return q.x < 0; }) || all([&](Point q) { return q.x > s.width; }) ||
        all([](Point q) { return q.y < 0; }) || all([&](Point q) { return q.y > s.height; })) {
      continue;
    }
    fill.points.insert(fill.points.end(), v.begin(), v.end());
  }
  if (!fill.points.empty()) list.items.emplace_back(std::move(fill));
}

void addLine(DrawList& list, const std::vector<Point>& world, Color color, double width, bool closed,
             const Projection& p) {
  if (world.size() < 2) return;
  Polyline line{color, width, {}, closed};
  line.points.reserve(world.size());
  for (const auto& w : world) line.points.push_back(p.viewPointForWorld(w));
  list.items.emplace_back(std::move(line));
}

// The base map's rivers and borders: a line wholly beyond one edge of the view is left out
// (the closest level holds thousands of them, most far away).
void addLines(DrawList& list, const std::vector<Ring>& lines, Color color, double width, const Projection& p) {
  Size s = p.viewSize();
  double margin = width;
  for (const auto& world : lines) {
    if (world.size() < 2) continue;
    Polyline line{color, width, {}, false};
    line.points.reserve(world.size());
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& w : world) {
      Point v = p.viewPointForWorld(w);
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
      line.points.push_back(v);
    }
    if (maxX < -margin || minX > s.width + margin || maxY < -margin || minY > s.height + margin) continue;
    list.items.emplace_back(std::move(line));
  }
}

void addGraticule(DrawList& list, const Projection& p) {
  VisibleRegion r = p.visibleRegion();
  std::array<Coordinate, 4> corners{r.farLeft, r.farRight, r.nearLeft, r.nearRight};
  double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
  for (const auto& c : corners) {
    minLat = std::min(minLat, c.latitude);
    maxLat = std::max(maxLat, c.latitude);
    minLon = std::min(minLon, c.longitude);
    maxLon = std::max(maxLon, c.longitude);
  }
  double step = graticuleSpacing(p.camera().zoom);
  // A view that spans the antimeridian shows the lines of the whole world.
  if (maxLon - minLon > 180) {
    minLon = -180;
    maxLon = 180;
  }
  double width = 0.5;
  for (double lon = std::ceil(minLon / step) * step; lon <= maxLon; lon += step) {
    addLine(list, {worldPoint({maxLat, lon}), worldPoint({minLat, lon})}, palette::kGraticule, width, false,
            p);
  }
  for (double lat = std::ceil(minLat / step) * step; lat <= maxLat; lat += step) {
    addLine(list, {worldPoint({lat, minLon}), worldPoint({lat, maxLon})}, palette::kGraticule, width, false,
            p);
  }
}

// The default pin: a round head over a point that touches the position.
void addDefaultPin(DrawList& list, Rect r) {
  double radius = r.width() / 2;
  Point head{r.midX(), r.minY() + radius};
  Point tip{r.midX(), r.maxY()};
  list.items.emplace_back(FillTriangles{
      palette::kPin,
      {{head.x - radius * 0.8, head.y + radius * 0.5}, {head.x + radius * 0.8, head.y + radius * 0.5}, tip}});
  list.items.emplace_back(Disc{head, radius, palette::kPin, Color::rgb(0x8A, 0x1C, 0x12), 1});
  list.items.emplace_back(Disc{head, radius * 0.35, Color::white(), Color::white(), 0});
}

// The pointer from the bottom of the info window down to its marker, in the window's colours,
// so that a member sees which pin the window tells of. It follows the window as drawn (while
// the camera moves, the window rides to where it will rest); its base stays under the window.
void addInfoWindowPointer(DrawList& list, const MapView& map, const Projection& p) {
  const auto& window = map.infoWindow();
  const auto& marker = map.selectedMarker();
  if (!window || !marker || window->isHidden()) return;
  Rect frame = window->presentationFrame();
  Rect icon = iconFrameIn(p, *marker);
  Point tip{icon.midX(), icon.minY() - kInfoWindowGap};
  double half = kInfoWindowPointerWidth / 2;
  if (frame.width() < kInfoWindowPointerWidth || tip.y <= frame.maxY()) return;
  double baseX = std::clamp(tip.x, frame.minX() + half, frame.maxX() - half);
  // The base reaches a point into the window, which is drawn over it: no seam shows.
  double baseY = frame.maxY() - 1;
  Color fill = window->backgroundColor().a > 0 ? window->backgroundColor() : Color::white();
  list.items.emplace_back(FillTriangles{fill, {{baseX - half, baseY}, {baseX + half, baseY}, tip}});
  const auto& layer = window->layer();
  if (layer.borderWidth > 0) {
    list.items.emplace_back(
        Polyline{layer.borderColor, layer.borderWidth, {{baseX - half, baseY}, tip, {baseX + half, baseY}}, false});
  }
}

}  // namespace

double graticuleSpacing(float zoom) {
  static constexpr double kSteps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30};
  double pointsPerDegree = kWorldSize * std::exp2(static_cast<double>(clampZoom(zoom))) / 360.0;
  for (double step : kSteps) {
    if (step * pointsPerDegree >= 80) return step;
  }
  return 30;
}

double wideRiverWidth(const Camera& camera) {
  constexpr double kEquator = 40075016.686;  // metres
  double lat = std::clamp(camera.target.latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
  double metresPerPoint = kEquator * std::cos(lat) / (kWorldSize * std::exp2(static_cast<double>(clampZoom(camera.zoom))));
  return kWideRiverMetres / metresPerPoint;
}

DrawList drawPrimitives(const BaseMap& base, const Camera& camera, Size viewSize) {
  DrawList list{palette::kBackground, {}};
  Projection p(camera, viewSize);
  if (const BaseMapLevel* level = base.levelFor(p.camera().zoom)) {
    const BaseMapFill& fill = level->fill();
    addTriangles(list, fill.land, palette::kLand, p);
    addTriangles(list, fill.water, palette::kWater, p);
    double zoom = p.camera().zoom;
    addLines(list, level->streams, palette::kRiver, std::clamp(0.5 + 0.25 * (zoom - 7.0), 0.5, 2.5), p);
    // The borders before the rivers: the Danube runs along much of the border and shows above it.
    addLines(list, level->borders, palette::kBorder, zoom < 7 ? 1.0 : 1.5, p);
    double riverWidth = std::clamp(0.8 + 0.35 * (zoom - 5.0), 0.8, 4.0);
    addLines(list, level->rivers, palette::kRiver, riverWidth, p);
    // Thin, a wide river is drawn as a river; once it has its true width, as the water it is.
    double wide = wideRiverWidth(p.camera());
    addLines(list, level->wideRivers, wide > riverWidth ? palette::kWater : palette::kRiver,
             std::max(riverWidth, wide), p);
  }
  addGraticule(list, p);
  return list;
}

DrawList drawPrimitives(const MapView& map, double now) {
  auto base = sharedBaseMap();
  Projection p = map.projection();
  DrawList list = drawPrimitives(*base, p.camera(), p.viewSize());
  Size s = p.viewSize();
  for (const auto& marker : map.markers()) {
    Rect r = iconFrameIn(p, *marker);
    if (r.maxX() < 0 || r.minX() > s.width || r.maxY() < 0 || r.minY() > s.height) continue;
    double k = marker->appearScale(now);
    if (k <= 0) continue;
    if (k != 1) {
      // Grows out of its anchor point.
      Point anchor{r.minX() + r.width() * marker->groundAnchor().x,
                   r.minY() + r.height() * marker->groundAnchor().y};
      r = Rect{anchor.x - (anchor.x - r.minX()) * k, anchor.y - (anchor.y - r.minY()) * k, r.width() * k,
               r.height() * k};
    }
    if (marker->icon()) {
      list.items.emplace_back(ImageAt{marker->icon(), r});
    } else {
      addDefaultPin(list, r);
    }
  }
  if (map.isMyLocationEnabled() && map.myLocation()) {
    Point at = p.pointForCoordinate(*map.myLocation());
    list.items.emplace_back(Disc{at, 7, palette::kLocation, Color::white(), 2});
  }
  addInfoWindowPointer(list, map, p);
  return list;
}

}  // namespace fm::maps
