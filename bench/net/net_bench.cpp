// Building and encoding the photo request, and request round trips against a loopback stub.

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <stdlib.h>
#include <atomic>
#include <filesystem>

#include "core/net/communicator.h"
#include "core/net/informations_manager.h"
#include "core/net/request_type.h"
#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "tests/net/loopback_server.h"

namespace {

// A phone with a bundle that names a server and a token, made once per run.
void preparePhone() {
  // The lambda runs only on the first call, since a function-local static is initialized once, so
  // each benchmark may call preparePhone and the folders and settings are made once per run.
  static bool done = [] {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to be a writable array
    // rather than a string literal.
    char pattern[] = "/tmp/fishmap-net-bench-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/home");
    std::filesystem::create_directories(root + "/bundle");
    (void)fm::files::writeAtomically(
        root + "/bundle/settings.json",
        std::string_view(R"({"serverHost":"127.0.0.1:9","apiToken":"Ab3!kP9zQx7Lm2Rt5",)"
                         R"("mapServiceKey":"","socialAccountPassword":""})"));
    fm::log::setEcho(false);
    fm::phone::setHome(root + "/home");
    fm::phone::setBundle(root + "/bundle");
    // Settings are reloaded only after the home and bundle are set, so they come from the settings
    // file written above.
    fm::reloadSettings();
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    return true;
  }();
  (void)done;
}

// A 300 x 300 photo-like PNG (noise compresses poorly, as photos do).
std::string photoPng() {
  const int w = 300, h = 300;
  // Three bytes per pixel (RGB): 300 × 300 × 3 = 270,000 bytes.
  std::vector<unsigned char> pixels(w * h * 3);
  // A fixed seed gives the same pixels, and so the same PNG size, on every run.
  unsigned state = 12345;
  for (auto& p : pixels) {
    // A linear congruential step; unsigned arithmetic wraps, which is defined, and the byte taken
    // is bits 16 to 23 of the new state.
    state = state * 1103515245u + 12345u;
    p = static_cast<unsigned char>(state >> 16);
  }
  std::string png;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // stb calls this once per chunk of encoded output, and the context is the string passed
        // below, so the chunks are appended in order.
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      },
      &png, w, h, 3, pixels.data(), w * 3);
  return png;
}

void BM_BuildPhotoRequest(benchmark::State& state) {
  preparePhone();
  std::string png = photoPng();
  auto communicator = std::make_shared<tk::TKCommunicator>();
  std::size_t bodyBytes = 0;
  for (auto _ : state) {
    // The base64 encoding is inside the loop, so every iteration times it along with building the
    // request.
    communicator->setUserInfo(fm::Value::dict({{"locationID", 15},
                                               {"userID", "42"},
                                               {"image", fm::crypto::base64Encode(png)},
                                               {"imagename", "test.png"}}));
    auto request = communicator->buildRequestFor(tk::RequestType::Photo);
    // Only the last iteration's body size is kept for the counter.
    bodyBytes = request->body.size();
    benchmark::DoNotOptimize(request);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
  state.counters["body_bytes"] = static_cast<double>(bodyBytes);
  // Bytes processed counts the raw PNG bytes, not the larger encoded body.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.size()));
}
BENCHMARK(BM_BuildPhotoRequest)->Unit(benchmark::kMillisecond);

// Both a reply and a failure count as an answer, so the wait loop ends even when a request fails.
class CountingScreen : public tk::TKInformationsManagerDelegate {
 public:
  explicit CountingScreen(std::atomic<int>& answers) : answers_(answers) {}
  void didReceiveInfoFromServer(const tk::ServerReply&) override { ++answers_; }
  void fetchingLocationsFailedWithError(const fm::Error&) override { ++answers_; }

 private:
  std::atomic<int>& answers_;
};

// Full request round trips (build, send, reply, parse, answer) with `inFlight` pending at once.
void BM_RoundTrips(benchmark::State& state) {
  preparePhone();
  const int inFlight = static_cast<int>(state.range(0));
  fm::testing::LoopbackServer server(static_cast<std::size_t>(inFlight) + 8);
  // A content type the test server does not compress: it would otherwise answer brotli at its
  // highest quality, and the round trip would mostly measure that compression.
  server.setReply(200, R"({"valid":true,"user":[{"id":"42","nume":"Ion"}]})", "application/json; charset=utf-8");
  fm::overrideServerHost(server.host());
  fm::net::setDefaultClient(std::make_shared<fm::net::Client>(10));

  std::atomic<int> answers{0};
  auto screen = std::make_shared<CountingScreen>(answers);
  auto values = fm::Value::dict({{"email", "ana@exemplu.ro"}, {"password", "parola"}});
  for (auto _ : state) {
    // The counter is reset on each iteration, so the wait loop counts only this iteration's
    // requests.
    answers = 0;
    for (int i = 0; i < inFlight; ++i) {
      auto pair = tk::TKInformationsManager::pairFor(screen);
      pair.communicator->setUserInfo(values);
      pair.manager->customRequest(tk::RequestType::EmailSignIn);
    }
    while (answers < inFlight) fm::dispatch::runloop::runUntilIdle();
  }
  // For example, 100 iterations at Arg(32) report 3,200 round trips.
  state.SetItemsProcessed(state.iterations() * inFlight);
  // The default client is cleared once the run ends, so later benchmarks do not reuse this one.
  fm::net::setDefaultClient(nullptr);
}
// The wall clock is used, so time spent waiting for replies counts toward the result.
BENCHMARK(BM_RoundTrips)->Arg(1)->Arg(32)->UseRealTime();

}  // namespace
