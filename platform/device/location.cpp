#include "platform/device/location.h"

#include <mutex>

namespace fm::device {

namespace {
std::mutex locationMutex;
std::optional<Coordinate> fix;
}  // namespace

std::optional<Coordinate> LocationManager::location() const {
  if (!updating_) return std::nullopt;
  return simulation::currentLocation();
}

namespace simulation {
void setLocation(Coordinate c) {
  std::lock_guard lock(locationMutex);
  fix = c;
}
void clearLocation() {
  std::lock_guard lock(locationMutex);
  fix.reset();
}
std::optional<Coordinate> currentLocation() {
  std::lock_guard lock(locationMutex);
  return fix;
}
}  // namespace simulation
}  // namespace fm::device
