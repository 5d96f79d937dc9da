// Picture bytes cut short or garbled must give no image, never a crash, wherever they enter:
// the decoder itself, a cached entry, or a download.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/cache/ftw_cache.h"
#include "core/images/image_view_network.h"
#include "core/images/web_image_operations.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "tests/images/test_images.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using tk::testing::runUntil;

class DamagedImages : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    home_ = ::testing::TempDir() + "damaged-images-home-" + std::to_string(::getpid());
    fm::phone::setHome(home_);
    tk::FTWCache::resetCache();
  }
  void TearDown() override {
    tk::FTWCache::resetCache();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  std::string home_;
};

std::vector<fm::Bytes> truncations(const fm::Bytes& whole) {
  std::vector<fm::Bytes> out;
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{20}, whole.size() / 2,
                        whole.size() - 1}) {
    out.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(n, whole.size())));
  }
  fm::Bytes garbled = whole;
  for (std::size_t i = 16; i < garbled.size(); i += 3) garbled[i] ^= 0x5a;
  out.push_back(garbled);
  return out;
}

TEST_F(DamagedImages, CutOrGarbledPngAndJpegNeverGiveABrokenImage) {
  const fm::Bytes pictures[] = {tk::testing::pngBytes(64, 48, 10, 200, 30),
                                tk::testing::jpegBytes(64, 48, 10, 200, 30)};
  for (const fm::Bytes& whole : pictures) {
    ASSERT_TRUE(fm::ui::Image::fromData(whole)) << "the whole file is a picture";
    for (const fm::Bytes& part : truncations(whole)) {
      SCOPED_TRACE(part.size());
      auto image = fm::ui::Image::fromData(part);
      if (part.size() <= 20) {
        EXPECT_FALSE(image) << "too short to hold even the header";
      }
      // A lenient decoder may salvage a longer part; it must never give a broken image.
      if (image) {
        EXPECT_EQ(static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4,
                  image->pixels().size());
      }
    }
  }
}

TEST_F(DamagedImages, ACachedTruncatedPictureShowsNothingAndStartsNoDownload) {
  tk::testing::ImageServer server;
  fm::Bytes jpeg = tk::testing::jpegBytes(32, 32, 1, 2, 3);
  std::string url = server.url("/cut.jpg");
  tk::FTWCache::setObject(fm::Bytes(jpeg.begin(), jpeg.begin() + 40), url);
  auto view = std::make_shared<fm::ui::ImageView>();
  tk::loadImageFromURL(view, url, fm::ui::Image::filled({4, 4}, 1, 0, 0, 0), url);
  EXPECT_FALSE(view->image());
  runloop::runUntilIdle();
  EXPECT_EQ(server.hits("/cut.jpg"), 0);
}

TEST_F(DamagedImages, ADownloadedTruncatedPictureIsSuccessWithoutImage) {
  tk::testing::ImageServer server;
  fm::Bytes png = tk::testing::pngBytes(32, 32, 1, 2, 3);
  server.serve("/cut.png", 200,
               fm::Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
  int calls = 0;
  bool success = false;
  fm::ui::ImageRef image = fm::ui::Image::filled({1, 1}, 1, 0, 0, 0);
  tk::KWWebImageOperations::downloadImageWithURL(server.url("/cut.png"), [&](bool ok, fm::ui::ImageRef img) {
    ++calls;
    success = ok;
    image = img;
  });
  ASSERT_TRUE(runUntil([&] { return calls > 0; }));
  EXPECT_TRUE(success);
  EXPECT_FALSE(image);
}

// The first bytes of a PNG file announcing w x h pixels of a colour type; nothing follows.
fm::Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h, std::uint8_t colourType = 6) {
  fm::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  for (std::uint8_t b : {std::uint8_t{8}, colourType, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
    out.push_back(b);
  out.insert(out.end(), 4, 0);  // the CRC, which decoders do not check
  return out;
}

bool loggedRefusal() {
  for (const std::string& line : fm::log::captured())
    if (line.rfind("Refused a picture", 0) == 0) return true;
  return false;
}

TEST_F(DamagedImages, PicturesLargerThanAnyScreenAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    fm::Bytes bytes;
    bool shown;
  };
  const Case cases[] = {
      {"20000 x 20000 gray announced", pngHeaderOnly(20000, 20000, 0), false},
      {"20000 x 20000 RGBA announced", pngHeaderOnly(20000, 20000), false},
      {"4096 x 4096, 64 MB decoded", pngHeaderOnly(4096, 4096), false},
      {"one pixel too wide", tk::testing::pngBytes(4097, 2, 1, 2, 3), false},
      {"one pixel too tall", tk::testing::jpegBytes(2, 4097, 1, 2, 3), false},
      {"as wide as allowed", tk::testing::pngBytes(4096, 2, 1, 2, 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fm::log::clearCaptured();
    EXPECT_EQ(static_cast<bool>(fm::ui::Image::fromData(c.bytes)), c.shown);
    EXPECT_EQ(fm::ui::Image::isTooLarge(c.bytes), !c.shown);
    EXPECT_EQ(loggedRefusal(), !c.shown);
  }
}

TEST_F(DamagedImages, ATooLargeDownloadKeepsThePlaceholderAndIsNotCached) {
  tk::testing::ImageServer server;
  server.serve("/huge.png", 200, tk::testing::pngBytes(4097, 2, 1, 2, 3));
  const std::string url = server.url("/huge.png");
  auto placeholder = fm::ui::Image::filled({4, 4}, 1, 0, 0, 0);
  auto view = std::make_shared<fm::ui::ImageView>();
  fm::log::clearCaptured();
  tk::loadImageFromURL(view, url, placeholder, url);
  ASSERT_TRUE(runUntil([&] { return !tk::imageURL(*view).has_value(); }));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_FALSE(tk::FTWCache::objectForKey(url).has_value());
  EXPECT_TRUE(loggedRefusal());

  // One cached before this limit existed is not shown either.
  tk::FTWCache::setObject(pngHeaderOnly(20000, 20000, 0), url);
  tk::loadImageFromURL(view, url, placeholder, url);
  EXPECT_EQ(view->image(), placeholder);
}

}  // namespace
