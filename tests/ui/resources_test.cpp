/*
 * Tests images, string tables, fonts and text estimates read from the app bundle. The fixture
 * gives each test a fresh temporary bundle folder and makes it the phone's bundle. It clears the
 * image cache and string tables around each test, so nothing loaded in one test is seen by the
 * next. Tests write the files they need into the folder before looking anything up.
 */
#include "tests/ui/ui_test_support.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/foundation/files.h"

namespace fm::ui::testing {
namespace {

// A bundle folder of its own for each test.
class ResourcesTest : public PhoneTest {
 protected:
  void SetUp() override {
    PhoneTest::SetUp();
    // The process id and test name keep folders apart between runs and between tests; `remove_all`
    // then clears anything left over.
    dir = std::filesystem::temp_directory_path() /
          ("fm-ui-bundle-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    phone::setBundle(dir.string());
    // Cleared after switching bundles, so lookups read the new folder.
    Image::clearCache();
    reloadStringTables();
  }
  void TearDown() override {
    Image::clearCache();
    reloadStringTables();
    std::filesystem::remove_all(dir);
    PhoneTest::TearDown();
  }
  void write(const std::string& name, const std::string& bytes) {
    // Binary mode writes PNG bytes unchanged.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  void writePng(const std::string& name, int w, int h, std::uint8_t red) {
    auto img = Image::filled({double(w), double(h)}, 1, red, 10, 20);
    auto png = img->pngData();
    // An ASSERT in a helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(png.ok());
    write(name, std::string(png->begin(), png->end()));
  }
  std::filesystem::path dir;
};

TEST_F(ResourcesTest, ImagesByNameWithOrWithoutPngAndPreferringDoubleScale) {
  writePng("back-arrow.png", 12, 20, 200);
  writePng("navigationBarLogo.png", 100, 30, 50);
  writePng("navigationBarLogo@2x.png", 200, 60, 60);
  // The @2x file of 200×60 pixels gives a size of 100×30 points at scale 2. It is chosen over the
  // 1x file for both spellings, while back-arrow has no @2x and stays at scale 1.
  struct Case {
    std::string name;
    double width, height, scale;
  } cases[] = {
      {"back-arrow", 12, 20, 1},
      {"back-arrow.png", 12, 20, 1},
      {"navigationBarLogo.png", 100, 30, 2},
      {"navigationBarLogo", 100, 30, 2},
  };
  for (const auto& c : cases) {
    auto img = Image::named(c.name);
    ASSERT_NE(img, nullptr) << c.name;
    EXPECT_EQ(img->size(), (Size{c.width, c.height})) << c.name;
    EXPECT_EQ(img->scale(), c.scale) << c.name;
  }
  // Both spellings give the same pointer, so they share one cached image.
  EXPECT_EQ(Image::named("back-arrow"), Image::named("back-arrow.png"));  // one cached image
  auto view = std::make_shared<ImageView>(Image::named("back-arrow"));
  // An `ImageView` built from an image takes the image's size as its frame.
  EXPECT_EQ(view->frame(), (Rect{0, 0, 12, 20}));
}

TEST_F(ResourcesTest, MissingDamagedOrEscapingImageNamesGiveNothing) {
  write("pin_99.png", "this is not a picture");
  struct Case {
    std::string name;
    bool logs;
  } cases[] = {{"pin_5", false}, {"pin_99", true}, {"../etc/passwd", false}, {"", false}, {"a/b", false}};
  for (const auto& c : cases) {
    log::clearCaptured();
    EXPECT_EQ(Image::named(c.name), nullptr) << c.name;
    EXPECT_EQ(logHas("could not be read as an image"), c.logs) << c.name;
  }
  EXPECT_EQ(Image::fromData(Bytes{}), nullptr);
  EXPECT_EQ(Image::fromData(Bytes{1, 2, 3, 4}), nullptr);
}

TEST_F(ResourcesTest, PngEncodingRoundTripsPixels) {
  // Four RGBA pixels, 2×2 at scale 2, make an image of 1×1 points.
  std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  Image img(2, 2, 2, px);
  auto png = img.pngData();
  ASSERT_TRUE(png.ok());
  auto back = Image::fromData(*png, 2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pixels(), px);
  EXPECT_EQ(back->size(), (Size{1, 1}));
  // The second pixel (0, 255, 0, 128) is packed as R, G, B, A from the high byte down;
  // out-of-range coordinates give 0.
  EXPECT_EQ(back->pixelAt(1, 0), 0x00FF0080u);
  EXPECT_EQ(back->pixelAt(5, 5), 0u);
  // 4×2 points at scale 2 gives 8×4 pixels.
  auto scaled = back->scaledTo({4, 2}, 2);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->pixelWidth(), 8);
  EXPECT_EQ(scaled->pixelHeight(), 4);
  EXPECT_FALSE(Image(0, 0, 1, {}).pngData().ok());
}

TEST_F(ResourcesTest, InfoTableAnswersItsKeysAndShowsMissingOnesAsThemselves) {
  // A key whose value is a number is not taken as a string.
  write("Info.strings.json", R"({"MapNavBarTitle": "Hartă", "LocationsSearchLabel0": "Lacuri", "Bad": 3})");
  // With no table named, lookups use Info, the same as naming it.
  EXPECT_EQ(localizedString("MapNavBarTitle"), "Hartă");
  EXPECT_EQ(localizedString("LocationsSearchLabel0", "Info"), "Lacuri");
  // A missing key comes back as itself.
  EXPECT_EQ(localizedString("ProfileLabel9"), "ProfileLabel9");
  EXPECT_FALSE(hasLocalizedString("Bad"));  // not a text
  EXPECT_FALSE(log::captured().size() > 0 && logHas("String table"));
}

TEST_F(ResourcesTest, MissingOrDamagedTablesAreReportedOnce) {
  // A missing table returns the key and logs that the table is not in the bundle.
  EXPECT_EQ(localizedString("MapNavBarTitle", "Other"), "MapNavBarTitle");
  EXPECT_TRUE(logHas("String table \"Other\" is not in the bundle"));
  write("Info.strings.json", "{ not json");
  EXPECT_EQ(localizedString("MapNavBarTitle"), "MapNavBarTitle");
  EXPECT_TRUE(logHas("String table \"Info\" is damaged"));
  // The failed load is kept, so a second lookup neither reads the file again nor logs; the
  // corrected file is only seen after `reloadStringTables`.
  log::clearCaptured();
  localizedString("FriendsNavBarTitle");
  EXPECT_TRUE(log::captured().empty());
  write("Info.strings.json", R"({"MapNavBarTitle": "Hartă"})");
  reloadStringTables();
  EXPECT_EQ(localizedString("MapNavBarTitle"), "Hartă");
}

TEST_F(ResourcesTest, FontsNameFamilyAndFace) {
  struct Case {
    Font font;
    std::string family;
    bool bold, known;
  } cases[] = {
      {Font("Arial", 12), "Arial", false, true},
      {Font("Arial-BoldMT", 14), "Arial", true, true},
      {Font::system(), "Helvetica Neue", false, true},
      {Font::boldSystem(15), "Helvetica Neue", true, true},
      {Font("Comic-Nonexistent", 12), "Comic", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.font.family(), c.family) << c.font.name();
    EXPECT_EQ(c.font.isBold(), c.bold) << c.font.name();
    EXPECT_EQ(c.font.isKnownName(), c.known) << c.font.name();
  }
  // Fonts compare equal by name and size.
  EXPECT_EQ(Font("Arial", 12), Font::withName("Arial", 12));
  EXPECT_NE(Font("Arial", 12), Font("Arial", 14));
}

TEST_F(ResourcesTest, EstimatedTextWrapsByWordsOrCharacters) {
  Font f("Arial-BoldMT", 14);  // 7 points a character in the estimate
  EXPECT_EQ(estimateText("", f, 300, LineBreakMode::WordWrap), (Size{0, 0}));
  Size one = estimateText("Lac", f, 300, LineBreakMode::WordWrap);
  EXPECT_EQ(one.height, std::ceil(f.lineHeight()));
  // 60 characters in 300 points (42 per line): two lines either way.
  std::string sixty(60, 'a');
  EXPECT_EQ(estimateText(sixty, f, 300, LineBreakMode::CharWrap).height, std::ceil(2 * f.lineHeight()));
  // Words do not break: "aaaa...(40) b...(40)" needs two lines by words, two by characters too,
  // but three words of 30 take three lines by words and three by characters only at 90+2 chars.
  std::string words = std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c');
  EXPECT_EQ(estimateText(words, f, 300, LineBreakMode::WordWrap).height, std::ceil(3 * f.lineHeight()));
  EXPECT_EQ(estimateText(words, f, 300, LineBreakMode::CharWrap).height, std::ceil(3 * f.lineHeight()));
  // A newline always starts a new line.
  EXPECT_EQ(estimateText("a\nb", f, 300, LineBreakMode::WordWrap).height, std::ceil(2 * f.lineHeight()));
  // With a last argument of 1, sixty characters that need two lines measure as one line's height.
  EXPECT_EQ(measureText(sixty, f, Size{300, 999}, LineBreakMode::CharWrap, 1).height,
            std::ceil(f.lineHeight()));
}

}  // namespace
}  // namespace fm::ui::testing
