// Pictures from outside decode to their pixels with the libraries fuzzed for them, and a picture
// that would cost more than its pixels need is refused: image data inflating past its rows, more
// scans than a photograph has, a decode over its processor-time budget.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture/decode.h"
#include "tests/picture/samples.h"

namespace fm::picture {
namespace {




void collect(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// An RGB picture of w × h in two colours, left half and right half, as our own encoders write it.
std::vector<std::uint8_t> halves(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = x < w / 2 ? 200 : 20;
      p[1] = x < w / 2 ? 40 : 180;
      p[2] = 90;
    }
  return px;
}
std::string stbPng(int w, int h) {
  std::string out;
  const auto px = halves(w, h);
  stbi_write_png_to_func(collect, &out, w, h, 3, px.data(), w * 3);
  return out;
}
std::string stbJpeg(int w, int h) {
  std::string out;
  const auto px = halves(w, h);
  stbi_write_jpg_to_func(collect, &out, w, h, 3, px.data(), 95);
  return out;
}

// Raw PNG rows of grey 8-bit pixels, value x + y, filter none.
std::string greyRows(int w, int h) {
  std::string rows;
  for (int y = 0; y < h; ++y) {
    rows += '\0';
    for (int x = 0; x < w; ++x) rows += static_cast<char>(x + y);
  }
  return rows;
}

// The same grey rows as the seven interlace passes store them.
std::string greyRowsInterlaced(int w, int h) {
  static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
  static const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  std::string rows;
  for (int pass = 0; pass < 7; ++pass) {
    if (x0[pass] >= w) continue;
    for (int y = y0[pass]; y < h; y += dy[pass]) {
      rows += '\0';
      for (int x = x0[pass]; x < w; x += dx[pass]) rows += static_cast<char>(x + y);
    }
  }
  return rows;
}

namespace samples = fm::picture::samples;

Decoded run(const std::string& bytes, int channels = 0) { return decode(bytes, Limits{}, channels); }

TEST(PictureDecode, EveryFormatGivesItsPixels) {
  {
    SCOPED_TRACE("PNG written by our encoder, as RGBA");
    const Decoded d = run(stbPng(32, 8), 4);
    ASSERT_TRUE(d.ok()) << d.reason;
    EXPECT_EQ(d.width, 32);
    EXPECT_EQ(d.height, 8);
    ASSERT_EQ(d.channels, 4);
    ASSERT_EQ(d.pixels.size(), 32u * 8 * 4);
    const std::uint8_t left[] = {200, 40, 90, 255}, right[] = {20, 180, 90, 255};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(d.pixels[k], left[k]);
      EXPECT_EQ(d.pixels[(8 * 32 - 1) * 4 + k], right[k]);
    }
  }
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "grey PNG, interlaced" : "grey PNG");
    const std::string rows = interlaced ? greyRowsInterlaced(13, 11) : greyRows(13, 11);
    const Decoded d = run(samples::png(13, 11, 8, 0, interlaced, rows));
    ASSERT_TRUE(d.ok()) << d.reason;
    ASSERT_EQ(d.channels, 1);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(d.pixels[static_cast<std::size_t>(y) * 13 + x], x + y);
  }
  {
    SCOPED_TRACE("baseline JPEG written by our encoder");
    const Decoded d = run(stbJpeg(32, 16));
    ASSERT_TRUE(d.ok()) << d.reason;
    ASSERT_EQ(d.channels, 3);
    EXPECT_NEAR(d.pixels[0], 200, 8);
    EXPECT_NEAR(d.pixels[1], 40, 8);
    EXPECT_NEAR(d.pixels[(16 * 32 - 1) * 3 + 1], 180, 8);
  }
  {
    SCOPED_TRACE("progressive JPEG");
    const Decoded d = run(samples::progressiveJpeg(15));
    ASSERT_TRUE(d.ok()) << d.reason;
    ASSERT_EQ(d.channels, 1);
    EXPECT_EQ(d.pixels, std::vector<std::uint8_t>(64, 128));
  }
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "GIF with a transparent colour, interlaced" : "GIF with a transparent colour");
    std::vector<std::uint8_t> indexes;
    for (int i = 0; i < 5 * 9; ++i) indexes.push_back(static_cast<std::uint8_t>((i * 7 + i / 5) % 4));
    const Decoded d = run(samples::gif(5, 9, indexes, 2, interlaced));
    ASSERT_TRUE(d.ok()) << d.reason;
    ASSERT_EQ(d.channels, 4);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      const std::uint8_t* px = &d.pixels[i * 4];
      const auto& c = samples::kGifColours[indexes[i]];
      if (indexes[i] == 2) {
        EXPECT_EQ(px[3], 0) << i;
      } else {
        EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{c[0], c[1], c[2], 255})) << i;
      }
    }
  }
}

TEST(PictureDecode, WhatNoDecoderHereVouchesForOrThatIsTooLargeIsRefusedUndecoded) {
  std::string bmp = "BM" + std::string(52, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    Outcome outcome;
    int width, height;
  };
  const Case cases[] = {
      {"a BMP", bmp, Outcome::NotAPicture, 0, 0},
      {"text", "not a picture", Outcome::NotAPicture, 0, 0},
      {"nothing", "", Outcome::NotAPicture, 0, 0},
      {"a PNG one pixel wider than the limit", samples::png(4097, 1, 8, 0, false, greyRows(4097, 1)),
       Outcome::TooLarge, 4097, 1},
      {"a PNG header of 20000 × 20000 and nothing else", samples::png(20000, 20000, 8, 0, false, "").substr(0, 33),
       Outcome::TooLarge, 20000, 20000},
      {"a JPEG cut in its scan", stbJpeg(32, 16).substr(0, 300), Outcome::Damaged, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = run(c.bytes);
    EXPECT_EQ(d.outcome, c.outcome);
    EXPECT_FALSE(d.reason.empty());
    EXPECT_TRUE(d.pixels.empty());
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(inspect(c.bytes, Limits{}).outcome, c.outcome);
  }
}

// Pictures that either decode or are refused as damaged.
struct DecodesCase {
  const char* name;
  std::string bytes;
  bool ok;
};

void expectDecodedOrDamaged(const std::vector<DecodesCase>& cases) {
  for (const DecodesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = run(c.bytes);
    EXPECT_EQ(d.ok(), c.ok) << d.reason;
    if (!c.ok) {
      EXPECT_EQ(d.outcome, Outcome::Damaged);
      EXPECT_EQ(d.reason, "Imaginea este deteriorată.");
      EXPECT_TRUE(d.pixels.empty());
    }
  }
}

TEST(PictureDecode, ImageDataInflatingPastItsRowsIsRefused) {
  expectDecodedOrDamaged({
      {"rows exactly", samples::png(13, 11, 8, 0, false, greyRows(13, 11)), true},
      {"interlaced rows exactly", samples::png(13, 11, 8, 0, true, greyRowsInterlaced(13, 11)), true},
      {"one byte past the rows", samples::png(13, 11, 8, 0, false, greyRows(13, 11) + '\0'), false},
      {"the interlaced rows read as plain ones (more than they need)",
       samples::png(13, 11, 8, 0, false, greyRowsInterlaced(13, 11)), false},
      {"a 1 × 1 picture inflating to 64 MB", samples::pngBomb(64u << 20), false},
  });
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

TEST(PictureDecode, AGigabyteOfInflatedDataCostsNoMoreMemoryThanItsOnePixel) {
  // 1 MB sent, 1 GB inflated: decoders that inflate the whole stream before looking held it all.
  const std::string bomb = samples::pngBomb(1ull << 30);
  ASSERT_LT(bomb.size(), 1100u * 1024);
  // The peak resident size starts again from here.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKiB("VmRSS");
  ASSERT_LT(statusKiB("VmHWM") - before, 1024) << "the peak could not be reset";
  const Decoded d = run(bomb);
  EXPECT_EQ(d.outcome, Outcome::Damaged);
  EXPECT_LT(statusKiB("VmHWM") - before, 8 * 1024);
}

TEST(PictureDecode, AJpegWithMoreScansThanAPhotographIsRefused) {
  expectDecodedOrDamaged({
      {"15 scans", samples::progressiveJpeg(15), true},
      {"as many scans as allowed", samples::progressiveJpeg(kMaxScans), true},
      {"one scan more", samples::progressiveJpeg(kMaxScans + 1), false},
      {"every step of every coefficient (883 scans)", samples::progressiveJpeg(883), false},
      {"20,000 scans that add nothing", samples::emptyScansJpeg(20000), false},
      {"20,000 scans that add nothing to 1024 × 1024 pixels", samples::emptyScansJpeg(20000, 1024), false},
  });
}

TEST(PictureDecode, HuffmanTablesAJpegNeverDefinesAreTheStandardOnesOrRefused) {
  // Our encoder writes the standard tables: without them the picture must read the same.
  const std::string whole = stbJpeg(48, 24);
  const std::string bare = samples::withoutHuffmanTables(whole);
  ASSERT_LT(bare.size(), whole.size());
  ASSERT_EQ(bare.find("\xFF\xC4"), std::string::npos);
  const Decoded expected = run(whole), read = run(bare);
  ASSERT_TRUE(expected.ok()) << expected.reason;
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.pixels, expected.pixels);

  // Tables 3 are defined by none of them.
  for (const std::string& undefined :
       {samples::withUndefinedHuffmanTables(whole), samples::withUndefinedHuffmanTables(bare)}) {
    const Decoded d = run(undefined);
    EXPECT_EQ(d.outcome, Outcome::Damaged);
    EXPECT_TRUE(d.pixels.empty());
  }
}

TEST(PictureDecode, ADecodeOverItsBudgetIsAbandonedAndRefused) {
  std::vector<std::uint8_t> indexes(64 * 64, 1);
  const std::string pictures[] = {stbPng(64, 64), stbJpeg(64, 64), samples::progressiveJpeg(15),
                                  samples::gif(64, 64, indexes)};
  for (const std::string& bytes : pictures) {
    SCOPED_TRACE(bytes.substr(0, 4));
    Limits none;
    none.budget = std::chrono::nanoseconds(0);
    const Decoded refused = decode(bytes, none, 4);
    EXPECT_EQ(refused.outcome, Outcome::OverBudget);
    EXPECT_TRUE(refused.pixels.empty());
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_TRUE(decode(bytes, Limits{}, 4).ok());
  }
}

}  // namespace
}  // namespace fm::picture
