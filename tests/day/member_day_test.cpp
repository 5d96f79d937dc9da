// The member's day scripts of app/scripts/, run line by line as `fishmap --clock manual --script`
// runs them, against the fixture's reference server. What happens around the phone is written in
// the scripts too and done here: "server stop" and "server start" stop the reference server and
// start it again on its port over the same data; "relaunch" ends the application and opens it
// again over the same home, as when the phone ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/script.h"
#include "platform/foundation/calendar.h"
#include "platform/render/bitmap.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

std::string lastLines(const std::string& text, int count) {
  std::size_t at = text.size();
  while (count-- > 0 && at > 0) {
    std::size_t nl = text.rfind('\n', at - 1);
    if (nl == std::string::npos) return text;
    at = nl;
  }
  return text.substr(at);
}

class MemberDay : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    // FISHMAP_DAY_SHOTS keeps the screenshots for a person to look at; otherwise they go with
    // the test's folder.
    const char* keep = std::getenv("FISHMAP_DAY_SHOTS");
    options.shots = keep && *keep ? std::string(keep) : home + "-shots";
  }

  // Runs the script and fails at its first failing line, naming it.
  void runDay(const std::string& name) {
    const std::string path = std::string(FISHMAP_SOURCE_DIR) + "/app/scripts/" + name;
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;
    // The scripts name their files (a photo to pick) from the repository's root, as the main job
    // runs them.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(FISHMAP_SOURCE_DIR);
    struct Back {
      std::filesystem::path to;
      ~Back() { std::filesystem::current_path(to); }
    } back{here};
    boot();
    std::ostringstream out;
    fm::automation::ScriptRunner runner(out);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line == "server stop") {
        stopServer();
      } else if (line == "server start") {
        restartServer();
      } else if (line == "relaunch") {
        // The phone's clock runs on while the application is away; a launch on the manual clock
        // would otherwise start it at its default time again.
        options.now = fm::calendar::format(fm::Date::now(), "yyyy-MM-dd'T'HH:mm:ss");
        relaunch();
      } else {
        auto one = runner.runOne(line, number);
        ASSERT_TRUE(one.ok) << name << ": " << one.message << "\nwhat the script printed last:\n"
                            << lastLines(out.str(), 60);
        if (one.quit) break;
        if (line.rfind("shot ", 0) == 0) shots.push_back(line.substr(5));
      }
      ++linesRun;
    }
  }

  // Every screenshot the script took is a picture of the phone's screen.
  void expectShots(std::size_t atLeast) {
    EXPECT_GE(shots.size(), atLeast);
    for (const auto& name : shots) {
      auto png = fm::render::readPng(options.shots + "/" + name);
      ASSERT_TRUE(png.ok()) << name << ": " << png.error().message;
      // The phone's screen at scale 2, upright or turned.
      EXPECT_EQ(std::min(png->width, png->height), 640) << name;
      EXPECT_EQ(std::max(png->width, png->height), 1136) << name;
    }
  }

  int linesRun = 0;
  std::vector<std::string> shots;
};

TEST_F(MemberDay, TheWholeDayPasses) {
  runDay("member-day.fms");
  EXPECT_GT(linesRun, 50);
  expectShots(12);
}

TEST_F(MemberDay, TheDayGoesOnWhileTheServerIsStoppedAndCatchesUpAfter) {
  runDay("server-restart-day.fms");
  EXPECT_GT(linesRun, 50);
  expectShots(9);
}

}  // namespace
}  // namespace tk::testing
