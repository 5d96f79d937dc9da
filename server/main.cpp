// fishmap-server --port N --data DIR [--seed DIR] [--host 127.0.0.1] [--settings FILE]
//
// Serves the application's requests on a loopback port. The one line on standard output is
// "listening on HOST:PORT", so a script that asked for port 0 learns the port it got; the log
// (requests, confirmation links) goes to standard error, so a script that reads only that first
// line never stalls the server on a full pipe.

#include <malloc.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/server.h"

#ifndef FISHMAP_DEFAULT_SEED_DIR
#define FISHMAP_DEFAULT_SEED_DIR ""
#endif

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

constexpr const char* kUsage =
    "usage: fishmap-server --port N --data DIR [--seed DIR] [--host 127.0.0.1] [--settings FILE]\n";

int usage(const std::string& problem) {
  std::cerr << "fishmap-server: " << problem << "\n" << kUsage;
  return 2;
}

int help() {
  std::cout << kUsage
            << "\n"
               "Serves the application's requests over HTTP, with its data in SQLite.\n"
               "  --port N         the loopback port; 0 picks a free one\n"
               "  --data DIR       the database and stored pictures; a new folder is filled from the seed\n"
               "  --seed DIR       the seed folder (default: the repository's resources/seed)\n"
               "  --host ADDRESS   the address to listen on (default 127.0.0.1)\n"
               "  --settings FILE  where the api token is read (default: settings.json beside the seed)\n"
               "  --help           this text\n"
               "\n"
               "Standard output carries one line, \"listening on HOST:PORT\"; the log goes to standard error.\n"
               "See server/README.md.\n";
  return 0;
}

// Many clients at once need a descriptor each: take what the system allows.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::string parentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  fishmap::server::Server::Options options;
  std::string seed = FISHMAP_DEFAULT_SEED_DIR;
  std::string settingsPath;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return help();
    if (i + 1 >= argc) return usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (!end || *end != '\0' || port < 0 || port > 65535) return usage("bad port " + value);
      options.port = static_cast<int>(port);
      havePort = true;
    } else if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--seed") {
      seed = value;
    } else if (arg == "--host") {
      options.host = value;
    } else if (arg == "--settings") {
      settingsPath = value;
    } else {
      return usage("unknown option " + arg);
    }
  }
  if (!havePort) return usage("--port is required");
  if (options.dataDir.empty()) return usage("--data is required");
  options.seedDir = seed;
  if (settingsPath.empty()) {
    if (seed.empty()) return usage("--settings is required when there is no seed folder");
    settingsPath = parentOf(seed) + "/settings.json";
  }

  // The api token and the social-account password come from the application's own settings
  // resource, so both sides always agree. Neither is ever printed.
  auto text = fm::files::readText(settingsPath);
  if (!text.ok()) {
    std::cerr << "fishmap-server: cannot read the settings file " << settingsPath << "\n";
    return 1;
  }
  auto settings = fm::json::parse(*text);
  if (!settings.ok() || !(*settings)["apiToken"].isString() || (*settings)["apiToken"].text().empty()) {
    std::cerr << "fishmap-server: the settings file " << settingsPath << " has no \"apiToken\"\n";
    return 1;
  }
  options.apiToken = (*settings)["apiToken"].text();
  const std::string social((*settings)["socialAccountPassword"].text());
  if (!social.empty()) options.socialPasswordMd5 = fm::crypto::md5Hex(social);

  if (auto made = fm::files::makeDirectories(options.dataDir); !made.ok()) {
    std::cerr << "fishmap-server: cannot create " << options.dataDir << "\n";
    return 1;
  }
  std::mutex logMutex;
  options.log = [&logMutex](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cerr << line << std::endl;
  };
  // Buffers of large requests (a photo, a long reply) are mapped for themselves and go back to
  // the system when freed, instead of staying in the allocator's heap after the request.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  raiseDescriptorLimit();
  // A client that hangs up mid-reply must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  fishmap::server::Server server(options);
  if (auto started = server.start(); !started.ok()) {
    std::cerr << "fishmap-server: " << started.error().message << "\n";
    return 1;
  }
  std::cout << "listening on " << (options.host == "0.0.0.0" ? "127.0.0.1" : options.host) << ":"
            << server.port() << std::endl;

  while (!stopRequested) {
    struct timespec pause {
      0, 100'000'000
    };
    nanosleep(&pause, nullptr);
  }
  server.stop();
  return 0;
}
