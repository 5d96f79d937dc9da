#include <unistd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/device/location.h"
#include "platform/device/motion.h"
#include "platform/device/sound.h"

using namespace fm::device;
namespace runloop = fm::dispatch::runloop;

class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    simulation::clearAcceleration();
    simulation::clearLocation();
    takePlayedSounds();
  }
};

TEST_F(Device, AccelerometerDeliversAtItsRateUntilStopped) {
  auto manager = MotionManager::create();
  int samples = 0;
  std::optional<Acceleration> last;
  simulation::setAcceleration({0.5, -1, 0});
  manager->startAccelerometerUpdates(fm::dispatch::main(), [&](std::optional<Acceleration> a) {
    ++samples;
    last = a;
  });
  runloop::advance(MotionManager::kDefaultUpdateInterval * 10 + 1e-9);
  EXPECT_EQ(samples, 10);
  ASSERT_TRUE(last);
  EXPECT_DOUBLE_EQ(last->x, 0.5);
  manager->stopAccelerometerUpdates();
  runloop::advance(1);
  EXPECT_EQ(samples, 10);
}

TEST_F(Device, NoSampleBeforeTheFirstOne) {
  auto manager = MotionManager::create();
  EXPECT_FALSE(manager->accelerometerData());
}

TEST_F(Device, AManagerThatWentAwayStopsDelivering) {
  int samples = 0;
  {
    auto manager = MotionManager::create();
    manager->startAccelerometerUpdates(fm::dispatch::main(), [&](std::optional<Acceleration>) { ++samples; });
  }
  runloop::advance(1);
  EXPECT_EQ(samples, 0);
}

TEST_F(Device, CastTurnsTheFilteredAccelerationAround) {
  // A high-pass filter as a motion detector would run it: the cast must flip its direction.
  auto manager = MotionManager::create();
  double fx = 0, fy = 0, fz = 0, px = 0, py = 0, pz = 0;
  bool reversed = false;
  manager->startAccelerometerUpdates(fm::dispatch::main(), [&](std::optional<Acceleration>) {
    auto a = manager->accelerometerData().value_or(Acceleration{});
    fx = 0.9 * (a.x - fx), fy = 0.9 * (a.y - fy), fz = 0.9 * (a.z - fz);
    double dot = fx * px + fy * py + fz * pz;
    double n = std::sqrt(fx * fx + fy * fy + fz * fz) * std::sqrt(px * px + py * py + pz * pz);
    if (n > 0 && dot / n <= 0) reversed = true;
    px = fx, py = fy, pz = fz;
  });
  simulation::setAcceleration({0, -1, 0});
  runloop::advance(1);  // settle at rest: no reversal from a steady phone
  EXPECT_FALSE(reversed);
  simulation::cast();
  runloop::advance(1);
  EXPECT_TRUE(reversed);
}

TEST_F(Device, LocationOnlyWhileUpdatingAndAfterAFix) {
  LocationManager manager;
  manager.setDistanceFilter(kDistanceFilterNone);
  manager.setDesiredAccuracy(kLocationAccuracyHundredMeters);
  simulation::setLocation({45.65, 25.6});
  EXPECT_FALSE(manager.location());
  manager.startUpdatingLocation();
  ASSERT_TRUE(manager.location());
  EXPECT_DOUBLE_EQ(manager.location()->latitude, 45.65);
  simulation::clearLocation();
  EXPECT_FALSE(manager.location());
}

TEST_F(Device, SoundsAreRecordedWithTheirTimeAndMayOverlap) {
  auto dir = std::filesystem::temp_directory_path() / ("fishmap-sound-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "addLocationMove.m4a").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("x", f);
  std::fclose(f);
  SoundId id = createSystemSound(path);
  ASSERT_NE(id, 0);
  EXPECT_EQ(createSystemSound((dir / "missing.m4a").string()), 0);
  runloop::advance(1.5);
  playSystemSound(id);
  playSystemSound(id);
  playSystemSound(0);  // an unknown sound plays nothing
  auto played = takePlayedSounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].name, "addLocationMove");
  EXPECT_DOUBLE_EQ(played[1].at, 1.5);
  EXPECT_TRUE(takePlayedSounds().empty());
  std::filesystem::remove_all(dir);
}
