#pragma once

// Location services. The position comes from the host (`location`) or from tests.

#include <optional>

namespace fm::device {

struct Coordinate {
  double latitude = 0, longitude = 0;
};

constexpr double kDistanceFilterNone = -1;
constexpr double kLocationAccuracyBest = -1;
constexpr double kLocationAccuracyHundredMeters = 100;

class LocationManager {
 public:
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double meters) { distanceFilter_ = meters; }
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double meters) { desiredAccuracy_ = meters; }
  void startUpdatingLocation() { updating_ = true; }
  void stopUpdatingLocation() { updating_ = false; }
  bool isUpdating() const { return updating_; }
  // The last known position while updating; nothing before a fix or when not updating.
  std::optional<Coordinate> location() const;

 private:
  double distanceFilter_ = kDistanceFilterNone;
  double desiredAccuracy_ = kLocationAccuracyBest;
  bool updating_ = false;
};

namespace simulation {
void setLocation(Coordinate c);
void clearLocation();
std::optional<Coordinate> currentLocation();
}  // namespace simulation

}  // namespace fm::device
