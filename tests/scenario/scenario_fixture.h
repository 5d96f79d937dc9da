#pragma once

// A member's phone against the real reference server, in one process: the server runs on a free
// loopback port over a fresh copy of the repository's seed, the application boots on the
// simulated phone the way `fishmap` boots it (fresh home, the build's bundle, the manual clock,
// every host command registered), and the test drives it with the host's own commands:
//
//   TEST_F(ScenarioTest, SignedInMemberSeesTheMap) {
//     presetSignedIn(kSeedEmail, kSeedPassword);
//     boot();
//     RUN("tab 0");
//     RUN("expect-state loginStatus 201");
//   }
//
// Nothing moves the clock but `wait`. Each test starts with an empty home and a fresh server
// database; both folders are removed afterwards.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/ui/tab_bar_controller.h"
#include "server/server.h"
#include "app/host.h"

namespace tk::testing {

// A seeded e-mail member and the demo password every seeded e-mail member signs in with.
inline constexpr const char* kSeedEmail = "ion.popescu@example.com";
inline constexpr const char* kSeedPassword = "undita2014";

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The value of a form field ("" when the form has none).
inline std::string formField(const FormFields& form, const std::string& key) {
  for (const auto& [name, value] : form)
    if (name == key) return value;
  return "";
}

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Launches the application as `fishmap --clock manual` does, pointed at the test's server,
  // with `options` (screen size, system version, time zone...; home, server and clock are set
  // here).
  void boot();
  fm::host::Options options;
  // Ends the running application and launches it again over the same home (what a member does
  // when the phone kills the application and they open it again).
  void relaunch();
  // Boots the first time, relaunches over the same home after, with the `options` in force (for
  // a test that walks one screen through several phones).
  void launch();
  // launch() on a phone whose screen is `height` points high.
  void launchAtHeight(double height);

  // Runs one line of the host's language; the answer is what the command printed.
  fm::Result<std::string> run(const std::string& line);

  // The tab bar at the root of the booted application (under its drawers).
  static std::shared_ptr<fm::ui::TabBarController> rootTabs();
  // Where the keyboard's top (its toolbar's, when it has one) stands in the key window; fails the
  // test when no keyboard is up.
  static double keyboardTop();

  // Writes the state a previous run leaves after a valid e-mail sign-in (the server's own
  // "user" record, signed-in status) into the phone's defaults. Call before boot().
  void presetSignedIn(const std::string& email = kSeedEmail, const std::string& password = kSeedPassword);

  // The reference server (null while stopped).
  fishmap::server::Server* server() { return server_.get(); }
  std::string serverAddress() const;  // "http://127.0.0.1:PORT"
  // The server's data folder (its database and pictures).
  const std::string& serverDataDir() const { return dataDir_; }
  void stopServer();
  // Starts it again on the same port over the same data.
  void restartServer();
  // A form POST with the api token added; the parsed JSON reply (absent when none or not JSON).
  fm::Value post(const std::string& path, FormFields fields);
  // A GET of an address on this server (a link from its log, "http://127.0.0.1:PORT/..."), as a
  // browser opens it; the parsed JSON reply (absent when none, not JSON, or another host).
  fm::Value openLink(const std::string& url);
  // The server's log lines so far (request lines, confirmation links).
  std::vector<std::string> serverLog();
  // Request lines ("POST /path ...") logged for `path` so far.
  int requestsTo(const std::string& path);

  // From now on (a restart included) form requests to `path` that carry the api token get this
  // answer instead of the server's own: a refusal, a reply of the wrong shape, a body that is no
  // JSON. Nothing reaches the route, so nothing is stored.
  void stubReply(const std::string& path, int status, std::string body,
                 std::string contentType = "application/json; charset=utf-8");
  void clearStub(const std::string& path);
  // The decoded form fields of every request to `path` that carried the api token (stubbed or
  // not), oldest first; the token itself is left out.
  std::vector<FormFields> formsSentTo(const std::string& path);

  std::string home;

 private:
  void startServer(int port);

  std::string root_;
  std::string dataDir_;
  int port_ = 0;
  std::unique_ptr<fishmap::server::Server> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
  std::map<std::string, fishmap::server::StubbedReply> stubs_;  // under logMutex_
  std::map<std::string, std::vector<FormFields>> forms_;         // under logMutex_
  bool booted_ = false;
};

}  // namespace tk::testing

// Runs a line of the host's language and fails the test (with the command's reason) unless it
// passed.
#define RUN(line)                                                   \
  do {                                                              \
    auto run_result_ = run(line);                                   \
    ASSERT_TRUE(run_result_.ok()) << (line) << ": "                 \
                                  << run_result_.error().description(); \
  } while (0)
