#pragma once

// The rod-cast detector: watches the accelerometer while step one of adding a place is shown and
// reports, once, a sharp turn of the phone's filtered acceleration (90 degrees or more between
// two successive samples), which is what casting a fishing rod does to the phone.
//
// Life: made (clear) -> listen -> armed -> a report or a pin sets isTriggered -> the next sample
// stops the updates. A stopped detector is not started again; each step one makes a new one.

#include <memory>
#include <optional>

#include "platform/device/motion.h"
#include "platform/ui/object.h"

namespace tk {

// What the detector tells the add-place screen.
class TKAddLocationWithFancyMove {
 public:
  virtual ~TKAddLocationWithFancyMove() = default;
  virtual void userTriggeredNewLocationAdd() = 0;
};

// The filtered acceleration and the turn test, apart from the sensor, so they can be checked
// over series of samples.
struct RodCastFilter {
  float accelX = 0, accelY = 0, accelZ = 0;
  float px = 0, py = 0, pz = 0;

  // Folds one sample (in g; nothing counts as 0, 0, 0) into the filtered vector and answers the
  // cosine between it and the previous one: NaN when either is zero. The previous vector becomes
  // the current one.
  float step(std::optional<fm::device::Acceleration> sample);
};

class StepCounterKinda : public fm::ui::InterfaceObject,
                         public std::enable_shared_from_this<StepCounterKinda> {
 public:
  StepCounterKinda() = default;
  ~StepCounterKinda() override;

  // Starts a new motion manager at the platform's default rate; every sample is evaluated on
  // the main queue.
  void listen();
  // One evaluation, on the main queue, of the motion manager's latest data.
  void evaluate();
  // The same with a given sample (what evaluate reads from the sensor).
  void evaluate(std::optional<fm::device::Acceleration> sample);

  bool isTriggered() const { return isTriggered_; }
  void setIsTriggered(bool triggered) { isTriggered_ = triggered; }
  // Whether samples are still being evaluated.
  bool isListening() const;
  // Stops the updates for good (a screen that drops this detector).
  void stop();

  std::weak_ptr<TKAddLocationWithFancyMove> fancyMoveDelegate() const { return fancyMoveDelegate_; }
  void setFancyMoveDelegate(std::weak_ptr<TKAddLocationWithFancyMove> d) { fancyMoveDelegate_ = std::move(d); }

  const RodCastFilter& filter() const { return filter_; }

 private:
  std::shared_ptr<fm::device::MotionManager> motionManager_;
  std::weak_ptr<TKAddLocationWithFancyMove> fancyMoveDelegate_;
  bool isTriggered_ = false;
  RodCastFilter filter_;
};

}  // namespace tk
