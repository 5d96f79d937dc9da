/*
 * Turns accelerometer samples into a single rod-cast report. RodCastFilter filters each sample and
 * returns the cosine between the current and previous filtered vectors. StepCounterKinda feeds it
 * from a motion manager, whose samples arrive on a serial queue and are passed on to the main
 * queue, where evaluate reads the newest sensor data. It calls the delegate when the cosine is
 * zero or below, and once isTriggered is set the next evaluation stops the updates.
 */
#include "submission/rod_cast/step_counter_kinda.h"

#include <cmath>

#include "platform/dispatch/dispatch.h"

namespace tk {

namespace {
// Works out to 0.9·(a − old). A steady a of 1 from old 0 gives 0.9, then 0.09, then 0.819,
// settling near 0.47.
float filtered(double a, float old) { return static_cast<float>(a - (0.1 * a + 0.9 * static_cast<double>(old))); }
float length(float squares) { return static_cast<float>(std::sqrt(static_cast<double>(squares))); }
}  // namespace

float RodCastFilter::step(std::optional<fm::device::Acceleration> sample) {
  fm::device::Acceleration a = sample.value_or(fm::device::Acceleration{});
  accelX = filtered(a.x, accelX);
  accelY = filtered(a.y, accelY);
  accelZ = filtered(a.z, accelZ);
  float dot = accelX * px + accelY * py + accelZ * pz;
  float accelSquares = accelX * accelX + accelY * accelY + accelZ * accelZ;
  float previousSquares = px * px + py * py + pz * pz;
  float lengths = length(previousSquares) * length(accelSquares);
  // The first step always compares against the zero previous vector, so it gives NaN. Every
  // comparison with NaN is false, so cosine <= 0 cannot trigger on it.
  float cosine = lengths == 0.0f ? std::nanf("") : dot / lengths;
  // The previous vector is replaced only after the cosine is taken, so each call compares two
  // successive filtered vectors.
  px = accelX;
  py = accelY;
  pz = accelZ;
  return cosine;
}

StepCounterKinda::~StepCounterKinda() { stop(); }

void StepCounterKinda::listen() {
  // Stops any earlier manager before replacing it, so a second listen does not leave the earlier
  // updates running.
  stop();
  motionManager_ = fm::device::MotionManager::create();
  // The sample handed over is not used: the evaluation reads the newest data when it runs.
  std::weak_ptr<StepCounterKinda> weak = weak_from_this();
  motionManager_->startAccelerometerUpdates(fm::dispatch::serial("com.trelvik.rodCast"),
                                            [weak](std::optional<fm::device::Acceleration>) {
                                              fm::dispatch::async(fm::dispatch::main(), [weak] {
                                                if (auto self = weak.lock()) self->evaluate();
                                              });
                                            });
}

bool StepCounterKinda::isListening() const { return motionManager_ && motionManager_->isAccelerometerActive(); }

void StepCounterKinda::stop() {
  if (motionManager_) motionManager_->stopAccelerometerUpdates();
}

void StepCounterKinda::evaluate() {
  // Blocks queued before stop still reach the main queue; this check drops them.
  if (!isListening()) return;
  evaluate(motionManager_->accelerometerData());
}

void StepCounterKinda::evaluate(std::optional<fm::device::Acceleration> sample) {
  float cosine = filter_.step(sample);
  // The filter has already taken in this sample before the trigger check stops the updates.
  if (isTriggered_) {
    stop();
    return;
  }
  if (cosine <= 0.0f) {
    // The delegate places the pin before the flag is set, so it still sees a clear flag.
    if (auto delegate = fancyMoveDelegate_.lock()) delegate->userTriggeredNewLocationAdd();
    isTriggered_ = true;
  }
}

}  // namespace tk
