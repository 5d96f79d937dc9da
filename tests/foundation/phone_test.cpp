#include "platform/foundation/phone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/files.h"
#include "tests/foundation/temp_home.h"

namespace {

class Phone : public ::testing::Test {
 protected:
  fishmap_test::TempHome home_;
};

TEST_F(Phone, FoldersLiveUnderTheHomeAndAreMadeOnDemand) {
  EXPECT_EQ(fm::phone::documentsDir(), home_.path() + "/Documents");
  EXPECT_EQ(fm::phone::cachesDir(), home_.path() + "/Library/Caches");
  EXPECT_EQ(fm::phone::preferencesDir(), home_.path() + "/Library/Preferences");
  for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences"})
    EXPECT_TRUE(std::filesystem::is_directory(home_.file(folder))) << folder;
}

TEST_F(Phone, RegionalSettingsDefaultToBucharest) {
  EXPECT_EQ(fm::phone::timeZone(), "Europe/Bucharest");
  EXPECT_EQ(fm::phone::locale(), "ro_RO");
  EXPECT_DOUBLE_EQ(fm::phone::systemVersion(), 7.0);
}

TEST_F(Phone, AResourceIsFoundOnlyInsideTheBundle) {
  std::string bundle = home_.file("bundle");
  ASSERT_TRUE(fm::files::makeDirectories(bundle + "/images").ok());
  ASSERT_TRUE(fm::files::writeAtomically(bundle + "/pin_3.png", std::string_view("png")).ok());
  ASSERT_TRUE(fm::files::writeAtomically(bundle + "/images/tab.png", std::string_view("png")).ok());
  ASSERT_TRUE(fm::files::writeAtomically(home_.file("secret.png"), std::string_view("outside")).ok());
  fm::phone::setBundle(bundle);

  EXPECT_EQ(fm::phone::pathForResource("pin_3", "png"), bundle + "/pin_3.png");
  EXPECT_EQ(fm::phone::pathForResource("pin_3.png", ""), bundle + "/pin_3.png");
  EXPECT_EQ(fm::phone::pathForResource("images/tab", "png"), bundle + "/images/tab.png");
  // Names can come from server replies: none may reach outside the bundle.
  for (const char* name : {"pin_4", "", "../secret", "images/../../secret", "/etc/passwd", "images"}) {
    EXPECT_EQ(fm::phone::pathForResource(name, "png"), "") << name;
  }
  EXPECT_EQ(fm::phone::pathForResource("images", ""), "");  // a folder is no resource
  fm::phone::setBundle("");
  EXPECT_EQ(fm::phone::pathForResource("pin_3", "png"), "");
}

// Cache writes and date formatting run on worker threads that are never joined, so the phone's
// settings must still answer while the process exits. A handler registered before they were first
// used runs after everything they registered for their own end.
void askThePhoneAtExit() {
  bool same = fm::phone::home() == "/tmp/fishmap-phone-at-exit" &&
              fm::phone::timeZone() == "Europe/Bucharest" && fm::phone::locale() == "ro_RO";
  std::_Exit(same ? 0 : 1);
}

TEST(PhoneLifetime, TheSettingsOutliveTheEndOfTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose settings are not made yet
  EXPECT_EXIT(
      {
        std::atexit(askThePhoneAtExit);
        fm::phone::setHome("/tmp/fishmap-phone-at-exit");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
