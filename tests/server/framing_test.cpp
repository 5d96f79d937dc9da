// Request framing as a peer may bend it: each case is a raw byte stream on one connection, most
// of them with a whole request hidden where a loose reader would take it for the next one. The
// server answers what it must, as often as it must, and the hidden request never runs.

#include <atomic>
#include <thread>

#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using FramingTest = ServerTest;

constexpr const char* kHiddenText = "ascuns";

std::string hiddenComment() {
  return formPost("/mobileApi/comments/addComment",
                  formEncode(withToken({{"locationid", "2"}, {"userid", "1"}, {"comment", kHiddenText}, {"source", "app"}})));
}

std::string head(const std::string& requestLine, const std::string& fields) {
  return requestLine + "\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

const std::string kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
const std::string kChunked = kForm + "Transfer-Encoding: chunked\r\n";
const std::string kPlaces = "POST /mobileApi/locations/getAllLocations HTTP/1.1";

std::string placesBody() { return formEncode(withToken({{"date", "19700101"}})); }

struct FramingCase {
  const char* name;
  std::string bytes;
  int status;           // of the first answer
  std::size_t answers;  // how many answers the connection carries
  bool hiddenRuns = false;
};

std::vector<FramingCase> framingCases() {
  const std::string body = placesBody();
  const std::string hidden = hiddenComment();
  return {
      // Chunks framed loosely: the bytes after them must not become a request.
      {"chunk data followed by XX instead of CRLF", head(kPlaces, kChunked) + "5\r\ndate=XX\r\n" + hidden, 400, 1},
      {"chunk data followed by a bare line feed", head(kPlaces, kChunked) + "5\r\ndate=\n" + hidden, 400, 1},
      {"chunk size with a 0x prefix", head(kPlaces, kChunked) + "0x5\r\ndate=\r\n0\r\n\r\n" + hidden, 400, 1},
      {"negative chunk size", head(kPlaces, kChunked) + "-5\r\ndate=\r\n0\r\n\r\n" + hidden, 400, 1},
      {"chunk size with a space before its line end", head(kPlaces, kChunked) + "5 \r\ndate=\r\n0\r\n\r\n" + hidden,
       400, 1},
      {"no last chunk before the next request", head(kPlaces, kChunked) + chunk(body) + hidden, 400, 1},
      {"chunk size beyond 64 bits", head(kPlaces, kChunked) + "1ffffffffffffffff\r\nx\r\n" + hidden, 400, 1},
      {"chunk size above the limit", head(kPlaces, kChunked) + "fffffff\r\nx\r\n" + hidden, 413, 1},
      // Two framings of one body.
      {"length beside chunks", head(kPlaces, kChunked + "Content-Length: 3\r\n") + chunk(body) + "0\r\n\r\n" + hidden,
       400, 1},
      {"two lengths", head(kPlaces, kForm + "Content-Length: 5\r\nContent-Length: 5\r\n") + "date=" + hidden, 400, 1},
      {"a length written as a list", head(kPlaces, kForm + "Content-Length: 5, 5\r\n") + "date=" + hidden, 400, 1},
      {"a length with a sign", head(kPlaces, kForm + "Content-Length: +5\r\n") + "date=" + hidden, 400, 1},
      {"a coding other than chunked", head(kPlaces, kForm + "Transfer-Encoding: gzip\r\n") + hidden, 400, 1},
      {"chunked named twice", head(kPlaces, kChunked + "Transfer-Encoding: chunked\r\n") + chunk(body) + "0\r\n\r\n" +
                                  hidden,
       400, 1},
      {"chunked after another coding", head(kPlaces, kForm + "Transfer-Encoding: gzip, chunked\r\n") + chunk(body) +
                                           "0\r\n\r\n" + hidden,
       400, 1},
      // A body where the route takes none: refused, never read as the next request.
      {"a GET whose length covers a request", head("GET /player_api HTTP/1.1", "Content-Length: " +
                                                                                  std::to_string(hidden.size()) + "\r\n") +
                                                  hidden,
       400, 1},
      {"a GET with chunks", head("GET /player_api HTTP/1.1", "Transfer-Encoding: chunked\r\n") + chunk(hidden) +
                                "0\r\n\r\n",
       400, 1},
      {"a PUT with a body", head("PUT /mobileApi/comments/addComment HTTP/1.1", kForm + "Content-Length: " +
                                                                                    std::to_string(hidden.size()) + "\r\n") +
                                hidden,
       404, 1},
      {"a POST to no route, in chunks", head("POST /nope HTTP/1.1", kChunked) + chunk(hidden) + "0\r\n\r\n", 404, 1},
      // Heads that are not HTTP/1.1 as written.
      {"bare line feeds in the head", "POST /mobileApi/locations/getAllLocations HTTP/1.1\nHost: a\n\n" + hidden, 400, 1},
      {"a folded header line", head(kPlaces, kForm + "X-Note: a\r\n b\r\nContent-Length: " + std::to_string(body.size()) +
                                                 "\r\n") +
                                   body + hidden,
       400, 1},
      {"a space before a colon", head(kPlaces, kForm + "Content-Length : " + std::to_string(body.size()) + "\r\n") +
                                     body + hidden,
       400, 1},
      {"an unknown version", head("POST /mobileApi/locations/getAllLocations HTTP/1.2",
                                  kForm + "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                                 body + hidden,
       400, 1},
      {"a control character in a header", head(kPlaces, kForm + "X-Note: a\x01z\r\n") + hidden, 400, 1},
      {"a target that is no path", head("POST mobileApi/comments/addComment HTTP/1.1", kForm) + hidden, 400, 1},
      // A length shorter than what follows: the rest is the next request, and a refusal of the
      // first ends the connection before it.
      {"a length that cuts the body short", head("POST /mobileApi/comments/addComment HTTP/1.1",
                                                 kForm + "Content-Length: 10\r\n") +
                                                "locationid=2&userid=1" + hidden,
       400, 1},
      // What must still work.
      {"chunks with an extension", head(kPlaces, kChunked) + "5;note=x\r\ndate=\r\n" + chunk(body.substr(5)) +
                                       "0\r\n\r\n",
       200, 1},
      {"two requests in a row", formPost("/mobileApi/locations/getAllLocations", body) + hidden, 200, 2, true},
      {"a chunked request", head("POST /mobileApi/comments/addComment HTTP/1.1", kChunked) +
                                chunk(formEncode(withToken(
                                    {{"locationid", "2"}, {"userid", "1"}, {"comment", kHiddenText}, {"source", "app"}}))) +
                                "0\r\n\r\n",
       200, 1, true},
  };
}

TEST_F(FramingTest, EachByteStreamGetsItsAnswersAndNoHiddenRequestRuns) {
  for (const FramingCase& c : framingCases()) {
    SCOPED_TRACE(c.name);
    const std::size_t before = placesSince("19700101")[2]["last_comments"].count();
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(c.bytes));
    connection.finishSending();
    const std::string answer = connection.readUntilClosed(std::chrono::seconds(10));
    EXPECT_TRUE(connection.closedByServer());
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << answer.substr(0, 300);
    EXPECT_EQ(answersIn(answer), c.answers) << answer.substr(0, 600);
    if (c.status >= 400) {
      EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    }
    const std::size_t after = placesSince("19700101")[2]["last_comments"].count();
    EXPECT_EQ(after, before + (c.hiddenRuns ? 1 : 0));
  }
}

TEST_F(FramingTest, ABodyNoRouteTakesIsRefusedBeforeItIsRead) {
  // 64 MiB in chunks to a path without a route, and a length of 1 GiB on a method without one:
  // each is answered at once, without waiting for (or keeping) the body.
  for (const std::string& start :
       {head("POST /nope HTTP/1.1", kChunked), head("PUT /mobileApi/comments/addComment HTTP/1.1",
                                                    kForm + "Content-Length: 1073741824\r\n")}) {
    SCOPED_TRACE(start.substr(0, start.find('\r')));
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(start));
    std::atomic<bool> reading{true};
    std::thread writer([&] {
      const std::string pad = chunk(std::string(64 * 1024, 'a'));
      for (int i = 0; i < 1024 && reading; ++i)
        if (!connection.send(pad)) return;
    });
    const auto started = Clock::now();
    const std::string answer = connection.readUntilClosed(std::chrono::seconds(20));
    reading = false;
    ::shutdown(connection.fd(), SHUT_RDWR);
    writer.join();
    EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u);
    EXPECT_TRUE(answer.rfind("HTTP/1.1 404", 0) == 0 || answer.rfind("HTTP/1.1 413", 0) == 0) << answer.substr(0, 200);
    EXPECT_EQ(answersIn(answer), 1u);
    // The refusal's short linger (2 s) is all the connection lasts, not the whole body.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace fishmap::server::testing
