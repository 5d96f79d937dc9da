// Every program the build makes answers --help with its usage and ends well, and takes an option it
// does not know for what it is.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host/child_process.h"
#include "tests/host/test_folder.h"

namespace fm::testing {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* path;
  const char* usage;  // how its usage begins
};

const Program kPrograms[] = {
    {FISHMAP_EXE, "usage: fishmap [options]"},
    {FISHMAP_MAKE_IMAGES_EXE, "usage: fishmap-make-images <bundle folder>"},
    {FISHMAP_MAKE_SOUNDS_EXE, "usage: fishmap-make-sounds <bundle folder>"},
    {FISHMAP_MAKE_PREPOPULATED_EXE, "usage: fishmap-make-prepopulated <places.json> <members.json> <out.sqlite>"},
};

using Usage = InTestFolder;

TEST_F(Usage, HelpPrintsTheUsageOnStandardOutputAndEndsWell) {
  for (const auto& program : kPrograms) {
    for (const char* flag : {"--help", "-h"}) {
      RunResult run = runToEnd({program.path, flag}, "", dir.string());
      EXPECT_EQ(run.status, 0) << program.path << " " << flag << ": " << run.err;
      EXPECT_EQ(run.out.rfind(program.usage, 0), 0u) << program.path << " " << flag << ": " << run.out;
      EXPECT_EQ(run.err, "") << program.path << " " << flag;
    }
  }
  // Nothing was made: a tool that takes a folder did not take "--help" for one.
  EXPECT_TRUE(fs::is_empty(dir)) << fs::begin(fs::directory_iterator(dir))->path();
}

TEST_F(Usage, AnUnknownOptionOrAMissingArgumentIsRefusedWithTheUsage) {
  for (const auto& program : kPrograms) {
    RunResult unknown = runToEnd({program.path, "--frobnicate"}, "", dir.string());
    EXPECT_EQ(unknown.status, 2) << program.path;
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos) << program.path << ": " << unknown.err;
    EXPECT_NE(unknown.err.find(program.usage), std::string::npos) << program.path << ": " << unknown.err;
    EXPECT_EQ(unknown.out, "") << program.path;
  }
  for (const auto& program : kPrograms) {
    if (std::string(program.path) == FISHMAP_EXE) continue;  // it needs no argument
    RunResult bare = runToEnd({program.path}, "", dir.string());
    EXPECT_EQ(bare.status, 2) << program.path;
    EXPECT_NE(bare.err.find(program.usage), std::string::npos) << program.path << ": " << bare.err;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace fm::testing
