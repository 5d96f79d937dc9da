#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/files.h"
#include "tests/foundation/temp_home.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = home_.file("bundle");
    ASSERT_TRUE(fm::files::makeDirectories(bundle_).ok());
    fm::phone::setBundle(bundle_);
    fm::reloadSettings();
  }
  void TearDown() override {
    fm::phone::setBundle("");
    fm::reloadSettings();
  }
  void writeSettings(std::string_view json) {
    ASSERT_TRUE(fm::files::writeAtomically(bundle_ + "/settings.json", json).ok());
    fm::reloadSettings();
  }
  // No console line may carry any of the secrets.
  void expectNoSecretLogged(std::initializer_list<std::string> secrets) {
    for (const std::string& line : fm::log::captured())
      for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  fishmap_test::TempHome home_;
  std::string bundle_;
};

TEST_F(Settings, ReadsEveryValueFromTheBundle) {
  writeSettings(R"({"serverHost": "127.0.0.1:9000", "apiToken": "Tok3n!abcdefghijk",
                    "mapServiceKey": "map-key-1", "socialAccountPassword": "qwertyui",
                    "webDomain": "www.trelvik.ro", "videoServiceAddress": "http://127.0.0.1:9000/",
                    "videoImageHost": "http://img.127.0.0.1.nip.test"})");
  EXPECT_EQ(fm::settings().serverHost, "127.0.0.1:9000");
  EXPECT_EQ(fm::settings().webDomain, "www.trelvik.ro");
  EXPECT_EQ(fm::settings().videoServiceAddress, "http://127.0.0.1:9000");  // no trailing slash
  EXPECT_EQ(fm::videoLinkPrefix(), "http://127.0.0.1:9000/v/");
  EXPECT_EQ(fm::videoPlayerInterfaceAddress(), "http://127.0.0.1:9000/player_api");
  EXPECT_EQ(fm::videoThumbnailAddress("abcDEF_12-x"), "http://img.127.0.0.1.nip.test/vi/abcDEF_12-x/1.jpg");
  EXPECT_EQ(fm::settings().apiToken, "Tok3n!abcdefghijk");
  EXPECT_EQ(fm::settings().mapServiceKey, "map-key-1");
  EXPECT_EQ(fm::settings().socialAccountPassword, "qwertyui");
  EXPECT_TRUE(fm::log::captured().empty());
}

TEST_F(Settings, BadFilesGiveEmptyValuesAndAConsoleLineWithoutSecrets) {
  struct Case {
    const char* what;
    const char* json;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"not JSON", "apiToken=Tok3n!abcdefghijk"},
      {"cut short", R"({"apiToken": "Tok3n!abcdefghijk", "socialAccountPassword": "qwertyui")"},
      {"a list", R"(["Tok3n!abcdefghijk", "qwertyui"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fm::log::clearCaptured();
    if (c.json) {
      writeSettings(c.json);
    } else {
      std::filesystem::remove(bundle_ + "/settings.json");
      fm::reloadSettings();
    }
    const fm::Settings& s = fm::settings();
    EXPECT_EQ(s.serverHost, "");
    EXPECT_EQ(s.apiToken, "");
    EXPECT_EQ(s.socialAccountPassword, "");
    EXPECT_EQ(fm::log::captured().size(), 1u);
    expectNoSecretLogged({"Tok3n!abcdefghijk", "qwertyui"});
  }
}

TEST_F(Settings, AValueOfTheWrongKindIsLeftEmptyAndNamed) {
  writeSettings(R"({"serverHost": "127.0.0.1:9000", "apiToken": 12345678901234567,
                    "mapServiceKey": "map-key-1", "socialAccountPassword": "qwertyui",
                    "webDomain": "w", "videoServiceAddress": "v", "videoImageHost": "i"})");
  EXPECT_EQ(fm::settings().apiToken, "");
  EXPECT_EQ(fm::settings().serverHost, "127.0.0.1:9000");
  std::vector<std::string> lines = fm::log::captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("apiToken"), std::string::npos);
  expectNoSecretLogged({"12345678901234567", "qwertyui", "map-key-1"});
}

TEST_F(Settings, TheHostMayPointAtAnotherServer) {
  writeSettings(R"({"serverHost": "127.0.0.1:9000", "apiToken": "t", "mapServiceKey": "k",
                    "socialAccountPassword": "p"})");
  fm::overrideServerHost("127.0.0.1:4321");
  EXPECT_EQ(fm::settings().serverHost, "127.0.0.1:4321");
  EXPECT_EQ(fm::settings().apiToken, "t");
  fm::reloadSettings();
  EXPECT_EQ(fm::settings().serverHost, "127.0.0.1:9000");
}

TEST_F(Settings, VideoAddressesOnTheBundlesServerFollowTheHostsServer) {
  const char* json = R"({"serverHost": "127.0.0.1:8080", "apiToken": "t", "mapServiceKey": "k",
                    "socialAccountPassword": "p", "webDomain": "www.trelvik.ro",
                    "videoServiceAddress": "http://127.0.0.1:8080", "videoImageHost": "http://127.0.0.1:80801"})";
  // Pointed elsewhere before and after the settings were first read.
  for (bool readFirst : {false, true}) {
    writeSettings(json);
    if (readFirst) {
      EXPECT_EQ(fm::settings().videoServiceAddress, "http://127.0.0.1:8080");
    }
    fm::overrideServerHost("127.0.0.1:4321");
    EXPECT_EQ(fm::settings().videoServiceAddress, "http://127.0.0.1:4321") << readFirst;
    EXPECT_EQ(fm::videoThumbnailAddress("x"), "http://127.0.0.1:80801/vi/x/1.jpg")
        << readFirst;  // another port
    EXPECT_EQ(fm::settings().webDomain, "www.trelvik.ro");
  }
}

TEST_F(Settings, TheShippedResourceHoldsValuesOfTheAgreedShape) {
  fm::phone::setBundle(FISHMAP_SOURCE_DIR "/resources");
  fm::reloadSettings();
  const fm::Settings& s = fm::settings();
  EXPECT_EQ(s.serverHost, "127.0.0.1:8080");
  EXPECT_EQ(s.apiToken.size(), 17u);
  EXPECT_EQ(std::count(s.apiToken.begin(), s.apiToken.end(), '!'), 1);
  EXPECT_TRUE(std::all_of(s.apiToken.begin(), s.apiToken.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '!'; }));
  EXPECT_EQ(s.socialAccountPassword.size(), 8u);
  EXPECT_TRUE(std::all_of(s.socialAccountPassword.begin(), s.socialAccountPassword.end(),
                          [](char c) { return c >= 'a' && c <= 'z'; }));
  EXPECT_FALSE(s.mapServiceKey.empty());
  EXPECT_EQ(s.webDomain, "www.trelvik.ro");
  // The outside services stand on the reference server, so nothing leaves the machine.
  EXPECT_EQ(s.videoServiceAddress, "http://" + s.serverHost);
  EXPECT_EQ(s.videoImageHost, "http://" + s.serverHost);
  EXPECT_TRUE(fm::log::captured().empty());
}

}  // namespace
