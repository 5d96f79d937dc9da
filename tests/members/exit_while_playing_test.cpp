// Quitting `fishmap` while a member's video plays: the process ends cleanly, with exit status 0
// and nothing from the allocator, every time. The member page that still observes its player is
// let go while the process exits; what it removes its observer from must still be there.
//
// The host runs as a person runs it, a separate process against the test's reference server.
// A fault of this kind shows in some runs only, so each case runs several times, with the
// allocator's per-thread cache off: a freed block is then reused and checked at once, and a
// block touched after it was freed aborts most runs instead of a few.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 8;

constexpr const char* kSignIn = R"(idle
wait 0.5
tap #212
type ion.popescu@example.com
toolbar next
type undita2014
toolbar done
tap Autentificare
idle
wait 3
idle
)";

struct PlayingPage {
  const char* name;
  const char* reach;  // from the map, signed in, to a member page whose third section is videos
};

void PrintTo(const PlayingPage& page, std::ostream* out) { *out << page.name; }

const PlayingPage kPlayingPages[] = {
    {"OwnPage", "drawer right\nwait 1\ntap Profilul meu\nwait 1\nidle\n"},
    {"AMembersPage", "tab 3\nwait 1\nidle\nrow 0 1\nwait 1\nidle\n"},
};

class QuitWhilePlaying : public ScenarioTest, public ::testing::WithParamInterface<PlayingPage> {
 protected:
  struct Run {
    int status = -1;
    std::string err;
  };

  Run runFishmap(const fs::path& script, const fs::path& dir) {
    const fs::path phone = dir / "phone";
    fs::remove_all(phone);
    const std::string command = std::string("GLIBC_TUNABLES=glibc.malloc.tcache_count=0 ") + FISHMAP_EXE +
                                " --clock manual --server " + serverAddress() +
                                " --home " + phone.string() + " --script " + script.string() + " </dev/null >" +
                                (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int raw = std::system(command.c_str());
    Run run;
    // The shell reports a child that a signal ended as 128 + the signal (an abort is 134).
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    std::ifstream in(dir / "err.txt");
    std::stringstream err;
    err << in.rdbuf();
    run.err = err.str();
    return run;
  }
};

TEST_P(QuitWhilePlaying, TheApplicationEndsCleanlyEveryTime) {
  const fs::path dir = fs::path(home).parent_path() / "quit";
  fs::create_directories(dir);
  const fs::path script = dir / "play-and-quit.fms";
  std::ofstream(script) << kSignIn << GetParam().reach
                        << "expect-state memberPage.sections [\"Locații\", \"Fotografii\", \"Video-uri\"]\n"
                           "scroll 2 0\n"
                           "tap #10000\n"
                           "wait 1\n"
                           "expect-state memberPage.playing true\n"
                           "quit\n";
  for (int i = 0; i < kRuns; ++i) {
    Run run = runFishmap(script, dir);
    ASSERT_EQ(run.status, 0) << "run " << i + 1 << " of " << kRuns << "\n" << run.err;
    for (const char* complaint : {"double free", "free():", "corrupted", "Sanitizer"})
      ASSERT_EQ(run.err.find(complaint), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, QuitWhilePlaying, ::testing::ValuesIn(kPlayingPages),
                         [](const ::testing::TestParamInfo<PlayingPage>& info) { return info.param.name; });

}  // namespace
}  // namespace tk::testing
