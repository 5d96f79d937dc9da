// The rod-cast detector over series of accelerometer samples: what it reports, when it stops.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "submission/rod_cast/step_counter_kinda.h"

namespace tk {
namespace {

using fm::device::Acceleration;

class CountingScreen : public TKAddLocationWithFancyMove {
 public:
  void userTriggeredNewLocationAdd() override {
    ++reports;
    flagAtReport = detector ? detector->isTriggered() : true;
  }
  int reports = 0;
  bool flagAtReport = true;
  std::shared_ptr<StepCounterKinda> detector;
};

// What to do before a sample: nothing, or place a pin as the screen does on a long press.
enum class Before { Nothing, PinPlaced, NoSample };

struct Step {
  Acceleration a;
  Before before = Before::Nothing;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  int reports;
  bool listeningAtEnd;
};

TEST(RodCastDetector, ReportsOnceForATurnOfNinetyDegreesOrMore) {
  const Acceleration still{0, 0, -1};
  // (1,0,0) filters to (0.9f,0,0); then (0.9f,1,0) filters to exactly (0,0.9,0): 90 degrees.
  const double x = static_cast<double>(0.9f);
  const Case cases[] = {
      {"a phone held still never reports", {{still}, {still}, {still}, {still}, {still}, {still}}, 0, true},
      {"exactly ninety degrees reports", {{{1, 0, 0}}, {{x, 1, 0}}}, 1, true},
      {"a report stops the updates at the next sample", {{{1, 0, 0}}, {{x, 1, 0}}, {still}}, 1, false},
      {"a second throw in the same step one reports nothing",
       {{{1, 0, 0}}, {{x, 1, 0}}, {{1, 0, 0}}, {{x, 1, 0}}, {{-3, -3, 0}}},
       1,
       false},
      {"the first sample never reports", {{{-5, 0, 0}}}, 0, true},
      {"a pin placed by long press stops it at the next sample",
       {{still}, {{0, 0, 1}, Before::PinPlaced}, {{1, 0, 0}}, {{x, 1, 0}}},
       0,
       false},
      {"no data yet counts as zero and reports nothing", {{{}, Before::NoSample}, {{}, Before::NoSample}}, 0, true},
      {"a rod-cast series reports once",
       {{{0, -1, 0}}, {{0, -1.2, -0.4}}, {{0.1, -1.6, -1.2}}, {{0.1, -1.9, -1.8}}, {{0, -0.2, 1.6}},
        {{0, 0.8, 2.6}}, {{0, 0.4, 1.2}}, {{0, -1, 0}}},
       1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    auto detector = std::make_shared<StepCounterKinda>();
    auto screen = std::make_shared<CountingScreen>();
    screen->detector = detector;
    detector->setFancyMoveDelegate(screen);
    detector->listen();
    for (const auto& step : c.steps) {
      if (!detector->isListening()) break;
      if (step.before == Before::PinPlaced) detector->setIsTriggered(true);
      if (step.before == Before::NoSample)
        detector->evaluate(std::nullopt);
      else
        detector->evaluate(step.a);
    }
    EXPECT_EQ(screen->reports, c.reports);
    EXPECT_EQ(detector->isListening(), c.listeningAtEnd);
    if (c.reports > 0) {
      EXPECT_FALSE(screen->flagAtReport) << "the screen must see the flag clear while it places the pin";
      EXPECT_TRUE(detector->isTriggered());
    }
    detector->stop();
    fm::dispatch::runloop::reset();
  }
}

TEST(RodCastDetector, FilterSettlesAlongAStillAcceleration) {
  RodCastFilter filter;
  EXPECT_TRUE(std::isnan(filter.step(Acceleration{0, 0, -1})));
  float cosine = 0;
  for (int i = 0; i < 400; ++i) cosine = filter.step(Acceleration{0, 0, -1});
  EXPECT_FLOAT_EQ(cosine, 1.0f);
  EXPECT_NEAR(filter.accelZ, -0.9 / 1.9, 1e-5);
}

TEST(RodCastDetector, SamplesFromTheSensorReachTheDetectorOnTheMainQueue) {
  fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
  auto detector = std::make_shared<StepCounterKinda>();
  auto screen = std::make_shared<CountingScreen>();
  screen->detector = detector;
  detector->setFancyMoveDelegate(screen);
  detector->listen();
  fm::device::simulation::setAcceleration({0, 0, -1});
  fm::dispatch::runloop::advance(1);
  EXPECT_EQ(screen->reports, 0);
  fm::device::simulation::cast();
  fm::dispatch::runloop::advance(1);
  EXPECT_EQ(screen->reports, 1);
  EXPECT_FALSE(detector->isListening());
  fm::device::simulation::cast();
  fm::dispatch::runloop::advance(1);
  EXPECT_EQ(screen->reports, 1);
  fm::device::simulation::clearAcceleration();
  fm::dispatch::runloop::reset();
}

}  // namespace
}  // namespace tk
