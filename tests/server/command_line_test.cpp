// The executable as scripts use it: the one line on standard output names the port.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/foundation/files.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

TEST(CommandLine, AnnouncesItsPortAndServesWithTheSettingsToken) {
  const std::string seed = freshFolder("seed");
  const std::string data = freshFolder("data");
  writeSmallSeed(seed);
  ASSERT_TRUE(fm::files::writeAtomically(seed + "/../settings.json",
                                         std::string(R"({"apiToken": ")") + kToken +
                                             R"(", "socialAccountPassword": ")" + kSocialPassword + R"("})")
                  .ok());

  const std::string logPath = data + "/../server.log";
  const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(logFd, 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(out[1], STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(logFd);
    execl(FISHMAP_SERVER_EXECUTABLE, FISHMAP_SERVER_EXECUTABLE, "--port", "0", "--data", data.c_str(),
          "--seed", seed.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(logFd);
  FILE* stream = fdopen(out[0], "r");
  char line[256] = {0};
  const bool gotLine = fgets(line, sizeof line, stream) != nullptr;
  const std::string first = line;
  int port = 0;
  if (gotLine) std::sscanf(line, "listening on 127.0.0.1:%d", &port);

  HttpResult places;
  if (port > 0) {
    httplib::Client client("127.0.0.1", port);
    places = toResult(client.Post("/mobileApi/locations/getAllLocations",
                                  formEncode(withToken({{"date", "19700101"}})),
                                  "application/x-www-form-urlencoded"));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Nothing else was written to standard output: the log went to standard error.
  char rest[64];
  const bool more = fgets(rest, sizeof rest, stream) != nullptr;
  fclose(stream);

  ASSERT_TRUE(gotLine);
  EXPECT_GT(port, 0) << first;
  EXPECT_EQ(places.status, 200);
  EXPECT_EQ(places.json["locations"].count(), 3u);
  EXPECT_FALSE(more);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto log = fm::files::readText(logPath);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("POST /mobileApi/locations/getAllLocations 200"), std::string::npos);
  EXPECT_EQ(log->find(kToken), std::string::npos);
}

TEST(CommandLine, RefusesToStartWithoutItsSettings) {
  const std::string seed = freshFolder("seed");
  const std::string data = freshFolder("data");
  writeSmallSeed(seed);
  const std::string command = std::string(FISHMAP_SERVER_EXECUTABLE) + " --port 0 --data " + data +
                              " --seed " + seed + " --settings " + seed + "/missing.json 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace
}  // namespace fishmap::server::testing

namespace fishmap::server::testing {
namespace {

TEST(CommandLine, HelpPrintsTheUsageAndSucceeds) {
  const std::string out = freshFolder("help") + "/out.txt";
  const int status =
      std::system((std::string(FISHMAP_SERVER_EXECUTABLE) + " --help > " + out + " 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto text = fm::files::readText(out);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->rfind("usage: fishmap-server --port N --data DIR", 0), 0u) << *text;
  EXPECT_NE(text->find("--settings FILE"), std::string::npos);
}

}  // namespace
}  // namespace fishmap::server::testing
