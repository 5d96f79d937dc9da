#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/registry.h"
#include "platform/automation/script.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"

namespace fm::automation {
namespace {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
    dispatch::runloop::reset();
    registerBuiltinCommands();
    log::setEcho(false);
    log::clearCaptured();
    calls = 0;
    registerCommand("count", [this](const Command&) -> Result<std::string> {
      ++calls;
      return "counted " + std::to_string(calls);
    });
    registerCommand("boom", [](const Command& c) -> Result<std::string> {
      return Error{"test", 1, "it broke on " + c.rest};
    });
  }
  void TearDown() override {
    unregisterCommand("count");
    unregisterCommand("boom");
    unregisterCommand("state");
    declarePendingCommand("state", "state", "the application");
    log::setEcho(true);
  }
  ScriptOutcome run(const std::string& script) {
    std::istringstream in(script);
    return ScriptRunner(out).runScript(in);
  }
  std::ostringstream out;
  int calls = 0;
};

TEST_F(ScriptTest, RunsEveryLineAndPrintsOutput) {
  auto outcome = run("count\n# comment\n\ncount\n");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.linesRun, 2);
  EXPECT_EQ(out.str(), "counted 1\ncounted 2\n");
}

TEST_F(ScriptTest, StopsAtTheFirstFailingLineAndNamesIt) {
  struct Case {
    const char* script;
    int line;
    const char* message;
    int callsBefore;
  } cases[] = {
      {"count\nfrobnicate now\ncount\n", 2, "line 2: frobnicate now: unknown command \"frobnicate\"", 1},
      {"count\ncount\n  boom here\ncount\n", 3, "line 3: boom here: it broke on here", 2},
      {"tap \"never closed\n", 1, "line 1: tap \"never closed: unterminated quote", 0},
      {"wait soon\n", 1, "line 1: wait soon: usage: wait <seconds>", 0},
      {"map camera 45 25 5\n", 1, "\"map\" is not available yet: the map component is not in this build", 0},
      {"cast\n", 1, "\"cast\" is not available yet: the device sensors", 0},
  };
  for (const auto& c : cases) {
    calls = 0;
    auto outcome = run(c.script);
    EXPECT_FALSE(outcome.ok) << c.script;
    EXPECT_EQ(outcome.failedLine, c.line) << c.script;
    EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
    EXPECT_EQ(calls, c.callsBefore) << c.script;
  }
}

TEST_F(ScriptTest, ByteOrderMarkAndWindowsLineEndsAreIgnored) {
  auto outcome =
      run("\xEF\xBB\xBF"
          "count\r\ncount\r\n");
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(calls, 2);
}

TEST_F(ScriptTest, QuitEndsTheScript) {
  auto outcome = run("count\nquit\ncount\n");
  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(outcome.quit);
  EXPECT_EQ(calls, 1);
}

TEST_F(ScriptTest, PromptReportsFailuresAndGoesOn) {
  std::istringstream in("boom x\ncount\nquit\ncount\n");
  auto outcome = ScriptRunner(out).runPrompt(in, "> ");
  EXPECT_TRUE(outcome.quit);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(out.str().find("error: boom x: it broke on x"), std::string::npos);
}

TEST_F(ScriptTest, WaitMovesTheManualClockOnly) {
  bool fired = false;
  dispatch::after(1.0, [&] { fired = true; });
  EXPECT_TRUE(run("wait 0.5\n").ok);
  EXPECT_FALSE(fired);
  EXPECT_TRUE(run("idle\n").ok);
  EXPECT_FALSE(fired);
  EXPECT_TRUE(run("wait 0.5\n").ok);
  EXPECT_TRUE(fired);
  EXPECT_DOUBLE_EQ(dispatch::runloop::now(), 1.0);
}

TEST_F(ScriptTest, WaitRefusesWhatIsNotADurationOrTooLong) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"wait", "usage: wait <seconds>"},      {"wait -1", "usage: wait <seconds>"},
      {"wait soon", "usage: wait <seconds>"}, {"wait 1 2", "usage: wait <seconds>"},
      {"wait 1e12", "at most 86400 seconds"}, {"wait inf", "usage: wait <seconds>"},
  };
  for (const auto& c : cases) {
    ScriptOutcome outcome = run(std::string(c.line) + "\n");
    EXPECT_FALSE(outcome.ok) << c.line;
    EXPECT_EQ(outcome.failedLine, 1) << c.line;
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << c.line << ": " << outcome.message;
  }
  EXPECT_DOUBLE_EQ(dispatch::runloop::now(), 0.0);  // the clock did not move
  EXPECT_TRUE(run("wait 86400\n").ok);
}

TEST_F(ScriptTest, LogPrintsNewLinesOnceAndExpectLogSearchesAll) {
  log::line("Unresolved error one");
  EXPECT_TRUE(run("log\n").ok);
  EXPECT_EQ(out.str(), "Unresolved error one\n");
  out.str("");
  EXPECT_TRUE(run("log\n").ok);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(run("expect-log error one\n").ok);
  auto missing = run("expect-log nothing like this\n");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("no console line contains \"nothing like this\""), std::string::npos);
}

TEST_F(ScriptTest, ExpectStateComparesJsonValuesByKeyPath) {
  registerCommand("state", [](const Command&) -> Result<std::string> {
    return std::string(
        R"({"appStatus": 101, "isJustVisiting": false, "infoUser": [{"id": "4", "nume": "Ion"}],
                          "ratio": 0.5, "name": "Știucă"})");
  });
  struct Case {
    const char* line;
    bool ok;
    const char* message;
  } cases[] = {
      {"expect-state appStatus 101", true, ""},
      {"expect-state appStatus 101.0", true, ""},
      {"expect-state ratio 0.5", true, ""},
      {"expect-state isJustVisiting false", true, ""},
      {"expect-state isJustVisiting 0", false, "is false, not 0"},
      {"expect-state infoUser.0.nume \"Ion\"", true, ""},
      {"expect-state name \"Știucă\"", true, ""},
      {"expect-state appStatus 103", false, "state \"appStatus\" is 101, not 103"},
      {"expect-state loginStatus 201", false, "the state has no \"loginStatus\""},
      {"expect-state appStatus {oops", false, "not JSON"},
      {"expect-state appStatus", false, "usage"},
  };
  for (const auto& c : cases) {
    auto outcome = run(std::string(c.line) + "\n");
    EXPECT_EQ(outcome.ok, c.ok) << c.line << ": " << outcome.message;
    if (!c.ok) {
      EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
    }
  }
}

TEST_F(ScriptTest, ExpectStateWithoutTheApplicationSaysSo) {
  auto outcome = run("expect-state appStatus 101\n");
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.message.find("\"state\" is not available yet: the application"), std::string::npos);
}

TEST_F(ScriptTest, RegisteringReplacesAPendingCommand) {
  registerCommand("state", [](const Command&) -> Result<std::string> { return std::string("{}"); });
  declarePendingCommand("state", "state", "the application");  // a late declaration keeps the provider
  EXPECT_TRUE(run("state\n").ok);
  EXPECT_EQ(out.str(), "{}\n");
}

TEST_F(ScriptTest, HelpListsUsages) {
  EXPECT_TRUE(run("help\n").ok);
  EXPECT_NE(out.str().find("wait <seconds>"), std::string::npos);
  EXPECT_NE(out.str().find("accel <x> <y> <z>"), std::string::npos);
}

}  // namespace
}  // namespace fm::automation
