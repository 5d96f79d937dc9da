// The examples of server/README.md, run as written (from a folder laid out like the repository
// after a build) against a fresh server.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/files.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

// The text of every ```sh block, in order.
std::string shellBlocks(const std::string& markdown) {
  std::istringstream in(markdown);
  std::string line, out;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```sh") {
      inside = true;
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      out += line + "\n";
    }
  }
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ServerReadme, EveryExampleRunsAsWritten) {
  auto readme = fm::files::readText(std::string(FISHMAP_SOURCE_DIR) + "/server/README.md");
  ASSERT_TRUE(readme.ok());
  const std::string script = shellBlocks(*readme);
  ASSERT_FALSE(script.empty());

  namespace fs = std::filesystem;
  const fs::path root = freshFolder("checkout");
  fs::create_directories(root / "build/server");
  fs::create_symlink(FISHMAP_SERVER_EXECUTABLE, root / "build/server/fishmap-server");
  fs::create_directory_symlink(fs::path(FISHMAP_SOURCE_DIR) / "resources", root / "resources");
  // The script stops at its first failure (bash -e) and would leave its server running and its
  // data folder behind: whatever of them is still there goes when it ends, however it ends.
  std::ofstream(root / "examples.sh")
      << "trap 'kill $(jobs -p) 2>/dev/null || true; if [ -n \"${data:-}\" ]; then rm -rf \"$data\"; fi' EXIT\n"
      << script;

  const std::string out = (root / "out.txt").string();
  const std::string command =
      "cd '" + root.string() + "' && timeout 60 bash -e examples.sh > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  auto printed = fm::files::readText(out);
  ASSERT_TRUE(printed.ok());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << *printed;
  EXPECT_NE(printed->find("{\"valid\":true,\"locations\":[{"), std::string::npos) << *printed;
  EXPECT_NE(printed->find("{\"valid\":true,\"users\":[{"), std::string::npos) << *printed;
  // Both sign-ins and the new account were accepted, and the link confirmed it.
  EXPECT_EQ(occurrences(*printed, "\"valid\":true"), 5u) << *printed;
  EXPECT_NE(printed->find("Contul a fost activat."), std::string::npos) << *printed;
}

}  // namespace
}  // namespace fishmap::server::testing
