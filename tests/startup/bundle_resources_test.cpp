// The resources the application reads by name: the "Info" texts and the two sounds.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/text.h"
#include "platform/ui/image.h"
#include "platform/ui/string_table.h"

namespace {

class BundleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::ui::reloadStringTables();
  }
};

TEST_F(BundleResources, EveryInfoKeyHasARomanianText) {
  std::vector<std::string> keys = {
      "MapNavBarTitle",     "LocationsNavBarTitle",       "AddNewLocationNavBarTitle",
      "FriendsNavBarTitle", "LocationsSearchPlaceHolder", "FriendsSearchPlaceHolder",
      "FriendsSearchLabel0"};
  for (int row = 0; row < 18; ++row) keys.push_back("LocationsSearchLabel" + std::to_string(row));
  for (int row = 0; row < 5; ++row) keys.push_back("ProfileLabel" + std::to_string(row));
  std::map<std::string, std::string> seen;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(fm::ui::hasLocalizedString(key));
    std::string text = fm::ui::localizedString(key);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, key);
    if (key.rfind("LocationsSearchLabel", 0) == 0) {
      EXPECT_TRUE(seen.emplace(text, key).second) << "two finder rows read alike: " << seen[text];
    }
  }
  EXPECT_EQ(fm::ui::localizedString("LocationsSearchLabel5"), "Restaurante") << "row 5 is the restaurants";
  EXPECT_EQ(fm::ui::localizedString("LocationsSearchLabel10"), "Evenimente") << "row 10 is the events";
}

// MPEG-4 boxes: size, type, payload.
struct Box {
  std::string type;
  std::size_t payload = 0, end = 0;
};

std::uint32_t be32(const fm::Bytes& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
         b[at + 3];
}

std::vector<Box> boxes(const fm::Bytes& b, std::size_t from, std::size_t to) {
  std::vector<Box> out;
  while (from + 8 <= to) {
    std::uint32_t size = be32(b, from);
    if (size < 8 || from + size > to) break;
    out.push_back({std::string(b.begin() + static_cast<std::ptrdiff_t>(from + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(from + 8)),
                   from + 8, from + size});
    from += size;
  }
  return out;
}

std::optional<Box> child(const fm::Bytes& b, const Box& parent, const std::string& type,
                         std::size_t skip = 0) {
  for (const Box& x : boxes(b, parent.payload + skip, parent.end))
    if (x.type == type) return x;
  return std::nullopt;
}

TEST_F(BundleResources, TheSoundsAreShortLosslessMpeg4Audio) {
  for (const char* name : {"addLocationMove", "addLocationLongGesture"}) {
    SCOPED_TRACE(name);
    std::string path = fm::phone::pathForResource(name, "m4a");
    ASSERT_FALSE(path.empty());
    fm::Result<fm::Bytes> read = fm::files::read(path);
    ASSERT_TRUE(read.ok());
    const fm::Bytes& b = *read;
    auto top = boxes(b, 0, b.size());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].type, "ftyp");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "M4A ");
    ASSERT_EQ(top[1].type, "moov");
    ASSERT_EQ(top[2].type, "mdat");
    EXPECT_EQ(top[2].end, b.size());

    auto trak = child(b, top[1], "trak");
    ASSERT_TRUE(trak);
    auto mdia = child(b, *trak, "mdia");
    ASSERT_TRUE(mdia);
    auto mdhd = child(b, *mdia, "mdhd");
    ASSERT_TRUE(mdhd);
    std::uint32_t rate = be32(b, mdhd->payload + 12), samples = be32(b, mdhd->payload + 16);
    EXPECT_EQ(rate, 44100u);
    EXPECT_GT(samples / static_cast<double>(rate), 0.1);
    EXPECT_LT(samples / static_cast<double>(rate), 1.0) << "a short sound";
    auto stbl = child(b, *child(b, *mdia, "minf"), "stbl");
    ASSERT_TRUE(stbl);
    auto stsd = child(b, *stbl, "stsd");
    ASSERT_TRUE(stsd);
    EXPECT_TRUE(child(b, *stsd, "alac", 8)) << "Apple Lossless frames";

    // The frames the tables describe fill the media data exactly.
    auto stsz = child(b, *stbl, "stsz");
    auto stco = child(b, *stbl, "stco");
    ASSERT_TRUE(stsz && stco);
    std::uint32_t count = be32(b, stsz->payload + 8);
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) total += be32(b, stsz->payload + 12 + 4 * i);
    EXPECT_EQ(be32(b, stco->payload + 8), top[2].payload);
    EXPECT_EQ(top[2].payload + total, top[2].end);
    EXPECT_EQ(count, (samples + 4095) / 4096);
  }
}

// The navigation bar's logo carries the application's name: its lettering is as wide as
// "Trelvik" set in the logo's face, and no other name fits that width.
TEST_F(BundleResources, TheNavigationBarLogoSaysTrelvik) {
  auto logo = fm::ui::Image::named("navigationBarLogo");
  ASSERT_NE(logo, nullptr);
  const int scale = static_cast<int>(logo->scale());
  int first = -1, last = -1;
  for (int x = 30 * scale; x < logo->pixelWidth(); ++x)  // right of the fish
    for (int y = 0; y < logo->pixelHeight(); ++y)
      if ((logo->pixelAt(x, y) & 0xFF) > 128) {  // opaque: the white lettering
        if (first < 0) first = x;
        last = x;
        break;
      }
  ASSERT_GE(first, 0) << "no lettering";
  const double ink = static_cast<double>(last - first + 1) / scale;
  const double trelvik =
      fm::render::measureText("Trelvik", "Helvetica-Bold", 15, 0, fm::render::Wrap::Words).width;
  EXPECT_NEAR(ink, trelvik, 4) << "the lettering is not \"Trelvik\"";
}

}  // namespace
