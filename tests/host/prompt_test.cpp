// Lines typed or piped into `fishmap`: on the real clock time runs while the host waits for the
// next line, and at a terminal the application's console lines are marked and kept off the
// prompt's line.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "app/terminal.h"
#include "tests/host/child_process.h"
#include "tests/host/reference_server.h"
#include "tests/host/test_folder.h"

namespace fm::testing {
namespace {

namespace fs = std::filesystem;

// A seeded member, signed in by hand.
const char* kSignIn =
    "tap Adresa de e-mail\n"
    "type ion.popescu@example.com\n"
    "toolbar next\n"
    "type undita2014\n"
    "toolbar done\n"
    "tap Autentificare\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The last screen dump printed, from its window's line on.
std::string lastScreen(const std::string& out) {
  std::size_t at = out.rfind("Window (");
  return at == std::string::npos ? std::string() : out.substr(at);
}

class Prompt : public InTestFolder {
 protected:
  std::vector<std::string> fishmap(const std::string& server) {
    return {FISHMAP_EXE, "--server", server, "--home", (dir / "home").string()};
  }
};

TEST(Terminal, AConsoleLineWhileThePromptWaitsGoesUnderItMarkedAndThePromptComesBack) {
  std::ostringstream screen;  // what the person sees: both outputs on one terminal
  fm::host::Terminal terminal(screen, screen, "fishmap> ", true);
  terminal.consoleLine("za login status is 203");  // at launch, before any prompt
  terminal.showPrompt();
  terminal.consoleLine("sync for the first time");  // while the prompt waits
  terminal.lineTaken();  // the person's line ends with their return key
  terminal.consoleLine("CREEAZA LOADER-UL");  // while the line runs
  terminal.showPrompt();
  EXPECT_EQ(screen.str(),
            "console: za login status is 203\n"
            "fishmap> \n"
            "console: sync for the first time\n"
            "fishmap> "  // (the person's line and return key would stand here)
            "console: CREEAZA LOADER-UL\n"
            "fishmap> ");
}

TEST(Terminal, WithoutATerminalConsoleLinesAreWrittenAsTheyAre) {
  std::ostringstream out, err;
  fm::host::Terminal terminal(out, err, "", false);
  terminal.showPrompt();
  terminal.consoleLine("za login status is 203");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "za login status is 203\n");
}

TEST(Terminal, ConsoleLinesFromManyThreadsStayWhole) {
  std::ostringstream screen;
  fm::host::Terminal terminal(screen, screen, "fishmap> ", true);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&terminal, t] {
      for (int i = 0; i < 200; ++i) terminal.consoleLine("worker " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (int i = 0; i < 200; ++i) {
    terminal.showPrompt();
    terminal.lineTaken();
  }
  for (auto& w : writers) w.join();
  // Each console line comes whole, marked, ending its line; none is lost.
  const std::string text = screen.str();
  std::vector<int> next(4, 0);
  for (std::size_t at = text.find(fm::host::kConsoleMark); at != std::string::npos;
       at = text.find(fm::host::kConsoleMark, at + 1)) {
    std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(at, end - at);
    int t = line.size() > 16 ? line[16] - '0' : -1;
    ASSERT_TRUE(t >= 0 && t < 4) << line;
    EXPECT_EQ(line, "console: worker " + std::to_string(t) + " line " + std::to_string(next[t]));
    ++next[t];
  }
  EXPECT_EQ(next, (std::vector<int>{200, 200, 200, 200}));
}

TEST_F(Prompt, OnTheRealClockTimeRunsBetweenPipedLines) {
  ReferenceServer server(dir / "server");
  ASSERT_FALSE(server.address().empty());
  ChildProcess phone(fishmap(server.address()), ChildProcess::Wiring::Pipes);
  ASSERT_TRUE(phone.started());
  phone.write(std::string(kSignIn) + "expect-state loginStatus 201\n");
  // The first synchronisation's loader sinks and goes once its animations have run: no line
  // moves time, yet the screen catches up while the host waits for the next line.
  bool gone = false;
  for (int screens = 1; !gone && screens <= 600; ++screens) {
    phone.write("screen\n");
    ASSERT_TRUE(phone.readUntil([&](const std::string& out) {
      return count(out, "Window (") == static_cast<std::size_t>(screens) && out.back() == '\n';
    })) << phone.out();
    gone = lastScreen(phone.out()).find("Loader (") == std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(gone) << lastScreen(phone.out());
  phone.write("expect-state appStatus 101\nquit\n");
  EXPECT_EQ(phone.wait(), 0) << phone.out() << phone.err();
  EXPECT_EQ(phone.out().find("error:"), std::string::npos) << phone.out();
}

TEST_F(Prompt, APipedLineThatFailsIsReportedAndTheExitStatusSaysSo) {
  RunResult run = runToEnd({FISHMAP_EXE, "--clock", "manual", "--home", (dir / "home").string()},
                           "frobnicate\nstate\n", dir.string());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("error: frobnicate: unknown command"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"loginStatus\""), std::string::npos) << run.out;  // the next line ran
  run = runToEnd({FISHMAP_EXE, "--clock", "manual", "--home", (dir / "home").string()}, "state\nquit\nfrobnicate\n",
                 dir.string());
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST_F(Prompt, AtATerminalConsoleLinesAreMarkedAndNeverFollowThePrompt) {
  ReferenceServer server(dir / "server");
  ASSERT_FALSE(server.address().empty());
  ChildProcess phone(fishmap(server.address()), ChildProcess::Wiring::Terminal);
  ASSERT_TRUE(phone.started());
  ASSERT_TRUE(phone.readUntil([](const std::string& out) { return out.find("fishmap> ") != std::string::npos; }))
      << phone.out();
  // The person types each line at the prompt. Signed in, the map's first synchronisation writes
  // its console lines, some while the person is at the prompt.
  std::istringstream typed(kSignIn);
  std::size_t prompts = 1;
  for (std::string line; std::getline(typed, line); ++prompts) {
    ASSERT_TRUE(phone.readUntil([&](const std::string& out) { return count(out, "fishmap> ") >= prompts; }))
        << phone.out();
    phone.write(line + "\n");
  }
  ASSERT_TRUE(phone.readUntil([](const std::string& out) {
    return out.find("loAD INFORMATION from core data") != std::string::npos;
  })) << phone.out();
  phone.write("quit\n");
  EXPECT_EQ(phone.wait(), 0) << phone.out();

  int console = 0;
  for (const auto& line : linesOf(phone.out())) {
    bool marked = line.rfind(fm::host::kConsoleMark, 0) == 0;
    console += marked;
    for (const char* said : {"za login status is", "sync for the first time", "loAD INFORMATION from core data"})
      if (line.find(said) != std::string::npos) {
        EXPECT_TRUE(marked) << line;
      }
    // A console line never runs on from the prompt or from a command's answer.
    EXPECT_TRUE(marked || line.find(fm::host::kConsoleMark) == std::string::npos) << line;
  }
  EXPECT_GE(console, 3) << phone.out();
}

}  // namespace
}  // namespace fm::testing
