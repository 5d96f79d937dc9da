#include "core/cache/ftw_cache.h"

#include <sys/time.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "tests/foundation/temp_home.h"

namespace {

using tk::FTWCache;

class Cache : public ::testing::Test {
 protected:
  // Ages are counted on the phone's clock, which an earlier test in this process may have left
  // on manual time: age the file from that clock, not from the system's.
  void age(std::string_view key, double seconds) {
    std::string path = FTWCache::pathForKey(key);
    const auto now = static_cast<time_t>(fm::Date::now().seconds);
    timeval times[2] = {{now, 0}, {now - static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }
  std::vector<std::filesystem::path> cacheFiles() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(FTWCache::cacheDirectory()))
      out.push_back(e.path());
    return out;
  }

  fishmap_test::TempHome home_;
  const fm::Bytes photo_{0x89, 'P', 'N', 'G', 0, 1, 2};
};

TEST_F(Cache, LivesInTheCachesFolder) {
  EXPECT_EQ(FTWCache::cacheDirectory(), home_.path() + "/Library/Caches/FTWCaches");
}

TEST_F(Cache, WebAddressesAreKeysThatStayInsideTheFolder) {
  const std::string keys[] = {
      "http://127.0.0.1:8080/uploads/locations/12/photo.jpg",
      "http://127.0.0.1:8080/uploads/locations/12:photo.jpg",
      "http://127.0.0.1:8080/uploads/locations/12_photo.jpg",
      "../../../outside",
      "/etc/passwd",
      ".",
      "",
      std::string(2000, 'k'),  // longer than any file name may be
  };
  for (std::size_t i = 0; i < std::size(keys); ++i)
    FTWCache::setObject(fm::Bytes{static_cast<std::uint8_t>(i)}, keys[i]);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    std::optional<fm::Bytes> back = FTWCache::objectForKey(keys[i]);
    ASSERT_TRUE(back.has_value()) << keys[i];
    EXPECT_EQ(*back, fm::Bytes{static_cast<std::uint8_t>(i)}) << keys[i];
  }
  std::vector<std::filesystem::path> files = cacheFiles();
  EXPECT_EQ(files.size(), std::size(keys));  // one flat file per key
  for (const auto& f : files) EXPECT_EQ(f.parent_path(), FTWCache::cacheDirectory());
  std::vector<std::string> outside;
  for (const auto& e : std::filesystem::recursive_directory_iterator(home_.path()))
    if (e.is_regular_file() && e.path().parent_path() != FTWCache::cacheDirectory())
      outside.push_back(e.path());
  EXPECT_TRUE(outside.empty()) << outside.front();
}

TEST_F(Cache, AnEntryOlderThanSevenDaysIsMissingAndDeleted) {
  const std::string fresh = "http://127.0.0.1:8080/fresh.png";
  const std::string old = "http://127.0.0.1:8080/old.png";
  FTWCache::setObject(photo_, fresh);
  FTWCache::setObject(photo_, old);
  age(fresh, 6 * 86400);
  age(old, 8 * 86400);
  EXPECT_EQ(FTWCache::objectForKey(fresh), photo_);
  EXPECT_FALSE(FTWCache::objectForKey(old).has_value());
  EXPECT_FALSE(fm::files::exists(FTWCache::pathForKey(old)));
  FTWCache::setObject(photo_, old);  // downloaded again
  EXPECT_EQ(FTWCache::objectForKey(old), photo_);
}

TEST_F(Cache, AgesAreCountedOnThePhonesClock) {
  namespace runloop = fm::dispatch::runloop;
  runloop::setClockMode(runloop::ClockMode::Manual);
  const std::string key = "http://127.0.0.1:8080/week.png";
  FTWCache::setObject(photo_, key);
  runloop::setPhoneTime(runloop::kDefaultPhoneTime + 7 * 86400 - 60);
  EXPECT_EQ(FTWCache::objectForKey(key), photo_);
  runloop::setPhoneTime(runloop::kDefaultPhoneTime + 7 * 86400 + 60);
  EXPECT_FALSE(FTWCache::objectForKey(key).has_value());
  runloop::setClockMode(runloop::ClockMode::Real);
}

TEST_F(Cache, AStoreReplacesTheEntryWhole) {
  FTWCache::setObject(fm::Bytes(1000, 1), "k");
  FTWCache::setObject(fm::Bytes{2}, "k");
  EXPECT_EQ(FTWCache::objectForKey("k"), fm::Bytes{2});
  EXPECT_EQ(cacheFiles().size(), 1u);  // no temporary file left
}

TEST_F(Cache, NoBytesStoreNothing) {
  FTWCache::setObject(photo_, "k");
  FTWCache::setObject(fm::Bytes{}, "k");
  EXPECT_EQ(FTWCache::objectForKey("k"), photo_);
  FTWCache::setObject(fm::Bytes{}, "empty");
  EXPECT_FALSE(FTWCache::objectForKey("empty").has_value());
}

TEST_F(Cache, ResetDropsEverythingAndTheNextStoreStartsAgain) {
  FTWCache::resetCache();  // no folder yet: nothing happens
  EXPECT_FALSE(fm::files::exists(FTWCache::cacheDirectory()));
  EXPECT_FALSE(FTWCache::objectForKey("k").has_value());
  FTWCache::setObject(photo_, "k");
  FTWCache::setObject(photo_, "j");
  FTWCache::resetCache();
  EXPECT_FALSE(fm::files::exists(FTWCache::cacheDirectory()));
  EXPECT_FALSE(FTWCache::objectForKey("k").has_value());
  FTWCache::setObject(photo_, "k");
  EXPECT_EQ(FTWCache::objectForKey("k"), photo_);
}

TEST_F(Cache, AFolderThatCannotBeMadeMeansMisses) {
  ASSERT_TRUE(
      fm::files::writeAtomically(FTWCache::cacheDirectory(), std::string_view("a file in the way")).ok());
  FTWCache::setObject(photo_, "k");
  EXPECT_FALSE(FTWCache::objectForKey("k").has_value());
  FTWCache::resetCache();
  FTWCache::setObject(photo_, "k");
  EXPECT_EQ(FTWCache::objectForKey("k"), photo_);
}

}  // namespace
