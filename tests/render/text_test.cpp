#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/render/text.h"

namespace fm::render {
namespace {

// A place description of the kind the detail page sizes its header for.
constexpr const char* kDescription =
    "Lacul Snagov este un loc bun pentru pescuit de crap si stiuca, la numai 40 de kilometri de Bucuresti.";

TEST(MeasureText, BoldFourteenWithinThreeHundredPointsWrapsToWholeLines) {
  double line = lineHeight("Arial-BoldMT", 14);
  EXPECT_GE(line, 15);
  EXPECT_LE(line, 17);

  TextSize one = measureText("Pescuit", "Arial-BoldMT", 14, 300, Wrap::Characters, 999);
  EXPECT_EQ(one.lines, 1);
  EXPECT_EQ(one.height, line);
  EXPECT_GT(one.width, 40);
  EXPECT_LT(one.width, 70);

  TextSize long_ = measureText(kDescription, "Arial-BoldMT", 14, 300, Wrap::Characters, 999);
  EXPECT_EQ(long_.lines, 3);
  EXPECT_LE(long_.width, 300);
  EXPECT_GE(long_.height, 3 * line - 2);
  EXPECT_LE(long_.height, 3 * line);
}

TEST(MeasureText, BoldFaceIsWiderThanRegular) {
  TextSize bold = measureText("Pescuit la crap", "Arial-BoldMT", 14, 0, Wrap::Words);
  TextSize regular = measureText("Pescuit la crap", "Arial", 14, 0, Wrap::Words);
  EXPECT_GT(bold.width, regular.width);
  EXPECT_EQ(bold.lines, 1);
}

TEST(MeasureText, WordWrapKeepsWordsWholeWhereCharacterWrapSplitsThem) {
  // Narrow enough that "pescuitului" cannot end the first line whole.
  const char* text = "Zona pescuitului";
  TextSize words = measureText(text, "Arial", 12, 60, Wrap::Words);
  TextSize chars = measureText(text, "Arial", 12, 60, Wrap::Characters);
  EXPECT_EQ(words.lines, 2);
  EXPECT_EQ(chars.lines, 2);
  // By words the second line is the whole long word; by characters the break falls inside it.
  EXPECT_EQ(words.width, measureText("pescuitului", "Arial", 12, 0, Wrap::Words).width);
  EXPECT_NE(chars.width, words.width);
  // A single word longer than the line still breaks when wrapping by words.
  TextSize longWord = measureText("Supercalifragilistic", "Arial", 12, 40, Wrap::Words);
  EXPECT_GT(longWord.lines, 1);
  EXPECT_LE(longWord.width, 40);
}

TEST(MeasureText, BoxHeightKeepsOnlyWholeLines) {
  double line = lineHeight("Arial", 12);
  struct Case {
    double maxHeight;
    int lines;
  } cases[] = {{0, 4}, {9999, 4}, {line * 2 + 1, 2}, {line, 1}, {line / 2, 0}};
  const char* text = "unu\ndoi\ntrei\npatru";
  for (const auto& c : cases) {
    TextSize size = measureText(text, "Arial", 12, 300, Wrap::Words, c.maxHeight);
    EXPECT_EQ(size.lines, c.lines) << "box height " << c.maxHeight;
    EXPECT_LE(size.height, c.lines * line) << "box height " << c.maxHeight;
  }
}

TEST(MeasureText, EmptyTextMeasuresNothing) {
  EXPECT_EQ(measureText("", "Arial", 12, 300, Wrap::Words), TextSize{});
}

TEST(ResolveFont, NamesReachTheirFaces) {
  struct Case {
    const char* name;
    bool bold, italic;
    const char* actual;
  } cases[] = {
      {"Arial", false, false, "Liberation Sans"},         {"Arial-BoldMT", true, false, "Liberation Sans"},
      {"ArialMT", false, false, "Liberation Sans"},       {"Arial-ItalicMT", false, true, "Liberation Sans"},
      {"Helvetica-Bold", true, false, "Liberation Sans"}, {"", false, false, "Liberation Sans"},
      {".System", false, false, "Liberation Sans"},       {".System-Bold", true, false, "Liberation Sans"},
  };
  for (const auto& c : cases) {
    FontFace face = resolveFont(c.name);
    EXPECT_TRUE(face.installed) << c.name;
    EXPECT_EQ(face.bold, c.bold) << c.name;
    EXPECT_EQ(face.italic, c.italic) << c.name;
    EXPECT_EQ(face.actualFamily, c.actual) << c.name;
  }
}

TEST(ResolveFont, MissingFontSaysSoOnceAndTheSystemFontStandsIn) {
  log::setEcho(false);
  log::clearCaptured();
  FontFace face = resolveFont("NoSuchFontFamily-Bold");
  resolveFont("NoSuchFontFamily-Bold");
  EXPECT_FALSE(face.installed);
  EXPECT_EQ(face.family, kSystemFontFamily);
  auto lines = log::captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("NoSuchFontFamily-Bold"), std::string::npos);
  // Text in a missing font still measures, in the stand-in.
  EXPECT_GT(measureText("abc", "NoSuchFontFamily-Bold", 12, 0, Wrap::Words).width, 0);
  log::setEcho(true);
}

}  // namespace
}  // namespace fm::render
