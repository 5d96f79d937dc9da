// What every request path shares: the api token, strict bodies, the size limit, JSON errors.

#include "platform/foundation/files.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using ProtocolTest = ServerTest;

Fields commentOn(const std::string& place, const std::string& text) {
  return withToken({{"locationid", place}, {"userid", "1"}, {"comment", text}, {"source", "app"}});
}

void expectJsonRefusal(const HttpResult& r, int status) {
  EXPECT_EQ(r.status, status) << r.body;
  EXPECT_NE(r.contentType.find("application/json"), std::string::npos);
  EXPECT_TRUE(r.json.isDict()) << r.body;
  EXPECT_FALSE(r.json["valid"].boolValue());
  EXPECT_FALSE(r.json["errormessage"].text().empty());
}

TEST_F(ProtocolTest, RequestsWithoutTheRightTokenAreRefusedAndChangeNothing) {
  const Fields comment = {{"locationid", "2"}, {"userid", "1"}, {"comment", "Fără cheie"}, {"source", "app"}};
  const std::vector<Fields> bodies = {
      comment,
      [&] {
        Fields f = comment;
        f.emplace_back("apitoken", "");
        return f;
      }(),
      [&] {
        Fields f = comment;
        f.emplace_back("apitoken", "test!token123abcd");
        return f;
      }(),  // case differs
      [&] {
        Fields f = comment;
        f.emplace_back("apitoken", std::string(kToken) + "x");
        return f;
      }(),
  };
  for (const Fields& body : bodies) {
    expectJsonRefusal(post("/mobileApi/comments/addComment", body), 401);
  }
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
  // Every path checks it, reads included.
  expectJsonRefusal(post("/mobileApi/locations/getAllLocations", {{"date", "19700101"}}), 401);
  expectJsonRefusal(post("/mobileApi/users/getAllUsers", {{"date", "19700101"}, {"apitoken", "nope"}}), 401);
}

TEST_F(ProtocolTest, MalformedBodiesGetAReasonAndChangeNothing) {
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  const std::string token = std::string("&apitoken=") + kToken;
  const Case cases[] = {
      {"empty body", "", 400},
      {"cut escape", "locationid=2&userid=1&comment=%E&source=app" + token, 400},
      {"not utf-8", "locationid=2&userid=1&comment=%FF%FE&source=app" + token, 400},
      {"key twice", "locationid=2&locationid=3&userid=1&comment=x&source=app" + token, 400},
      {"missing field", "locationid=2&userid=1&source=app" + token, 400},
      {"unknown field", "locationid=2&userid=1&comment=x&source=app&admin=1" + token, 400},
      {"id not a number", "locationid=2%3B+DROP&userid=1&comment=x&source=app" + token, 400},
      {"json instead of a form", R"({"locationid":2})", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectJsonRefusal(postRaw("/mobileApi/comments/addComment", c.body), c.status);
  }
  expectJsonRefusal(postRaw("/mobileApi/comments/addComment", "locationid=2" + token, "application/json"),
                    415);
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
}

TEST_F(ProtocolTest, BodiesOverTheLimitGet413AndTheServerCarriesOn) {
  // The limit here is 1 MiB; a body is refused whether it declares its length or comes in
  // chunks without one.
  const std::string huge =
      formEncode(withToken({{"date", "19700101"}, {"pad", std::string(1100 * 1024, 'a')}}));
  expectJsonRefusal(postRaw("/mobileApi/locations/getAllLocations", huge), 413);

  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(10, 0);
  std::size_t offered = 0;
  const auto chunked = client.Post(
      "/mobileApi/comments/addComment",
      [&](std::size_t, httplib::DataSink& sink) {
        if (offered == 0) {
          const std::string start = formEncode(commentOn("2", "x")) + "&pad=";
          sink.write(start.data(), start.size());
          offered += start.size();
          return true;
        }
        if (offered > 1100u * 1024) {
          sink.done();
          return true;
        }
        const std::string pad(64 * 1024, 'a');
        if (!sink.write(pad.data(), pad.size())) return false;
        offered += pad.size();
        return true;
      },
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
  expectJsonRefusal(toResult(chunked), 413);
  EXPECT_EQ(placesSince("19700101").size(), 3u);
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
}

TEST_F(ProtocolTest, UnknownAddressesGetAJson404) {
  expectJsonRefusal(post("/mobileApi/nothing/here", withToken({{"date", "19700101"}})), 404);
  expectJsonRefusal(
      post("/index.php?/mobileApi/users/userLogin", withToken({{"email", "a"}, {"password", "b"}})), 404);
  expectJsonRefusal(get("/mobileApi/locations/getAllLocations"), 404);
  expectJsonRefusal(get("/media/seed/loc99_0.png"), 404);  // not a seeded picture
  expectJsonRefusal(get("/media/photos/p1.png"), 404);     // nothing uploaded yet
  expectJsonRefusal(get("/media/photos/..%2F..%2Ffishmap.sqlite"), 404);
  expectJsonRefusal(get("/media/seed/../../fishmap.sqlite"), 404);
  expectJsonRefusal(get("/mobileApi/users/confirmAccount?token=123"), 404);
}

TEST_F(ProtocolTest, TheTokenNeverReachesTheLog) {
  post("/mobileApi/locations/getAllLocations", withToken({{"date", "19700101"}}));
  post("/mobileApi/users/userLogin",
       withToken({{"email", "ion.popescu@example.com"}, {"password", kSeedPassword}}));
  std::lock_guard lock(logMutex_);
  ASSERT_FALSE(logLines_.empty());
  for (const std::string& line : logLines_) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    EXPECT_EQ(line.find(kSeedPassword), std::string::npos) << line;
  }
}

TEST_F(ProtocolTest, DataSurvivesARestartAndIsNotSeededTwice) {
  const long long id = makeConfirmedAccount("restart@example.com", "parola-lunga");
  ASSERT_GT(id, 0);
  startServer();
  const HttpResult in = post("/mobileApi/users/userLogin",
                             withToken({{"email", "restart@example.com"}, {"password", "parola-lunga"}}));
  EXPECT_TRUE(in.json["valid"].boolValue());
  EXPECT_EQ(placesSince("19700101").size(), 3u);
}

TEST(ServerStart, ADamagedSeedStopsTheStartAndLeavesNothingHalfDone) {
  const std::string seed = freshFolder("seed");
  const std::string data = freshFolder("data");
  writeSmallSeed(seed);
  ASSERT_TRUE(fm::files::writeAtomically(seed + "/places.json", std::string_view("{\"locations\": [")).ok());
  Server::Options options;
  options.dataDir = data;
  options.seedDir = seed;
  options.apiToken = kToken;
  options.passwordIterations = 1000;
  options.log = [](const std::string&) {};
  {
    Server server(options);
    const auto started = server.start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("seed"), std::string::npos);
  }
  // Mended, the same data folder is seeded in full on the next start.
  writeSmallSeed(seed);
  Server server(options);
  ASSERT_TRUE(server.start().ok());
  httplib::Client client("127.0.0.1", server.port());
  const HttpResult r =
      toResult(client.Post("/mobileApi/users/getAllUsers", formEncode(withToken({{"date", "19700101"}})),
                           "application/x-www-form-urlencoded"));
  EXPECT_EQ(r.json["users"].count(), 2u);
}

TEST(ServerStart, RefusesToRunWithoutAToken) {
  Server::Options options;
  options.dataDir = freshFolder("data");
  Server server(options);
  EXPECT_FALSE(server.start().ok());
}

}  // namespace
}  // namespace fishmap::server::testing
