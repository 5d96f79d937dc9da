#pragma once

// The accelerometer. Samples come from the host (`accel`, `cast`) or from tests through
// simulation; while updates run, the manager delivers the latest sample to its queue at its
// update interval on the run loop's clock.

#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/dispatch.h"

namespace fm::device {

struct Acceleration {
  double x = 0, y = 0, z = 0;  // in g
};

class MotionManager : public std::enable_shared_from_this<MotionManager> {
 public:
  using Handler = std::function<void(std::optional<Acceleration> data)>;
  static constexpr double kDefaultUpdateInterval = 0.02;

  static std::shared_ptr<MotionManager> create();
  ~MotionManager();

  bool isAccelerometerAvailable() const { return true; }
  bool isAccelerometerActive() const { return active_; }
  double accelerometerUpdateInterval() const { return interval_; }
  void setAccelerometerUpdateInterval(double seconds) {
    interval_ = seconds > 0 ? seconds : kDefaultUpdateInterval;
  }
  // The latest sample, nothing before the first.
  std::optional<Acceleration> accelerometerData() const;

  void startAccelerometerUpdates(dispatch::QueueRef queue, Handler handler);
  void stopAccelerometerUpdates();

 private:
  MotionManager() = default;
  void tick(unsigned generation);
  bool active_ = false;
  unsigned generation_ = 0;
  double interval_ = kDefaultUpdateInterval;
  dispatch::QueueRef queue_;
  Handler handler_;
};

namespace simulation {
// The acceleration the device feels from now on (held until the next sample).
void setAcceleration(Acceleration a);
// Clears the sample (no data).
void clearAcceleration();
// A rod-cast: the phone drawn back, then thrown forward, as a short series of samples spaced by
// `step` seconds on the run loop's clock, ending at rest.
void cast(double step = 0.05);
}  // namespace simulation

}  // namespace fm::device
