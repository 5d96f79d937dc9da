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
#include "platform/render/bitmap.h"
#include "platform/render/renderer.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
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
    // FISHMAP_DAY_SHOTS=<folder> keeps the screenshots for a person to look at.
    const char* keep = std::getenv("FISHMAP_DAY_SHOTS");
    keepShots = keep && *keep;
    if (keepShots) options.shots = keep;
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
        relaunch();
      } else if (!keepShots && line.rfind("shot ", 0) == 0) {
        auto window = fm::ui::Application::shared().keyWindow();
        ASSERT_TRUE(window) << name << ": line " << number;
        expectScreen(fm::render::renderWindow(*window), line);
        shots.push_back(line.substr(5));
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

  // A picture of the whole phone screen at scale 2, upright or turned, with something drawn on
  // it (not one flat colour).
  static void expectScreen(const fm::render::Bitmap& picture, const std::string& what) {
    EXPECT_EQ(std::min(picture.width, picture.height), 640) << what;
    EXPECT_EQ(std::max(picture.width, picture.height), 1136) << what;
    if (picture.empty()) return;
    const std::uint8_t* first = picture.at(0, 0);
    bool varied = false;
    for (int y = 0; y < picture.height && !varied; y += 16)
      for (int x = 0; x < picture.width && !varied; x += 16)
        varied = !std::equal(first, first + 4, picture.at(x, y));
    EXPECT_TRUE(varied) << what << ": the picture is one flat colour";
  }

  // Every `shot` line showed the phone's screen. The pictures are written only when a person
  // asked to keep them: encoding them would be most of the test's time.
  void expectShots(std::size_t atLeast) {
    EXPECT_GE(shots.size(), atLeast);
    if (!keepShots) return;
    for (const auto& name : shots) {
      auto png = fm::render::readPng(options.shots + "/" + name);
      ASSERT_TRUE(png.ok()) << name << ": " << png.error().message;
      expectScreen(*png, name);
    }
  }

  bool keepShots = false;
  int linesRun = 0;
  std::vector<std::string> shots;
};

TEST_F(MemberDay, TheWholeDayPasses) {
  runDay("member-day.fms");
  EXPECT_GT(linesRun, 50);
  expectShots(50);
}

TEST_F(MemberDay, TheDayGoesOnWhileTheServerIsStoppedAndCatchesUpAfter) {
  runDay("server-restart-day.fms");
  EXPECT_GT(linesRun, 50);
  expectShots(12);
}

}  // namespace
}  // namespace tk::testing
