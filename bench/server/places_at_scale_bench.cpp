// The reference server's places update over 100,000 places, as the application asks for it
// (one POST, the reply read as it arrives), against the fishmap-server executable in a process
// of its own so that its memory is its own.
// Goals: first byte < 2 s, whole reply < 5 s, peak resident size < 400 MB, and the memory handed
// back once the reply is out (idle resident size close to where it started).
//
// Counters: ttfb_ms, whole_ms, reply_MB, peak_rss_MB, idle_rss_MB (after the reply),
// start_rss_MB (before the first request).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/json.h"
#include "bench/server/server_process.h"
#include "server/server.h"

namespace {

using Clock = std::chrono::steady_clock;
using fishmap::bench::RunFolder;
using fishmap::bench::ServerProcess;
using fishmap::bench::statusMiB;
constexpr int kPlaces = 100'000;
constexpr const char* kToken = "bench!Token12345a";

// A data folder seeded from the shipped seed, with its places multiplied to kPlaces.
std::string makeData() {
  namespace fs = std::filesystem;
  static const RunFolder folder("fishmap-server-scale-bench");
  const fs::path& root = folder.path;
  fs::remove_all(root);
  fs::create_directories(root / "data");
  {
    fishmap::server::Server::Options options;
    options.dataDir = (root / "data").string();
    options.seedDir = std::string(FISHMAP_SOURCE_DIR) + "/resources/seed";
    options.apiToken = kToken;
    options.passwordIterations = 1000;
    options.log = [](const std::string&) {};
    fishmap::server::Server seeding(options);
    if (!seeding.start().ok()) std::abort();
  }
  std::ofstream(root / "settings.json") << R"({"apiToken": ")" << kToken << R"("})";
  sqlite3* db = nullptr;
  sqlite3_open((root / "data/fishmap.sqlite").string().c_str(), &db);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT doc, type_id, count(*) OVER () FROM places ORDER BY id LIMIT 1", -1, &q, nullptr);
  sqlite3_step(q);
  auto model = fm::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  const sqlite3_int64 type = sqlite3_column_int64(q, 1);
  const int seeded = sqlite3_column_int(q, 2);
  sqlite3_finalize(q);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO places(id, owner_id, type_id, changed_day, doc) VALUES(?, NULL, ?, 20140415, ?)",
                     -1, &q, nullptr);
  for (int i = seeded; i < kPlaces; ++i) {
    fm::Value doc = model->deepCopy();
    doc.set("id", static_cast<long long>(1'000'000 + i));
    doc.set("name", "Balta " + std::to_string(i));
    const std::string text = fm::json::write(doc);
    sqlite3_bind_int64(q, 1, 1'000'000 + i);
    sqlite3_bind_int64(q, 2, type);
    sqlite3_bind_text(q, 3, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(q);
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return root.string();
}

struct Timing {
  double firstByte = 0, whole = 0;
  std::size_t bytes = 0;
};

// One places update on a fresh connection, read as it arrives and dropped.
Timing askForPlaces(int port) {
  Timing t;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  const std::string body = "date=19700101&apitoken=bench%21Token12345a";
  const std::string request =
      "POST /mobileApi/locations/getAllLocations HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  const auto start = Clock::now();
  send(fd, request.data(), request.size(), 0);
  std::vector<char> buffer(1 << 20);
  bool first = true;
  for (;;) {
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    if (first) t.firstByte = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    first = false;
    t.bytes += static_cast<std::size_t>(n);
  }
  t.whole = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  close(fd);
  return t;
}

void BM_PlacesUpdateOf100000Places(benchmark::State& state) {
  static const std::string root = makeData();
  ServerProcess server(root);
  if (server.port <= 0) {
    state.SkipWithError("the server did not start");
    return;
  }
  const double startRss = statusMiB(server.pid, "VmRSS");
  Timing last;
  double slowestFirstByte = 0, slowestWhole = 0;
  for (auto _ : state) {
    last = askForPlaces(server.port);
    slowestFirstByte = std::max(slowestFirstByte, last.firstByte);
    slowestWhole = std::max(slowestWhole, last.whole);
    state.SetIterationTime(last.whole / 1000);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  state.counters["ttfb_ms"] = slowestFirstByte;
  state.counters["whole_ms"] = slowestWhole;
  state.counters["reply_MB"] = static_cast<double>(last.bytes) / (1024 * 1024);
  state.counters["start_rss_MB"] = startRss;
  state.counters["peak_rss_MB"] = statusMiB(server.pid, "VmHWM");
  state.counters["idle_rss_MB"] = statusMiB(server.pid, "VmRSS");
}
BENCHMARK(BM_PlacesUpdateOf100000Places)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
