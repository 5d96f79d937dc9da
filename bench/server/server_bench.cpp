// Throughput of the reference server on loopback, over the shipped seed.
// Goals: a full places update (every seeded place) answered in under 20 ms; a comment stored in
// under 5 ms; many clients at once keep those times roughly per request.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/server.h"

namespace {

constexpr const char* kToken = "bench!Token12345a";

fishmap::server::Server& sharedServer() {
  static std::unique_ptr<fishmap::server::Server> server = [] {
    const std::string data = (std::filesystem::temp_directory_path() / "fishmap-server-bench").string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    fishmap::server::Server::Options options;
    options.dataDir = data;
    options.seedDir = std::string(FISHMAP_SOURCE_DIR) + "/resources/seed";
    options.apiToken = kToken;
    options.passwordIterations = 1000;
    options.log = [](const std::string&) {};
    auto s = std::make_unique<fishmap::server::Server>(options);
    if (!s->start().ok()) std::abort();
    return s;
  }();
  return *server;
}

std::string form(const std::string& pairs) { return pairs + "&apitoken=bench%21Token12345a"; }

void BM_FullPlacesUpdate(benchmark::State& state) {
  httplib::Client client("127.0.0.1", sharedServer().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    auto r = client.Post("/mobileApi/locations/getAllLocations", form("date=19700101"),
                         "application/x-www-form-urlencoded");
    if (!r || r->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(r->body.size());
  }
}
BENCHMARK(BM_FullPlacesUpdate)->Unit(benchmark::kMillisecond);

void BM_Comment(benchmark::State& state) {
  httplib::Client client("127.0.0.1", sharedServer().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string place = std::to_string(1 + state.thread_index() % 50);
  for (auto _ : state) {
    auto r = client.Post("/mobileApi/comments/addComment",
                         form("locationid=" + place + "&userid=1&comment=Pe%C8%99te+bun&source=app"),
                         "application/x-www-form-urlencoded");
    if (!r || r->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_Comment)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();

void BM_MembersUpdate(benchmark::State& state) {
  httplib::Client client("127.0.0.1", sharedServer().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    auto r = client.Post("/mobileApi/users/getAllUsers", form("date=19700101"),
                         "application/x-www-form-urlencoded");
    if (!r || r->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_MembersUpdate)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
