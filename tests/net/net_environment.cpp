#include "tests/net/net_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"

namespace fm::testing {

namespace {

std::string& bundleDirSlot() {
  static std::string dir;
  return dir;
}

class NetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/fishmap-net-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::string home = root_ + "/home";
    bundleDirSlot() = root_ + "/bundle";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(bundleDirSlot());
    std::string settings =
        std::string(R"({"serverHost": "127.0.0.1:9", "apiToken": ")") + kTestApiToken +
        R"(", "mapServiceKey": "k", "socialAccountPassword": "p", "webDomain": "www.trelvik.ro",)"
        R"( "videoServiceAddress": "http://127.0.0.1:9", "videoImageHost": "http://127.0.0.1:9"})";
    ASSERT_TRUE(
        fm::files::writeAtomically(bundleDirSlot() + "/settings.json", std::string_view(settings)).ok());

    fm::log::setEcho(false);
    fm::phone::setHome(home);
    fm::phone::setBundle(bundleDirSlot());
    fm::reloadSettings();
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    tk::ZPTManager::resetForTests();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new NetEnvironment);

}  // namespace

const std::string& testBundleDir() { return bundleDirSlot(); }

}  // namespace fm::testing
