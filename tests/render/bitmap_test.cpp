/*
 * Tests the bitmap helpers: PNG encoding and decoding, errors on bad input, pixel comparison
 * within a per-channel tolerance, and golden-image checks. The checker bitmap gives each test
 * reproducible, distinct pixels, and the golden test builds its files in a temporary folder of its
 * own.
 */
#include <unistd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/bitmap.h"

namespace fm::render {
namespace {

// Red alternates between 200 and 10 by the parity of x + y. Green and blue are x * 10 and y * 10,
// so sides up to 25 pixels stay within a byte. Alpha is opaque, which lets the round trip compare
// bytes exactly.
Bitmap checker(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = b.at(x, y);
      bool on = (x + y) % 2 == 0;
      p[0] = on ? 200 : 10;
      p[1] = static_cast<std::uint8_t>(x * 10);
      p[2] = static_cast<std::uint8_t>(y * 10);
      p[3] = 255;
    }
  return b;
}

TEST(Png, RoundTripKeepsOpaquePixelsExactly) {
  Bitmap b = checker(7, 5);
  auto png = encodePng(b);
  ASSERT_TRUE(png.ok());
  auto back = decodePng(*png);
  ASSERT_TRUE(back.ok()) << back.error().description();
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->rgba, b.rgba);
}

TEST(Png, HalfTransparentPixelsSurviveWithinRounding) {
  Bitmap b(2, 1);
  // The first pixel is half-transparent red and the second fully transparent, so a tolerance of 2
  // absorbs rounding at partial alpha.
  std::uint8_t px[8] = {255, 0, 0, 128, 10, 20, 30, 0};
  std::copy(px, px + 8, b.rgba.begin());
  auto back = decodePng(*encodePng(b));
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(compareBitmaps(*back, b, 2).matches());
}

TEST(Png, BadInputGivesAClearError) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"truncated png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'}},
  };
  for (const auto& c : cases) {
    auto r = decodePng(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().domain, "png") << c.what;
    EXPECT_FALSE(r.error().message.empty()) << c.what;
  }
  EXPECT_FALSE(encodePng(Bitmap{}).ok());
  EXPECT_FALSE(readPng("/nonexistent/picture.png").ok());
}

TEST(CompareBitmaps, CountsPixelsBeyondTheTolerance) {
  Bitmap a = checker(4, 4);
  Bitmap b = a;
  // Pixel (1, 2) has odd x + y, so its red is 10 and becomes 13: a delta of 3, within 4. Pixel (3,
  // 3) has blue 30, which becomes 70: a delta of 40. So exactly one pixel differs, and it comes
  // first at (3, 3).
  b.at(1, 2)[0] += 3;   // within a tolerance of 4
  b.at(3, 3)[2] += 40;  // beyond it
  ImageDiff diff = compareBitmaps(b, a, 4);
  EXPECT_TRUE(diff.sameSize);
  EXPECT_EQ(diff.differingPixels, 1);
  EXPECT_EQ(diff.maxChannelDelta, 40);
  EXPECT_EQ(diff.firstX, 3);
  EXPECT_EQ(diff.firstY, 3);
  EXPECT_FALSE(diff.matches());
  // A tolerance equal to the largest delta passes. Differing heights never match, even at 255.
  EXPECT_TRUE(compareBitmaps(b, a, 40).matches());
  EXPECT_FALSE(compareBitmaps(checker(4, 5), a, 255).matches());
}

TEST(GoldenImage, MissingGoldenFailsWithAHintAndMismatchNamesTheActualFile) {
  if (regeneratingGoldens()) GTEST_SKIP() << "regenerating";
  // The process id keeps concurrent runs apart. Removing the path first makes sure the first check
  // finds no golden.
  auto dir = std::filesystem::temp_directory_path() / ("fm_render_golden_test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "sample.png").string();
  std::filesystem::remove(path);
  auto missing = checkGoldenImage(checker(3, 3), path, 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("FISHMAP_REGEN_GOLDEN=1"), std::string::npos);

  ASSERT_TRUE(writePng(checker(3, 3), path).ok());
  EXPECT_TRUE(checkGoldenImage(checker(3, 3), path, 0).ok());
  Bitmap other = checker(3, 3);
  other.at(0, 0)[1] = 255;
  // Green at (0, 0) goes from 0 to 255, far beyond 8, so the message counts one differing pixel.
  auto mismatch = checkGoldenImage(other, path, 8);
  ASSERT_FALSE(mismatch.ok());
  EXPECT_NE(mismatch.error().message.find("1 pixels differ"), std::string::npos);
  EXPECT_NE(mismatch.error().message.find("sample.actual.png"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fm::render
