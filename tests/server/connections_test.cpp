// What a connection may do to the server: a refused body never becomes a request, slow and idle
// clients hold nothing others need, and nothing a client sends can forge a log line.

#include <chrono>
#include <thread>

#include "platform/foundation/log.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using ConnectionsTest = ServerTest;

TEST_F(ConnectionsTest, ARequestHiddenInARefusedBodyIsNeverServed) {
  // The server stops reading the chunked body somewhere past the limit (1 MiB here). Whatever
  // it would read next is a complete comment request, repeated so that one copy starts on a line
  // of its own wherever the cut falls.
  const std::string smuggled =
      formPost("/mobileApi/comments/addComment",
               formEncode(withToken({{"locationid", "2"}, {"userid", "1"}, {"comment", "strecurat"}, {"source", "app"}}))) +
      "\r\n";
  std::string tail;
  while (tail.size() < 256 * 1024) tail += smuggled;
  const std::string start = formEncode(withToken({{"locationid", "1"}, {"userid", "1"}, {"comment", "x"}, {"source", "app"}})) + "&pad=";

  std::map<long long, std::size_t> commentsBefore;
  for (const auto& [id, place] : placesSince("19700101")) commentsBefore[id] = place["last_comments"].count();

  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.connected());
  std::thread writer([&] {
    if (!connection.send("POST /mobileApi/comments/addComment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
                         chunk(start)))
      return;
    if (!connection.send(chunk(std::string(1024 * 1024 - 4096 - start.size(), 'a') + tail))) return;
    connection.send("0\r\n\r\n");
    connection.finishSending();
  });
  const std::string answer = connection.readUntilClosed(std::chrono::seconds(30));
  writer.join();

  EXPECT_TRUE(connection.closedByServer());
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
  EXPECT_EQ(answersIn(answer), 1u) << answer.substr(0, 2000);
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  for (const auto& [id, place] : placesSince("19700101"))
    EXPECT_EQ(place["last_comments"].count(), commentsBefore[id]) << "place " << id;
}

TEST_F(ConnectionsTest, ADeclaredLengthThatCannotBeTrustedIsRefusedWithoutWaitingForIt) {
  // None of these bodies is ever sent: the answer must not wait for it (the server would
  // otherwise hold the connection for its full read time, a minute).
  const std::string lengths[] = {"99999999999999999999", "-1", "2097152", "12abc", "5, 5"};
  for (const std::string& length : lengths) {
    SCOPED_TRACE(length);
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send("POST /mobileApi/locations/getAllLocations HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                length + "\r\n\r\n"));
    const std::string answer = connection.readUntilClosed(std::chrono::seconds(20));
    EXPECT_TRUE(connection.closedByServer());
    EXPECT_TRUE(answer.rfind("HTTP/1.1 413", 0) == 0 || answer.rfind("HTTP/1.1 400", 0) == 0)
        << answer.substr(0, 200);
    EXPECT_EQ(answersIn(answer), 1u);
  }
  // Two lengths, or a length beside chunks: one of them would hide a second request.
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.connected());
  const std::string body = formEncode(withToken({{"date", "19700101"}}));
  ASSERT_TRUE(connection.send("POST /mobileApi/locations/getAllLocations HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n"
                              "Content-Length: 3\r\n\r\n" +
                              chunk(body) + "0\r\n\r\n"));
  const std::string answer = connection.readUntilClosed(std::chrono::seconds(20));
  EXPECT_TRUE(connection.closedByServer());
  EXPECT_EQ(answersIn(answer), 1u);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), std::string::npos) << answer.substr(0, 200);
}

TEST_F(ConnectionsTest, IdleAndSlowClientsDoNotDelayOthers) {
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(held.back()->connected());
  }
  // Slow clients: each has sent part of its head and is still sending the rest.
  for (int i = 0; i < 20; ++i) {
    held.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(held.back()->connected());
    ASSERT_TRUE(held.back()->send("POST /mobileApi/locations/getAllLocations HTTP/1.1\r\nHost: 1"));
  }
  // The first answer is untimed: the server takes up every connection above before it reaches
  // this one, and how long starting their threads takes depends on the machine (seconds under a
  // sanitizer), not on whether those connections hold anything.
  {
    httplib::Client first("127.0.0.1", server_->port());
    first.set_read_timeout(60, 0);
    const auto reply = first.Post("/mobileApi/locations/getAllLocations", formEncode(withToken({{"date", "19700101"}})),
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    ASSERT_EQ(reply->status, 200);
  }
  // Before connections had threads of their own, the request below waited behind them for 5 to
  // 10 seconds; now it takes milliseconds. A second is far from both.
  httplib::Client client("127.0.0.1", server_->port());
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(1, 0);
  const auto started = Clock::now();
  const auto reply = client.Post("/mobileApi/locations/getAllLocations", formEncode(withToken({{"date", "19700101"}})),
                                 "application/x-www-form-urlencoded");
  const auto took = Clock::now() - started;
  ASSERT_TRUE(reply) << httplib::to_string(reply.error());
  EXPECT_EQ(reply->status, 200);
  EXPECT_LT(took, std::chrono::seconds(1));
}

TEST_F(ConnectionsTest, IdleConnectionsGiveTheirThreadToAWaitingOne) {
  ConnectionLimits limits;
  limits.maxConnections = 2;
  limits.idle = std::chrono::seconds(60);
  startServer(1024 * 1024, limits);
  RawConnection first(server_->port());
  RawConnection second(server_->port());
  ASSERT_TRUE(first.connected() && second.connected());
  // Both threads are now taken by connections that say nothing; the third connection is
  // served as soon as they notice it waiting, long before their minute of idling is over.
  RawConnection third(server_->port());
  ASSERT_TRUE(third.connected());
  ASSERT_TRUE(third.send(formPost("/mobileApi/locations/getAllLocations", formEncode(withToken({{"date", "19700101"}})))));
  third.finishSending();
  const std::string answer = third.readUntilClosed(std::chrono::seconds(20));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  // Which of the two idle connections gives its thread up is the scheduler's choice; one of
  // them must have been closed to make room.
  auto closedByServer = [](RawConnection& c) {
    return c.readUntilClosed(std::chrono::milliseconds(500)).empty() && c.closedByServer();
  };
  const bool firstGone = closedByServer(first);
  const bool secondGone = closedByServer(second);
  EXPECT_TRUE(firstGone || secondGone);
}

TEST_F(ConnectionsTest, AHeadTricklingInIsCutOffAtItsDeadline) {
  ConnectionLimits limits;
  limits.headerTime = std::chrono::milliseconds(500);
  startServer(1024 * 1024, limits);
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.connected());
  ASSERT_TRUE(connection.send("POST /mobileApi/locations/getAllLocations HTTP/1.1\r\n"));
  // One header byte every 50 ms: each read is quick, only the deadline can end it. The
  // connection must be gone long before the 30 seconds this loop may run.
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  bool sending = true;
  while (sending && Clock::now() < giveUp) {
    sending = connection.send("X");
    connection.readUntilClosed(std::chrono::milliseconds(50));
    if (connection.closedByServer()) break;
  }
  EXPECT_TRUE(connection.closedByServer() || !sending);
}

TEST_F(ConnectionsTest, LinesFromClientsCannotForgeLogLines) {
  get("/mobileApi/nothing%0aGET%20/mobileApi/users/confirmAccount%20200%0d%0a%c2%85x");
  std::lock_guard lock(logMutex_);
  ASSERT_FALSE(logLines_.empty());
  bool found = false;
  for (const std::string& line : logLines_) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(line.find("\xc2\x85"), std::string::npos) << line;
    if (line.find("nothing\\nGET") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(fm::log::escaped("a\tb\\c\x1b[2J\xe2\x80\xa8 ș"), "a\\tb\\\\c\\x1b[2J\\xe2\\x80\\xa8 ș");
}

TEST_F(ConnectionsTest, RefusalsOfTheLibrarySayWhy) {
  const HttpResult longAddress = get("/mobileApi/" + std::string(9000, 'a'));
  EXPECT_EQ(longAddress.status, 414);
  EXPECT_EQ(longAddress.json["errormessage"].text(), "Adresa cerută este prea lungă.");

  httplib::Client client("127.0.0.1", server_->port());
  const auto range = client.Get("/media/seed/loc1_0.png", {{"Range", "bytes=z"}});
  ASSERT_TRUE(range);
  EXPECT_EQ(range->status, 416);
  EXPECT_NE(range->body.find("Intervalul cerut nu poate fi servit."), std::string::npos) << range->body;
}

}  // namespace
}  // namespace fishmap::server::testing
