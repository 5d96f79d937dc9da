// The README's example, run as a newcomer runs it: its `fishmap` command line and its script,
// taken from the README itself, against a fresh reference server. Only the server's address and
// the folders are the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/bitmap.h"
#include "tests/host/child_process.h"
#include "tests/host/reference_server.h"
#include "tests/host/test_folder.h"

namespace fm::testing {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::vector<std::string> command;  // the `fishmap` line, as words
  std::string script;                // the fenced block
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The "### Example" section: its indented `build/app/fishmap ...` line and its fenced script.
Example readmeExample() {
  std::ifstream in(std::string(FISHMAP_SOURCE_DIR) + "/README.md");
  Example example;
  std::string line;
  bool inSection = false, inFence = false;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0 && !inFence) {
      if (inSection) break;
      inSection = line == "### Example";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("```", 0) == 0) {
      if (inFence) break;
      inFence = true;
      continue;
    }
    if (inFence)
      example.script += line + '\n';
    else if (line.rfind("    build/app/fishmap ", 0) == 0)
      example.command = words(line);
  }
  return example;
}

// The value after `option` in the command, which the test points elsewhere.
bool replaceValue(std::vector<std::string>& command, const std::string& option, const std::string& value) {
  for (std::size_t i = 0; i + 1 < command.size(); ++i)
    if (command[i] == option) {
      command[i + 1] = value;
      return true;
    }
  return false;
}

using ReadmeExample = InTestFolder;

TEST_F(ReadmeExample, RunsAsWrittenAgainstAFreshReferenceServer) {
  Example example = readmeExample();
  ASSERT_FALSE(example.command.empty()) << "README.md: no \"    build/app/fishmap ...\" line under \"### Example\"";
  ASSERT_FALSE(example.script.empty()) << "README.md: no fenced script under \"### Example\"";
  ReferenceServer server(dir / "server");
  ASSERT_FALSE(server.address().empty());

  std::vector<std::string> command = example.command;
  command[0] = FISHMAP_EXE;
  ASSERT_TRUE(replaceValue(command, "--server", server.address())) << "the example names no --server";
  ASSERT_TRUE(replaceValue(command, "--home", (dir / "phone").string())) << "the example names no --home";
  std::string scriptName;
  for (std::size_t i = 0; i + 1 < command.size(); ++i)
    if (command[i] == "--script") scriptName = command[i + 1];
  ASSERT_FALSE(scriptName.empty()) << "the example names no --script";
  std::ofstream(dir / scriptName) << example.script;

  // Run from the folder that holds the script, where its relative screenshots land.
  RunResult run = runToEnd(command, "", dir.string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("fishmap: "), std::string::npos) << run.err;

  // Every screenshot it takes is a picture of the phone's screen.
  int shots = 0;
  std::istringstream lines(example.script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("shot ", 0) != 0) continue;
    ++shots;
    auto png = render::readPng((dir / line.substr(5)).string());
    ASSERT_TRUE(png.ok()) << line << ": " << png.error().message;
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 1136);
  }
  EXPECT_GE(shots, 1);
}

}  // namespace
}  // namespace fm::testing
