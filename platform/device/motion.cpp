#include "platform/device/motion.h"

#include <mutex>
#include <vector>

namespace fm::device {

namespace {
std::mutex sampleMutex;
std::optional<Acceleration> currentSample;
}  // namespace

std::shared_ptr<MotionManager> MotionManager::create() {
  return std::shared_ptr<MotionManager>(new MotionManager);
}

MotionManager::~MotionManager() = default;

std::optional<Acceleration> MotionManager::accelerometerData() const {
  std::lock_guard lock(sampleMutex);
  return currentSample;
}

void MotionManager::startAccelerometerUpdates(dispatch::QueueRef queue, Handler handler) {
  queue_ = queue ? std::move(queue) : dispatch::main();
  handler_ = std::move(handler);
  active_ = true;
  unsigned generation = ++generation_;
  std::weak_ptr<MotionManager> weak = weak_from_this();
  dispatch::after(interval_, [weak, generation] {
    if (auto self = weak.lock()) self->tick(generation);
  });
}

void MotionManager::stopAccelerometerUpdates() {
  active_ = false;
  ++generation_;
}

void MotionManager::tick(unsigned generation) {
  if (!active_ || generation != generation_) return;
  auto data = accelerometerData();
  if (handler_) {
    Handler handler = handler_;
    queue_->async([handler, data] { handler(data); });
  }
  std::weak_ptr<MotionManager> weak = weak_from_this();
  dispatch::after(interval_, [weak, generation] {
    if (auto self = weak.lock()) self->tick(generation);
  });
}

namespace simulation {

void setAcceleration(Acceleration a) {
  std::lock_guard lock(sampleMutex);
  currentSample = a;
}

void clearAcceleration() {
  std::lock_guard lock(sampleMutex);
  currentSample.reset();
}

void cast(double step) {
  // Held upright at rest, drawn back over the shoulder, then whipped forward and stopped.
  static const std::vector<Acceleration> motion = {
      {0, -1, 0},     {0, -1.2, -0.4}, {0.1, -1.6, -1.2}, {0.1, -1.9, -1.8},
      {0, -0.2, 1.6}, {0, 0.8, 2.6},   {0, 0.4, 1.2},     {0, -1, 0},
  };
  for (std::size_t i = 0; i < motion.size(); ++i) {
    Acceleration a = motion[i];
    dispatch::after(step * static_cast<double>(i), [a] { setAcceleration(a); });
  }
}

}  // namespace simulation
}  // namespace fm::device
