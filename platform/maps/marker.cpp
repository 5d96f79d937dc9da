#include "platform/maps/marker.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/dispatch.h"
#include "platform/maps/map_view.h"

namespace fm::maps {

MarkerRef Marker::create(Coordinate position) { return std::make_shared<Marker>(Key{}, position); }

Marker::~Marker() = default;

void Marker::setPosition(Coordinate position) {
  position_ = position;
  if (auto m = map()) m->markerMoved(*this);
}

Size Marker::iconSize() const { return icon_ ? icon_->size() : kDefaultPinSize; }

void Marker::setMap(const MapViewRef& map) {
  auto current = map_.lock();
  if (current == map) return;
  // Keep this marker alive while it changes hands: the old map may hold the last reference.
  MarkerRef self;
  if (current) self = current->removeMarker(*this);
  map_.reset();
  if (map) {
    map_ = map;
    shownAt_ = dispatch::runloop::now();
    map->addMarker(self ? std::move(self) : shared_from_this());
  }
}

double Marker::appearScale(double now) const {
  if (appear_ != MarkerAnimation::Pop) return 1;
  double t = (now - shownAt_) / kPopDuration;
  if (t >= 1) return 1;
  if (t <= 0) return 0;
  // An ease-out with overshoot: past full size a little, then back.
  constexpr double c1 = 1.70158, c3 = c1 + 1;
  double u = t - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

}  // namespace fm::maps
