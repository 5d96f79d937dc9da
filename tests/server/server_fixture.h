#pragma once

// A reference server started in process on a free loopback port, over a small seed written for
// each test, with a client that speaks the application's form bodies.

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "server/server.h"

namespace fishmap::server::testing {

constexpr const char* kToken = "test!Token123abcd";
constexpr const char* kSocialPassword = "qwertyui";
constexpr const char* kSeedPassword = "parola-veche";
constexpr int kSeedDay = 20140415;

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
  int status = 0;  // 0 when no answer came
  std::string contentType;
  std::string body;
  fm::Value json;  // absent when the body is not JSON
};

// "application/x-www-form-urlencoded" as the application writes it.
std::string formEncode(const Fields& fields);
// Fields plus the right api token.
Fields withToken(Fields fields);

// Writes the small seed (three places, two members, notifications, districts, one type's
// fields) into `dir`. Its pictures are addressed as "/media/seed/...", after `origin` if given.
void writeSmallSeed(const std::string& dir, const std::string& origin = "");
// A fresh, empty folder under the test temporary folder.
std::string freshFolder(const std::string& name);

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts (or restarts) the server with these options adjusted.
  void startServer(std::size_t maxBodyBytes = 1024 * 1024, ConnectionLimits connections = {});

  HttpResult post(const std::string& path, const Fields& fieldsWithToken);
  HttpResult postRaw(const std::string& path, const std::string& body,
                     const std::string& contentType = "application/x-www-form-urlencoded");
  HttpResult get(const std::string& pathAndQuery);
  // The places reply for `date`, as id -> place.
  std::map<long long, fm::Value> placesSince(const std::string& date);
  // Signs up and confirms an e-mail account, returns its id.
  long long makeConfirmedAccount(const std::string& email, const std::string& password);

  std::string seedDir_;
  std::string dataDir_;
  std::unique_ptr<Server> server_;
  std::vector<std::string> logLines_;
  std::mutex logMutex_;
};

HttpResult toResult(const httplib::Result& r);

}  // namespace fishmap::server::testing
