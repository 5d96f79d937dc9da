// The host program run as a person runs it: a script file, its exit status and what it prints.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/bitmap.h"
#include "tests/host/test_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class HostScript : public fm::testing::InTestFolder {
 protected:
  Outcome runScript(const std::string& script, const std::string& extra = "") {
    fs::path file = dir / "script.fms";
    std::ofstream(file) << script;
    return runArgs("--clock manual --home " + (dir / "home").string() + " --shots " +
                   (dir / "shots").string() + " --script " + file.string() + " " + extra);
  }

  Outcome runArgs(const std::string& args) {
    std::string command = std::string(FISHMAP_EXE) + " " + args + " </dev/null >" +
                          (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read(dir / "out.txt");
    run.err = read(dir / "err.txt");
    return run;
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(HostScript, UnknownCommandStopsTheScriptWithItsLineNumber) {
  Outcome run = runScript("screen\n# a comment\nfrobnicate the map\nshot never.png\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 3: frobnicate the map: unknown command \"frobnicate\""), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "shots" / "never.png"));
}

TEST_F(HostScript, MissingViewStopsTheScriptWithItsLineNumber) {
  Outcome run = runScript("idle\ntap Trimite comentariu\nshot never.png\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 2: tap Trimite comentariu: no visible view shows \"Trimite comentariu\""),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "shots" / "never.png"));
}

TEST_F(HostScript, ApplicationCommandsAnswerWhatTheyCannotDo) {
  Outcome run = runScript("idle\nsocial cancel\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 2: social cancel: no social sign-in is waiting for an answer"),
            std::string::npos)
      << run.err;
  run = runScript("accel 0 -1 0\nlocation 45.7 25.7\nmap spin\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 3: map spin:"), std::string::npos) << run.err;
}

TEST_F(HostScript, ScriptThatPassesPrintsTheScreenAndWritesTheShot) {
  Outcome run = runScript("idle\nscreen\nwait 0.5\nshot start.png\nquit\nfrobnicate\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Window (0,0 320x568)", 0), 0u) << run.out;
  auto png = fm::render::readPng((dir / "shots" / "start.png").string());
  ASSERT_TRUE(png.ok()) << png.error().message;
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 1136);
  // A fresh install shows the sign-in screen over the application, on its dark background.
  EXPECT_LT(png->at(320, 600)[0], 100);
}

TEST_F(HostScript, ThePhonesTimeStartsAtNowAndMovesWithWaitAndClock) {
  Outcome run = runScript("clock\nwait 21600\nclock\nclock 2014-06-03T08:30\nclock\n",
                          "--now 2014-06-02T10:00 --tz Europe/Bucharest");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2014-06-02T10:00:00\n2014-06-02T16:00:00\n2014-06-03T08:30:00\n") << run.out;
  run = runScript("clock\nclock 2014-05-31T10:00\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "2014-06-01T10:00:00\n") << run.out;  // the default start
  EXPECT_NE(run.err.find("line 2: clock 2014-05-31T10:00: clock: the phone's time only moves forward"),
            std::string::npos)
      << run.err;
}

TEST_F(HostScript, ScreenSizeOptionChangesTheWindow) {
  Outcome run = runScript("screen\n", "--screen 375x667");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Window (0,0 375x667)", 0), 0u) << run.out;
}

TEST_F(HostScript, BadOptionsAndMissingScriptAreClear) {
  Outcome bad = runArgs("--clock sideways");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--clock: \"sideways\" is neither manual nor real"), std::string::npos) << bad.err;
  Outcome missing = runArgs("--clock manual --home " + (dir / "home").string() + " --script " +
                            (dir / "nope.fms").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
}

TEST_F(HostScript, PipedPromptReportsFailuresAndKeepsGoing) {
  std::ofstream(dir / "in.txt") << "frobnicate\nscreen\nquit\n";
  std::string command = std::string(FISHMAP_EXE) + " --clock manual --home " + (dir / "home").string() +
                        " <" + (dir / "in.txt").string() + " >" + (dir / "out.txt").string() + " 2>" +
                        (dir / "err.txt").string();
  int raw = std::system(command.c_str());
  std::string out = read(dir / "out.txt");
  EXPECT_TRUE(WIFEXITED(raw));
  EXPECT_NE(out.find("error: frobnicate: unknown command"), std::string::npos) << out;
  EXPECT_NE(out.find("Window (0,0 320x568)"), std::string::npos) << out;
}

}  // namespace
