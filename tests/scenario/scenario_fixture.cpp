#include "tests/scenario/scenario_fixture.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "app/host.h"
#include "core/state/zpt_manager.h"
#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/store_stack.h"
#include "map/markers/tk_map_marker.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/maps/service.h"
#include "platform/net/http_client.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "server/form_body.h"
#include "server/server.h"
#include "tests/support/fresh_phone.h"

namespace tk::testing {

namespace fs = std::filesystem;
namespace runloop = fm::dispatch::runloop;

namespace {

std::string percentEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

void ScenarioTest::SetUp() {
  static std::atomic<int> counter{0};
  root_ = ::testing::TempDir() + "scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  fs::remove_all(root_);
  home = root_ + "/home";
  dataDir_ = root_ + "/server";
  fs::create_directories(home);
  fs::create_directories(dataDir_);
  fm::log::clearCaptured();
  fm::phone::setHome(home);
  fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
  resetPhoneProcess();
  startServer(0);
}

void ScenarioTest::TearDown() {
  if (booted_) endPhoneLaunch();
  // The phone's client lets its kept-alive connections go first; otherwise the server's stop
  // waits for them to time out.
  fm::net::setDefaultClient(nullptr);
  runloop::reset();
  StoreStack::setShared(nullptr);
  if (server_) server_->stop();
  server_.reset();
  fs::remove_all(root_);
}

void ScenarioTest::startServer(int port) {
  const auto& settings = fm::settings();
  fishmap::server::Server::Options options;
  options.port = port;
  options.dataDir = dataDir_;
  options.seedDir = FISHMAP_SEED_DIR;
  options.apiToken = settings.apiToken;
  options.socialPasswordMd5 = fm::crypto::md5Hex(settings.socialAccountPassword);
  options.passwordIterations = 1000;
  options.connections.maxConnections = 4;
  options.log = [this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  };
  options.stub = [this](const std::string& path,
                        const std::string& body) -> std::optional<fishmap::server::StubbedReply> {
    FormFields fields;
    if (auto parsed = fishmap::server::parseFormBody(body); parsed.body) {
      for (const auto& [key, value] : parsed.body->fields)
        if (key != "apitoken") fields.emplace_back(key, value);
    }
    std::lock_guard lock(logMutex_);
    forms_[path].push_back(std::move(fields));
    auto stubbed = stubs_.find(path);
    if (stubbed == stubs_.end()) return std::nullopt;
    return stubbed->second;
  };
  server_ = std::make_unique<fishmap::server::Server>(options);
  auto started = server_->start();
  ASSERT_TRUE(started.ok()) << started.error().description();
  port_ = server_->port();
}

std::string ScenarioTest::serverAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ScenarioTest::stopServer() {
  if (!server_) return;
  server_->stop();
  server_.reset();
}

void ScenarioTest::restartServer() {
  stopServer();
  startServer(port_);
}

void ScenarioTest::boot() {
  options.home = home;
  options.server = serverAddress();
  options.clock = runloop::ClockMode::Manual;
  auto booted = fm::host::boot(options);
  ASSERT_TRUE(booted.ok()) << booted.error().description();
  booted_ = true;
}

void ScenarioTest::relaunch() {
  // The phone's clock runs on while the application is away; a launch on the manual clock would
  // otherwise start it at its default time again, and the phone's time would go back.
  if (booted_) options.now = fm::calendar::format(fm::Date::now(), "yyyy-MM-dd'T'HH:mm:ss");
  endPhoneLaunch();
  resetPhoneProcess();
  boot();
}

void ScenarioTest::launch() {
  if (booted_)
    relaunch();
  else
    boot();
}

void ScenarioTest::launchAtHeight(double height) {
  options.screenHeight = height;
  launch();
}

fm::Result<std::string> ScenarioTest::run(const std::string& line) { return fm::automation::runLine(line); }

std::shared_ptr<fm::ui::TabBarController> ScenarioTest::rootTabs() {
  auto root = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
  return root ? std::dynamic_pointer_cast<fm::ui::TabBarController>(root->centre()) : nullptr;
}

double ScenarioTest::keyboardTop() {
  auto window = fm::ui::Application::shared().keyWindow();
  if (!window) {
    ADD_FAILURE() << "no key window";
    return 0;
  }
  const auto& k = window->keyboard();
  EXPECT_TRUE(k.shown);
  return k.accessoryFrame.isEmpty() ? k.frame.minY() : k.accessoryFrame.minY();
}

fm::Value ScenarioTest::post(const std::string& path, FormFields fields) {
  fields.emplace_back("apitoken", fm::settings().apiToken);
  std::string body;
  for (const auto& [k, v] : fields) {
    if (!body.empty()) body += '&';
    body += percentEncode(k) + "=" + percentEncode(v);
  }
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(2, 0);
  client.set_read_timeout(10, 0);
  auto reply = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
  if (!reply) return {};
  auto parsed = fm::json::parse(reply->body);
  return parsed.ok() ? *parsed : fm::Value();
}

fm::Value ScenarioTest::openLink(const std::string& url) {
  const std::string prefix = serverAddress();
  if (url.rfind(prefix + "/", 0) != 0) return {};
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(2, 0);
  client.set_read_timeout(10, 0);
  auto reply = client.Get(url.substr(prefix.size()).c_str());
  if (!reply) return {};
  auto parsed = fm::json::parse(reply->body);
  return parsed.ok() ? *parsed : fm::Value();
}

void ScenarioTest::presetSignedIn(const std::string& email, const std::string& password) {
  auto reply = post("/mobileApi/users/userLogin", {{"email", email}, {"password", password}});
  ASSERT_TRUE(reply["valid"].boolValue()) << "the server refused " << email;
  auto& state = ZPTManager::sharedManager();
  state.changeIsJustVisitingTo(false);
  state.changeLogedInUserInfoTo(reply["user"]);
  state.changeLoginStatusTo(LoginStatus::SignedIn);
}

std::vector<std::string> ScenarioTest::serverLog() {
  std::lock_guard lock(logMutex_);
  return log_;
}

int ScenarioTest::requestsTo(const std::string& path) {
  std::lock_guard lock(logMutex_);
  int n = 0;
  for (const auto& line : log_)
    if (line.rfind("POST " + path + " ", 0) == 0) ++n;
  return n;
}

void ScenarioTest::stubReply(const std::string& path, int status, std::string body, std::string contentType) {
  std::lock_guard lock(logMutex_);
  stubs_[path] = fishmap::server::StubbedReply{status, std::move(body), std::move(contentType)};
}

void ScenarioTest::clearStub(const std::string& path) {
  std::lock_guard lock(logMutex_);
  stubs_.erase(path);
}

std::vector<FormFields> ScenarioTest::formsSentTo(const std::string& path) {
  std::lock_guard lock(logMutex_);
  auto found = forms_.find(path);
  return found == forms_.end() ? std::vector<FormFields>{} : found->second;
}

}  // namespace tk::testing
