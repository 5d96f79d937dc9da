#include <unistd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/automation/golden.h"

namespace fm::automation {
namespace {

TEST(LineDiff, MarksRemovedAndAddedLinesAndElidesDistantContext) {
  std::string expected = "a\nb\nc\nd\ne\nf\ng\nh\n";
  std::string actual = "a\nb\nc\nd\ne\nf\nG\nh\n";
  EXPECT_EQ(lineDiff(expected, actual, 1), "  ...\n  f\n- g\n+ G\n  h\n");
  EXPECT_EQ(lineDiff("x\n", "x\ny\n", 2), "  x\n+ y\n");
}

TEST(GoldenText, MatchMissAndMissingFile) {
  if (std::getenv("FISHMAP_REGEN_GOLDEN")) GTEST_SKIP() << "regenerating";
  auto path = std::filesystem::temp_directory_path() / ("fm_golden_text_test-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(path);
  auto missing = checkGoldenText("Window\n", path.string());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("FISHMAP_REGEN_GOLDEN=1"), std::string::npos);
  { std::ofstream(path) << "Window\n  Label \"Harta\"\n"; }
  EXPECT_TRUE(checkGoldenText("Window\n  Label \"Harta\"\n", path.string()).ok());
  auto miss = checkGoldenText("Window\n  Label \"Locații\"\n", path.string());
  ASSERT_FALSE(miss.ok());
  EXPECT_NE(miss.error().message.find("-   Label \"Harta\""), std::string::npos);
  EXPECT_NE(miss.error().message.find("+   Label \"Locații\""), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace fm::automation
