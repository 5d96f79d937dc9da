#include "platform/maps/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fm::maps {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
}  // namespace

float clampZoom(float zoom) {
  if (std::isnan(zoom)) return kMinZoom;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

Coordinate normalized(Coordinate c) {
  double lat = std::isfinite(c.latitude) ? std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude) : 0.0;
  double lon = std::isfinite(c.longitude) ? c.longitude : 0.0;
  if (lon < -180.0 || lon >= 180.0) {
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    lon -= 180.0;
  }
  return {lat, lon};
}

Point worldPoint(Coordinate c) {
  double lat = std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude) / kDegrees;
  double x = (c.longitude + 180.0) / 360.0 * kWorldSize;
  double y = (1.0 - std::log(std::tan(kPi / 4 + lat / 2)) / kPi) / 2.0 * kWorldSize;
  return {x, y};
}

Coordinate coordinateForWorldPoint(Point p) {
  double lon = p.x / kWorldSize * 360.0 - 180.0;
  double n = kPi * (1.0 - 2.0 * p.y / kWorldSize);
  double lat = std::atan(std::sinh(n)) * kDegrees;
  return normalized({lat, lon});
}

Projection::Projection(const Camera& camera, Size viewSize) : camera_(camera), size_(viewSize) {
  camera_.zoom = clampZoom(camera.zoom);
  camera_.target = normalized(camera.target);
  centerWorld_ = worldPoint(camera_.target);
  scale_ = std::exp2(static_cast<double>(camera_.zoom));
  double b = camera_.bearing / kDegrees;
  cos_ = std::cos(b);
  sin_ = std::sin(b);
}

Point Projection::viewPointForWorld(Point world) const {
  double dx = (world.x - centerWorld_.x) * scale_;
  double dy = (world.y - centerWorld_.y) * scale_;
  return {dx * cos_ + dy * sin_ + size_.width / 2, -dx * sin_ + dy * cos_ + size_.height / 2};
}

Point Projection::worldForViewPoint(Point view) const {
  double sx = view.x - size_.width / 2;
  double sy = view.y - size_.height / 2;
  double dx = sx * cos_ - sy * sin_;
  double dy = sx * sin_ + sy * cos_;
  return {centerWorld_.x + dx / scale_, centerWorld_.y + dy / scale_};
}

Point Projection::pointForCoordinate(Coordinate c) const {
  Point w = worldPoint(c);
  // The point east or west of the camera by less than half a world, so a marker near the
  // antimeridian appears beside the camera and not a world away.
  double half = kWorldSize / 2;
  if (w.x - centerWorld_.x > half) w.x -= kWorldSize;
  if (centerWorld_.x - w.x > half) w.x += kWorldSize;
  return viewPointForWorld(w);
}

Coordinate Projection::coordinateForPoint(Point p) const {
  return coordinateForWorldPoint(worldForViewPoint(p));
}

VisibleRegion Projection::visibleRegion() const {
  double w = size_.width, h = size_.height;
  return {coordinateForPoint({0, 0}), coordinateForPoint({w, 0}), coordinateForPoint({0, h}),
          coordinateForPoint({w, h})};
}

}  // namespace fm::maps
