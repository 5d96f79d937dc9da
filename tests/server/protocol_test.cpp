// What every request path shares: the api token, strict bodies, the size limit, JSON errors.

#include <sys/socket.h>
#include <sys/stat.h>

#include <thread>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using ProtocolTest = ServerTest;

// Posts `start` and then chunks of padding, up to 8 MiB or until the server stops taking them,
// on a raw connection, and reads the one answer meanwhile.
HttpResult postChunkedWithoutEnd(int port, const std::string& path, const std::string& start) {
  // A raw connection lets the body go out chunked and without its end marker. If it cannot
  // connect, a default-constructed HttpResult is returned.
  RawConnection connection(port);
  if (!connection.connected()) return {};
  const int fd = connection.fd();
  // Ten-second timeouts bound both sides: a silent server makes recv fail and ends the read loop,
  // and a blocked send in the writer fails instead of hanging the test.
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // The writer holds the connection by reference, so it must be joined before this function
  // returns. Any failed send ends it early, which is expected once the server has answered and
  // stopped reading.
  std::thread writer([&connection, path, start] {
    if (!connection.send("POST " + path +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n" +
                         chunk(start)))
      return;
    // 128 chunks of 64 KiB make 8 MiB of padding, far beyond the 1 MiB limit, so the limit is
    // crossed long before the writer runs out.
    const std::string pad = chunk(std::string(64 * 1024, 'a'));
    for (int i = 0; i < 128; ++i) {
      if (!connection.send(pad)) return;
    }
    // The zero-length closing chunk is reached only if the server took all 8 MiB.
    connection.send("0\r\n\r\n");
  });
  std::string reply;
  char buffer[4096];
  for (;;) {
    // Reading stops once the headers are complete and the body has reached its declared length.
    // For example, a header block ending at offset 100 with Content-Length: 50 needs 154 bytes.
    const auto headerEnd = reply.find("\r\n\r\n");
    if (headerEnd != std::string::npos) {
      const auto lengthAt = reply.find("Content-Length: ");
      // Only a Content-Length inside the header block counts. stoul reads the digits after the
      // 16-character prefix and stops at the CRLF.
      if (lengthAt != std::string::npos && lengthAt < headerEnd &&
          reply.size() >= headerEnd + 4 + std::stoul(reply.substr(lengthAt + 16)))
        break;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero means the server closed and a negative value includes the timeout. Either way, whatever
    // has arrived is parsed.
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_RDWR);
  // This join must come before the connection is destroyed. The shutdown above ends any sends that
  // are still pending.
  writer.join();

  HttpResult out;
  const auto headerEnd = reply.find("\r\n\r\n");
  // A reply without an HTTP/1.1 status line or a full header block leaves out at its defaults, so
  // the caller's checks fail.
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || headerEnd == std::string::npos) return out;
  // Offset 9 skips "HTTP/1.1 ", so "HTTP/1.1 413 Payload Too Large" yields 413.
  out.status = std::atoi(reply.c_str() + 9);
  const auto typeAt = reply.find("Content-Type: ");
  if (typeAt != std::string::npos && typeAt < headerEnd)
    out.contentType = reply.substr(typeAt + 14, reply.find("\r\n", typeAt) - typeAt - 14);
  out.body = reply.substr(headerEnd + 4);
  // json is set only when the body parses, so a non-JSON body fails the caller's isDict check.
  if (auto parsed = fm::json::parse(out.body); parsed.ok()) out.json = *parsed;
  return out;
}

// Builds a complete addComment form for the given place with the token added. The chunked test
// appends "&pad=" so that the padding becomes the value of one more field.
Fields commentOn(const std::string& place, const std::string& text) {
  return withToken({{"locationid", place}, {"userid", "1"}, {"comment", text}, {"source", "app"}});
}

// Checks the shape that every refusal shares: the given status, a JSON content type, a dictionary
// with valid false and a non-empty errormessage.
void expectJsonRefusal(const HttpResult& r, int status) {
  EXPECT_EQ(r.status, status) << r.body;
  EXPECT_NE(r.contentType.find("application/json"), std::string::npos);
  EXPECT_TRUE(r.json.isDict()) << r.body;
  EXPECT_FALSE(r.json["valid"].boolValue());
  EXPECT_FALSE(r.json["errormessage"].text().empty());
}

TEST_F(ProtocolTest, RequestsWithoutTheRightTokenAreRefusedAndChangeNothing) {
  const Fields comment = {{"locationid", "2"}, {"userid", "1"}, {"comment", "Fără cheie"}, {"source", "app"}};
  // The four cases are no token, an empty token, the wrong letter case, and the right token with
  // one extra character.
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
  // Place 2 still has no comments, so none of the refused posts was stored.
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
  // Every path checks it, reads included.
  expectJsonRefusal(post("/mobileApi/locations/getAllLocations", {{"date", "19700101"}}), 401);
  // A wrong token on another read path is refused the same way.
  expectJsonRefusal(post("/mobileApi/users/getAllUsers", {{"date", "19700101"}, {"apitoken", "nope"}}), 401);
}

TEST_F(ProtocolTest, MalformedBodiesGetAReasonAndChangeNothing) {
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  // Raw bodies skip formEncode, so the token is appended by hand with its leading ampersand.
  const std::string token = std::string("&apitoken=") + kToken;
  // Each case breaks one rule and keeps the rest of the form valid, so the 400 can come only from
  // that rule.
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
    // SCOPED_TRACE labels any failure with the case name.
    SCOPED_TRACE(c.name);
    expectJsonRefusal(postRaw("/mobileApi/comments/addComment", c.body), c.status);
  }
  // The form itself is fine, but it is labelled as JSON, so it is refused by type with 415.
  expectJsonRefusal(postRaw("/mobileApi/comments/addComment", "locationid=2" + token, "application/json"),
                    415);
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
}

TEST_F(ProtocolTest, BodiesOverTheLimitGet413AndTheServerCarriesOn) {
  // The limit here is 1 MiB; a body is refused whether it declares its length or comes in
  // chunks without one.
  const std::string huge =
      formEncode(withToken({{"date", "19700101"}, {"pad", std::string(1100 * 1024, 'a')}}));
  // 1100 KiB of padding exceeds the 1 MiB limit, and here the body declares its length.
  expectJsonRefusal(postRaw("/mobileApi/locations/getAllLocations", huge), 413);

  // The chunked body is written on its own thread while this one reads the answer: the server
  // answers as soon as the limit is passed and stops reading, so the writer's later chunks fail.
  const HttpResult chunked = postChunkedWithoutEnd(server_->port(), "/mobileApi/comments/addComment",
                                                   formEncode(commentOn("2", "x")) + "&pad=");
  expectJsonRefusal(chunked, 413);
  // Still three places and no comments: the server kept serving after the refusal and stored
  // nothing.
  EXPECT_EQ(placesSince("19700101").size(), 3u);
  EXPECT_EQ(placesSince("19700101")[2]["last_comments"].count(), 0u);
}

TEST_F(ProtocolTest, UnknownAddressesGetAJson404) {
  expectJsonRefusal(post("/mobileApi/nothing/here", withToken({{"date", "19700101"}})), 404);
  // A path with an index.php prefix is not routed, even though the rest of it names a real
  // endpoint.
  expectJsonRefusal(
      post("/index.php?/mobileApi/users/userLogin", withToken({{"email", "a"}, {"password", "b"}})), 404);
  // A GET on a POST-only path gives 404.
  expectJsonRefusal(get("/mobileApi/locations/getAllLocations"), 404);
  expectJsonRefusal(get("/media/seed/loc99_0.png"), 404);  // not a seeded picture
  expectJsonRefusal(get("/media/photos/p1.png"), 404);     // nothing uploaded yet
  // Both encoded and plain dot-dot paths must stay inside the media folders.
  expectJsonRefusal(get("/media/photos/..%2F..%2Ffishmap.sqlite"), 404);
  expectJsonRefusal(get("/media/seed/../../fishmap.sqlite"), 404);
  expectJsonRefusal(get("/mobileApi/users/confirmAccount?token=123"), 404);
}

TEST_F(ProtocolTest, TheTokenNeverReachesTheLog) {
  // These requests carry the token and the seed password, so the log has lines that could contain
  // them.
  post("/mobileApi/locations/getAllLocations", withToken({{"date", "19700101"}}));
  post("/mobileApi/users/userLogin",
       withToken({{"email", "ion.popescu@example.com"}, {"password", kSeedPassword}}));
  std::lock_guard lock(logMutex_);
  // An empty log would pass the loop below without checking anything.
  ASSERT_FALSE(logLines_.empty());
  for (const std::string& line : logLines_) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    EXPECT_EQ(line.find(kSeedPassword), std::string::npos) << line;
  }
}

TEST_F(ProtocolTest, TheDatabaseAndMediaFoldersAreTheOwnersAlone) {
  // The account write makes sure the database holds a password hash before the modes are checked.
  makeConfirmedAccount("privat@example.com", "parola-lunga");  // a password hash is stored
  for (const std::string& path : {dataDir_ + "/fishmap.sqlite", dataDir_ + "/media", dataDir_ + "/media/photos"}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Mask 077 keeps the group and other permission bits, so any access for them fails: 0640 & 077
    // is 040.
    EXPECT_EQ(st.st_mode & 077, 0u) << path;
  }
}

TEST_F(ProtocolTest, DataSurvivesARestartAndIsNotSeededTwice) {
  const long long id = makeConfirmedAccount("restart@example.com", "parola-lunga");
  ASSERT_GT(id, 0);
  // Starting again uses the same data folder, so the login and the place count show the stored
  // data was kept and not seeded again.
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
  // places.json is cut off after its opening bracket, so the seed cannot be parsed.
  ASSERT_TRUE(fm::files::writeAtomically(seed + "/places.json", std::string_view("{\"locations\": [")).ok());
  Server::Options options;
  options.dataDir = data;
  options.seedDir = seed;
  options.apiToken = kToken;
  // A low iteration count keeps password hashing quick in tests.
  options.passwordIterations = 1000;
  options.log = [](const std::string&) {};
  {
    // The first server is destroyed at the end of this block, before the second one starts on the
    // same folders.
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
  // Two users means the seeding finished on the second start.
  EXPECT_EQ(r.json["users"].count(), 2u);
}

TEST(ServerStart, RefusesToRunWithoutAToken) {
  Server::Options options;
  options.dataDir = freshFolder("data");
  // Only dataDir is set, so no apiToken is given.
  Server server(options);
  EXPECT_FALSE(server.start().ok());
}

TEST_F(ProtocolTest, ASecondServerOnATakenPortDoesNotStartAndSaysWhy) {
  Server::Options options;
  options.dataDir = freshFolder("second-data");
  options.seedDir = seedDir_;
  options.apiToken = kToken;
  options.passwordIterations = 1000;
  // This reuses the running fixture server's port, so binding must fail.
  options.port = server_->port();
  options.log = [](const std::string&) {};
  Server second(options);
  const auto started = second.start();
  ASSERT_FALSE(started.ok());
  const std::string address = "127.0.0.1:" + std::to_string(server_->port());
  EXPECT_NE(started.error().message.find("cannot listen on " + address + ": "), std::string::npos)
      << started.error().message;
  // A failed start leaves the port at 0.
  EXPECT_EQ(second.port(), 0);
  // The first one serves on.
  EXPECT_EQ(get("/player_api").status, 200);
}

}  // namespace
}  // namespace fishmap::server::testing
