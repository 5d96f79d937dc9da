// The reference server under floods from one address, on loopback, against the fishmap-server
// executable in a process of its own so that its memory is its own. Each run is one flood.
//
// - Large bodies: 4,096 connections each sending an 8 MiB comment body less its last byte.
//   Goals: peak resident size < 400 MB; a member's comment answered in < 2 s, sent from the
//   same address (comment_ms) and from another (comment_other_ms).
//   Counters: start_rss_MB, peak_rss_MB, bodies_taken (read whole by the server).
// - Trickling bodies: 4,096 connections each sending a body a byte at a time, twice a second.
//   Goal: a normal request answered in < 2 s, sent 1 s in (request_1s_ms) and 15 s in
//   (request_15s_ms). Counters: still_open_16s (trickling connections the server still keeps
//   after 16 s), peak_rss_MB.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using fishmap::bench::RunFolder;
using fishmap::bench::ServerProcess;
using fishmap::bench::statusMiB;

constexpr int kConnections = 4096;
constexpr const char* kToken = "bench%21Token12345a";

// A fresh data folder (seeded by the server on its first start) and settings.
std::string makeRoot(const RunFolder& folder) {
  std::filesystem::remove_all(folder.path);
  std::filesystem::create_directories(folder.path / "data");
  std::ofstream(folder.path / "settings.json") << R"({"apiToken": "bench!Token12345a"})";
  return folder.path.string();
}

bool allowDescriptors(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  limit.rlim_cur = std::max(limit.rlim_cur, std::min(wanted, limit.rlim_max));
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

int connectFrom(const char* from, int port, int sendBuffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (sendBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  sockaddr_in source{}, address{};
  source.sin_family = address.sin_family = AF_INET;
  inet_pton(AF_INET, from, &source.sin_addr);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request on a fresh connection, its answer read to the end: milliseconds, or -1 when no
// success came within 30 s.
double timedRequest(const char* from, int port, const std::string& request) {
  const auto start = Clock::now();
  const int fd = connectFrom(from, port);
  if (fd < 0) return -1;
  timeval limit{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[16384];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Sockets {
  std::vector<int> fds;
  ~Sockets() {
    for (int fd : fds) close(fd);
  }
};

void BM_MemberCommentUnderLargeBodyFlood(benchmark::State& state) {
  if (!allowDescriptors(2 * kConnections + 256)) return state.SkipWithError("too few open files allowed");
  const RunFolder folder("fishmap-server-flood-bench");
  ServerProcess server(makeRoot(folder));
  if (server.port <= 0) return state.SkipWithError("the server did not start");
  const double startRss = statusMiB(server.pid, "VmRSS");
  constexpr std::size_t kLength = 8 * 1024 * 1024;
  const std::string head = "POST /mobileApi/comments/addComment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(kLength) + "\r\n\r\n";
  const std::string body = "comment=" + std::string(kLength - 1 - 8, 'a');
  const std::string comment =
      post("/mobileApi/comments/addComment",
           std::string("locationid=1&userid=1&comment=Mu%C8%99c%C4%83+bine&source=app&apitoken=") + kToken);
  double mine = -1, other = -1;
  int taken = 0;
  for (auto _ : state) {
    Sockets flood;
    std::vector<std::size_t> sent;
    for (int i = 0; i < kConnections; ++i) {
      // A small send buffer: what waits unread stays small on both sides.
      const int fd = connectFrom("127.0.0.1", server.port, 32 * 1024);
      if (fd < 0) return state.SkipWithError("a flood connection failed");
      flood.fds.push_back(fd);
      send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      sent.push_back(0);
    }
    // Every body but its last byte, as far as the server takes them, until nothing moves for 2 s.
    for (auto moved = Clock::now(), start = Clock::now(); Clock::now() - moved < 2s && Clock::now() - start < 60s;) {
      bool any = false;
      for (std::size_t i = 0; i < flood.fds.size(); ++i) {
        if (sent[i] == body.size()) continue;
        const ssize_t n = send(flood.fds[i], body.data() + sent[i], std::min<std::size_t>(body.size() - sent[i], 1 << 20),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          sent[i] += static_cast<std::size_t>(n);
          any = true;
        }
      }
      if (any) moved = Clock::now();
      if (!any) std::this_thread::sleep_for(20ms);
    }
    taken = static_cast<int>(std::count(sent.begin(), sent.end(), body.size()));
    mine = timedRequest("127.0.0.1", server.port, comment);
    other = timedRequest("127.0.0.2", server.port, comment);
    state.SetIterationTime(std::max(mine, other) / 1000);
  }
  state.counters["start_rss_MB"] = startRss;
  state.counters["peak_rss_MB"] = statusMiB(server.pid, "VmHWM");
  state.counters["bodies_taken"] = taken;
  state.counters["comment_ms"] = mine;
  state.counters["comment_other_ms"] = other;
}
BENCHMARK(BM_MemberCommentUnderLargeBodyFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_RequestUnderTricklingFlood(benchmark::State& state) {
  if (!allowDescriptors(2 * kConnections + 256)) return state.SkipWithError("too few open files allowed");
  const RunFolder folder("fishmap-server-trickle-bench");
  ServerProcess server(makeRoot(folder));
  if (server.port <= 0) return state.SkipWithError("the server did not start");
  const std::string places =
      post("/mobileApi/locations/getAllLocations", std::string("date=19700101&apitoken=") + kToken);
  double early = -1, late = -1;
  int stillOpen = 0;
  for (auto _ : state) {
    Sockets flood;
    const std::string head = "POST /mobileApi/comments/addComment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\na";
    for (int i = 0; i < kConnections; ++i) {
      const int fd = connectFrom("127.0.0.1", server.port);
      if (fd < 0) return state.SkipWithError("a flood connection failed");
      flood.fds.push_back(fd);
      send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    }
    const auto start = Clock::now();
    for (auto next = start; Clock::now() - start < 16s; next += 500ms) {
      for (int fd : flood.fds) send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      const auto in = Clock::now() - start;
      if (early < 0 && in >= 1s) early = timedRequest("127.0.0.1", server.port, places);
      if (late < 0 && in >= 15s) late = timedRequest("127.0.0.1", server.port, places);
      std::this_thread::sleep_until(next + 500ms);
    }
    stillOpen = 0;
    for (int fd : flood.fds) {
      char byte;
      const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++stillOpen;
    }
    state.SetIterationTime(std::max(early, late) / 1000);
  }
  state.counters["request_1s_ms"] = early;
  state.counters["request_15s_ms"] = late;
  state.counters["still_open_16s"] = stillOpen;
  state.counters["peak_rss_MB"] = statusMiB(server.pid, "VmHWM");
}
BENCHMARK(BM_RequestUnderTricklingFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
