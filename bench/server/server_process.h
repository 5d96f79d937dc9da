#pragma once

// The fishmap-server executable in a process of its own (so that its memory is its own), over
// a folder holding `data/` and `settings.json`, and what the system says of its memory.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fishmap::bench {

inline double statusMiB(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(std::string(key) + ":", 0) == 0) return std::stod(line.substr(std::string(key).size() + 1)) / 1024;
  return -1;
}

// A folder of this run's own (two runs at once keep apart), removed when the run ends.
struct RunFolder {
  explicit RunFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {}
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  explicit ServerProcess(const std::string& root) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string data = root + "/data", settings = root + "/settings.json";
      execl(FISHMAP_SERVER_EXECUTABLE, FISHMAP_SERVER_EXECUTABLE, "--port", "0", "--data", data.c_str(),
            "--settings", settings.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[128] = {0};
    if (fgets(line, sizeof line, stream)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
    fclose(stream);
  }
  ~ServerProcess() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
};

}  // namespace fishmap::bench
