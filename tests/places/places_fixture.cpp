/*
 * Gives each places test its own home directory and a freshly reset phone process, then drains the
 * run loop, resets again and removes that home afterwards. SetUp points the phone at the new home
 * and the build's bundle before the reset, so the reset works against them. place builds a place
 * dictionary whose image links are archived into one value.
 */
#include "tests/places/places_fixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "tests/support/fresh_phone.h"

namespace tk::testing {

namespace runloop = fm::dispatch::runloop;

void PlacesTest::SetUp() {
  static std::atomic<int> counter{0};
  fm::log::clearCaptured();
  // The process id and a per-process counter keep homes apart across parallel test processes and
  // across tests in one process; for example pid 412's third test gets places-home-412-2.
  home = ::testing::TempDir() + "places-home-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  fm::phone::setHome(home);
  fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
  resetPhoneProcess();
  fm::render::installTextMeasurer();
}

void PlacesTest::TearDown() {
  runloop::drain();
  runloop::runUntilIdle();
  resetPhoneProcess();
  std::filesystem::remove_all(home);
}

fm::Value PlacesTest::place(long long id, const std::string& name, const std::string& locality,
                            const std::vector<std::string>& images, long long views) {
  fm::Value links = fm::Value::newList();
  for (const std::string& link : images) links.append(link);
  fm::Value record = fm::Value::dict({{"id", id},
                                      {"name", name},
                                      {"views", views},
                                      {"pin", "pin_1"},
                                      {"informatii_generale", "Apă adâncă, " + name},
                                      {"images", fm::Value(fm::archive::archiveList(links))}});
  if (!locality.empty()) record.set("localitate", locality);
  return record;
}

}  // namespace tk::testing
