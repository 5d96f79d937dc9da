// What the server holds when clients push it: thousands of slow and idle connections, many
// maximal uploads at once, a burst of large requests. Measured on the executable in a process of
// its own; the bounds leave room for a loaded machine, far below what a thread per connection or
// a kept buffer per thread cost.


#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "server/images.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

HttpResult postTo(int port, const std::string& path, const std::string& body, int timeoutSeconds = 60) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(timeoutSeconds, 0);
  client.set_read_timeout(timeoutSeconds, 0);
  client.set_write_timeout(timeoutSeconds, 0);
  return toResult(client.Post(path.c_str(), body, "application/x-www-form-urlencoded"));
}

// Whether the server has closed the connection (without waiting).
bool closedByServer(const RawConnection& c) {
  char byte;
  return ::recv(c.fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

TEST(ServerLimits, ThousandsOfSlowAndIdleClientsDelayNobody) {
  constexpr int kSlow = 1000, kIdle = 1000;
  allowDescriptors(kSlow + kIdle + 256);
  ServerProcess server;
  ASSERT_GT(server.port(), 0);

  // Slow clients send their head a byte at a time, every half second; it never ends within the
  // test (nor before the head deadline, 10 s).
  std::vector<std::unique_ptr<RawConnection>> slow, idle;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(slow.back()->connected());
  }
  const std::string head = "POST /mobileApi/locations/getAllLocations HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    for (std::size_t at = 0; trickling; ++at) {
      for (auto& c : slow) c->send(std::string(1, at < head.size() ? head[at] : 'a'));
      for (int i = 0; i < 10 && trickling; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(idle.back()->connected());
  }

  // Normal requests meanwhile, each on a connection of its own. The first is untimed: it comes
  // after every connection above in the queue of new ones.
  const std::string body = formEncode(withToken({{"date", "19700101"}}));
  EXPECT_EQ(postTo(server.port(), "/mobileApi/locations/getAllLocations", body, 5).status, 200);
  std::vector<std::chrono::milliseconds> times;
  for (int i = 0; i < 9; ++i) {
    const auto started = Clock::now();
    const HttpResult r = postTo(server.port(), "/mobileApi/locations/getAllLocations", body, 5);
    times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started));
    EXPECT_EQ(r.status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  std::sort(times.begin(), times.end());
  const double resident = server.residentMiB();
  std::size_t closed = 0;
  for (auto& c : slow) closed += closedByServer(*c);
  for (auto& c : idle) closed += closedByServer(*c);
  trickling = false;
  trickle.join();

  // A thread per connection made them wait 5 to 10 s; here they take milliseconds. The bounds
  // leave room for a machine busy with other work.
  EXPECT_LT(times[times.size() / 2], std::chrono::seconds(1));
  EXPECT_LT(times.back(), std::chrono::seconds(2));
  EXPECT_GT(resident, 0);
  if (kMemoryIsOurs) {
    EXPECT_LT(resident, 200) << "MiB resident with " << kSlow << " slow and " << kIdle << " idle clients";
  }
  // Every one of them was held, none turned away.
  EXPECT_EQ(closed, 0u);
}

// A JPEG of the largest size taken, padded with comments to what the largest body carries.
std::string largestPhotoBody() {
  Picture picture = drawLandscape(7, kMaxImageSide, static_cast<int>(kMaxImagePixels / kMaxImageSide));
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    noise = noise * 1664525u + 1013904223u;
    picture.rgba[i] = static_cast<std::uint8_t>(std::min(255u, picture.rgba[i] + (noise >> 28)));
  }
  std::vector<std::uint8_t> jpeg = encodeJpeg(picture, 80);
  constexpr std::size_t kTarget = 5'700'000;
  std::vector<std::uint8_t> padding;
  while (jpeg.size() + padding.size() + 65'537 < kTarget) {
    padding.insert(padding.end(), {0xFF, 0xFE, 0xFF, 0xFF});
    padding.insert(padding.end(), 65'533, 'c');
  }
  jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
  return formEncode(withToken({{"locationid", "1"},
                               {"userid", "1"},
                               {"image", fm::crypto::base64Encode(jpeg)},
                               {"imagename", "mare.jpg"}}));
}

// 7 MiB of a place's fields, most of it the spaces JSON allows between its parts.
std::string largestPlaceBody(int n) {
  return formEncode(withToken({{"userId", "1"},
                               {"locationName", "Balta mare " + std::to_string(n)},
                               {"locationDescription", "Apă adâncă."},
                               {"locationGpsLat", "45.1"},
                               {"locationGpsLong", "28.1"},
                               {"locationTypeId", "2"},
                               {"locationDistrictId", "2"},
                               {"locationZoomLevel", "9"},
                               {"locationRequireDate", "none"},
                               {"locationStopDate", "none"},
                               {"locationFields", "{\"10\": \"Sat\"" + std::string(7 * 1024 * 1024, ' ') + "}"}}));
}

TEST(ServerLimits, MaximalUploadsAtOnceStayWithinTheirBudgetAndMemoryIsReturned) {
  ServerProcess server;
  ASSERT_GT(server.port(), 0);
  // Warm: the first answers grow what every later one reuses.
  ASSERT_EQ(postTo(server.port(), "/mobileApi/locations/getAllLocations", formEncode(withToken({{"date", "19700101"}})))
                .status,
            200);
  const double start = server.residentMiB();

  const std::string photo = largestPhotoBody();
  ASSERT_LT(photo.size(), 8u * 1024 * 1024);
  ASSERT_GT(photo.size(), 7u * 1024 * 1024);
  std::vector<std::future<HttpResult>> uploads;
  for (int i = 0; i < 16; ++i)
    uploads.push_back(std::async(std::launch::async,
                                 [&] { return postTo(server.port(), "/mobileApi/images/addImageDecode", photo); }));
  int stored = 0;
  for (auto& u : uploads) {
    const HttpResult r = u.get();
    // Those that waited too long for their turn are told to come back.
    EXPECT_TRUE(r.status == 200 || r.status == 503) << r.status << " " << r.body.substr(0, 200);
    if (r.status == 200 && r.json["valid"].boolValue()) ++stored;
  }
  EXPECT_GT(stored, 0);
  if (kMemoryIsOurs) {
    EXPECT_LT(server.peakMiB(), 300) << "MiB at the peak of 16 maximal uploads";
  }

  std::vector<std::future<HttpResult>> places;
  for (int i = 0; i < 32; ++i) {
    places.push_back(std::async(std::launch::async, [&server, i] {
      return postTo(server.port(), "/mobileApi/locations/addLocation", largestPlaceBody(i));
    }));
  }
  for (auto& p : places) EXPECT_EQ(p.get().status, 200);

  // Idle again, the server hands back what the burst took (the allocator may take a moment).
  double resident = server.residentMiB();
  for (int i = 0; i < 50 && resident > start + 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    resident = server.residentMiB();
  }
  if (kMemoryIsOurs) {
    EXPECT_LT(resident, start + 50) << "MiB idle after the burst, from " << start;
  }
}

}  // namespace
}  // namespace fishmap::server::testing
