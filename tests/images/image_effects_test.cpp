#include "core/images/image_effects.h"

#include <gtest/gtest.h>

#include "platform/ui/screen.h"

namespace {

using fm::ui::Image;
using fm::ui::Size;

class ImageEffects : public ::testing::Test {
 protected:
  void SetUp() override { fm::ui::Screen::main().reset(); }
  void TearDown() override { fm::ui::Screen::main().reset(); }
};

TEST_F(ImageEffects, ScaleToMaxSizeFitsTheLongerSideIntoTheBox) {
  struct Case {
    Size image, expected;
  };
  const Case cases[] = {
      {{600, 400}, {300, 200}},
      {{400, 600}, {200, 300}},
      {{100, 100}, {300, 300}},  // a square follows the height, and a small image grows
      {{300, 100}, {300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height);
    auto image = Image::filled(c.image, 1, 10, 20, 30);
    auto scaled = tk::scaleToMaxSize(*image, {300, 300});
    ASSERT_TRUE(scaled);
    EXPECT_DOUBLE_EQ(scaled->width(), c.expected.width);
    EXPECT_DOUBLE_EQ(scaled->height(), c.expected.height);
    // Made at the screen's scale, so the pixels double on the default screen.
    EXPECT_EQ(scaled->scale(), 2);
    EXPECT_EQ(scaled->pixelWidth(), static_cast<int>(c.expected.width * 2));
  }
}

TEST_F(ImageEffects, ScaleToSizeStretchesAtTheScreensScale) {
  fm::ui::Screen::main().setScale(3);
  auto image = Image::filled({10, 20}, 1, 200, 0, 0);
  auto scaled = tk::scaleToSize(*image, {40, 10});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), (Size{40, 10}));
  EXPECT_EQ(scaled->pixelWidth(), 120);
  EXPECT_EQ(scaled->pixelHeight(), 30);
  EXPECT_EQ(scaled->pixelAt(60, 15) >> 24, 200u) << "the colour survives the stretch";
}

TEST_F(ImageEffects, AnEmptyTargetGivesNoImage) {
  auto image = Image::filled({10, 10}, 1, 1, 2, 3);
  EXPECT_FALSE(tk::scaleToSize(*image, {0, 10}));
  EXPECT_EQ(tk::sizeScaledToMax({0, 0}, {300, 300}), (Size{0, 0}));
}

TEST_F(ImageEffects, RoundedImageClearsTheCornersAndRingsTheEdge) {
  fm::ui::Screen::main().setScale(1);
  auto image = Image::filled({40, 40}, 1, 0, 0, 255);
  auto round = tk::roundedImage(*image);
  ASSERT_TRUE(round);
  EXPECT_EQ(round->pixelAt(0, 0) & 0xff, 0u) << "a corner lies outside the oval";
  EXPECT_EQ(round->pixelAt(20, 1), 0xffffffffu) << "the top of the oval is ringed in white";
  std::uint32_t centre = round->pixelAt(20, 20);
  EXPECT_EQ(centre >> 24, 0u);
  EXPECT_EQ((centre >> 8) & 0xff, 255u) << "the inside keeps the picture";
}

TEST_F(ImageEffects, ScaledToSizeIsOpaqueAndProportionedByTheShorterSide) {
  fm::ui::Screen::main().setScale(1);
  auto image = Image::filled({200, 100}, 1, 0, 0, 0, 0);  // fully transparent
  auto out = tk::scaledToSize(*image, {999, 60});
  ASSERT_TRUE(out);
  EXPECT_DOUBLE_EQ(out->height(), 60);
  EXPECT_DOUBLE_EQ(out->width(), 30);
  EXPECT_EQ(out->pixelAt(5, 5) & 0xff, 255u) << "opaque even where the picture is transparent";
}

TEST_F(ImageEffects, Base64OfThePngComesInLinesOfSixtyFour) {
  std::vector<std::uint8_t> px(40 * 40 * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7919 % 251);
  Image image(40, 40, 1, px);
  std::string text = tk::encodeToBase64String(image);
  ASSERT_GT(text.size(), 64u * 3);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("iVBORw0KGgo", 0), 0u) << "PNG signature first";
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) {
      EXPECT_LE(line.size(), 64u);
      EXPECT_GT(line.size(), 0u);
      break;
    }
    EXPECT_EQ(line.size(), 64u);
    start = end + 2;
  }
}

}  // namespace
