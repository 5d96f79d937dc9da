// Pictures that claim more than they carry are refused from their structure alone, before any
// decoding; whole pictures of every format pass.

#include <chrono>

#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "platform/picture/image_check.h"
#include "server/images.h"
#include "tests/picture/samples.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using fm::picture::checkImageData;
using fm::picture::ImageCheck;

std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string png(int w, int h) { return bytesOf(encodePng(drawLandscape(3, w, h))); }
std::string jpeg(int w, int h) { return bytesOf(encodeJpeg(drawLandscape(3, w, h))); }

std::string bigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG chunk (its checksum is not read here).
std::string pngChunk(const std::string& type, const std::string& data) { return bigEndian(data.size()) + type + data + "CRC!"; }

std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", bigEndian(w) + bigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5));
}

// SOI, a baseline frame header of w × h with three components, EOI: 17 bytes of "photo".
std::string jpegWithoutScan(int w, int h) {
  std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(h >> 8) + static_cast<char>(h) +
                    static_cast<char>(w >> 8) + static_cast<char>(w) +
                    std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xFF\xD8", 2) + sof + std::string("\xFF\xD9", 2);
}

std::string gif(std::uint16_t w, std::uint16_t h, const std::string& data, bool trailer = true) {
  std::string out = "GIF89a";
  out += static_cast<char>(w & 255);
  out += static_cast<char>(w >> 8);
  out += static_cast<char>(h & 255);
  out += static_cast<char>(h >> 8);
  out += std::string("\x00\x00\x00", 3);                                               // no colour table
  out += std::string("\x2C\x00\x00\x00\x00", 5) + out.substr(6, 4) + std::string("\x00", 1);  // frame
  out += '\x02';                                                                        // code size
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string part = data.substr(at, 255);
    out += static_cast<char>(part.size());
    out += part;
  }
  out += '\x00';
  if (trailer) out += '\x3B';
  return out;
}

std::string bmp(std::int32_t w, std::int32_t h, std::size_t pixelBytes) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  std::string out = "BM" + le32(54 + pixelBytes) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h);
  out += std::string("\x01\x00\x18\x00", 4) + le32(0) + le32(pixelBytes) + le32(0) + le32(0) + le32(0) + le32(0);
  return out + std::string(pixelBytes, '\x40');
}

TEST(ImageCheck, PicturesWithoutDataForTheirSizeAreRefusedAndWholeOnesPass) {
  const std::string wholePng = png(64, 48);
  const std::string wholeJpeg = jpeg(64, 48);
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"a whole PNG", wholePng, true},
      {"a whole JPEG", wholeJpeg, true},
      {"a whole GIF", gif(16, 16, std::string(40, '\x55')), true},
      {"a whole BMP (no decoder here vouches for one)", bmp(4, 4, 4 * 12), false},
      {"a JPEG header with no scan (17 bytes for 4096 × 3072)", jpegWithoutScan(4096, 3072), false},
      {"a JPEG cut in its scan", wholeJpeg.substr(0, wholeJpeg.size() * 2 / 3), false},
      {"a JPEG without its end", wholeJpeg.substr(0, wholeJpeg.size() - 2), false},
      {"a JPEG whose scan is far too short for its size",
       [] {
         std::string j = jpeg(16, 16);
         // The frame header now claims 4096 × 3072 over the 16 × 16 scan.
         const auto sof = j.find("\xFF\xC0");
         j[sof + 5] = '\x0C';
         j[sof + 6] = '\x00';
         j[sof + 7] = '\x10';
         j[sof + 8] = '\x00';
         return j;
       }(),
       false},
      {"an arithmetic-coded JPEG", std::string("\xFF\xD8\xFF\xC9\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17), false},
      {"a PNG with no image data", pngHeader(4096, 3072) + pngChunk("IEND", ""), false},
      {"a PNG whose image data is far too short for its size", pngHeader(4096, 3072) + pngChunk("IDAT", std::string(100, 'x')) + pngChunk("IEND", ""), false},
      {"a PNG cut short", wholePng.substr(0, wholePng.size() - 20), false},
      {"a PNG chunk longer than the file", pngHeader(16, 16) + bigEndian(1u << 30) + "IDATxx", false},
      {"a GIF with too little data for its canvas", gif(4096, 3072, std::string(10, '\x55')), false},
      {"a GIF without its trailer", gif(16, 16, std::string(40, '\x55'), false), false},
      {"a BMP shorter than its rows", bmp(4096, 3072, 1000), false},
      {"a BMP with a row count that overflows", bmp(0x7fffffff, -0x7fffffff, 16), false},
      {"text", "not a picture at all", false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageCheck check = checkImageData(c.bytes);
    EXPECT_EQ(check.ok, c.ok) << check.reason;
    if (!c.ok) {
      EXPECT_FALSE(check.reason.empty());
    }
  }
}

using DamagedPhotoTest = ServerTest;

TEST_F(DamagedPhotoTest, AHeaderClaimingALargePhotoIsRefusedAtOnceAndNothingIsStored) {
  const auto started = std::chrono::steady_clock::now();
  const std::string bytes = jpegWithoutScan(4096, 3072);
  const HttpResult r = post("/mobileApi/images/addImageDecode",
                            withToken({{"locationid", "1"},
                                       {"userid", "1"},
                                       {"image", fm::crypto::base64Encode(std::string_view(bytes))},
                                       {"imagename", "gol.jpg"}}));
  EXPECT_EQ(r.status, 422);
  EXPECT_EQ(r.json["errormessage"].text(), "Imaginea este deteriorată.");
  // Decoding it whole took seconds and a hundred megabytes; refusing it takes nothing.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(placesSince("19700101")[1]["images"].count(), 1u);
}

TEST_F(DamagedPhotoTest, PhotosCostingMoreThanTheirPixelsAreRefusedAndNothingIsStored) {
  const std::string jpeg16 = jpeg(16, 16);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"a 1 × 1 PNG whose data inflates to 64 MB", fm::picture::samples::pngBomb(64u << 20)},
      {"a JPEG of 883 scans", fm::picture::samples::progressiveJpeg(883)},
      {"a JPEG of 20,000 scans that add nothing", fm::picture::samples::emptyScansJpeg(20000)},
      {"a JPEG using Huffman tables it never defines", fm::picture::samples::withUndefinedHuffmanTables(jpeg16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult r = post("/mobileApi/images/addImageDecode",
                              withToken({{"locationid", "1"},
                                         {"userid", "1"},
                                         {"image", fm::crypto::base64Encode(std::string_view(c.bytes))},
                                         {"imagename", "bomba.png"}}));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.json["errormessage"].text(), "Imaginea este deteriorată.");
  }
  EXPECT_EQ(placesSince("19700101")[1]["images"].count(), 1u);

  // Without its tables at all, a JPEG is read with the standard ones, as its decoders do.
  const std::string bare = fm::picture::samples::withoutHuffmanTables(jpeg16);
  const HttpResult r = post("/mobileApi/images/addImageDecode",
                            withToken({{"locationid", "1"},
                                       {"userid", "1"},
                                       {"image", fm::crypto::base64Encode(std::string_view(bare))},
                                       {"imagename", "fara-tabele.jpg"}}));
  EXPECT_EQ(r.status, 200) << r.json["errormessage"].text();
  EXPECT_EQ(placesSince("19700101")[1]["images"].count(), 2u);
}

TEST(JsonDepth, WhatIsReadCanBeWrittenBackAndOneLevelMoreIsRefused) {
  // Lists or dictionaries nested `levels` deep around `inside`.
  auto lists = [](int levels, const std::string& inside) {
    return std::string(levels, '[') + inside + std::string(levels, ']');
  };
  auto dictionaries = [](int levels, const std::string& inside) {
    std::string out;
    for (int i = 0; i < levels; ++i) out += "{\"a\":";
    out += inside.empty() ? "null" : inside;
    return out + std::string(levels, '}');
  };
  const int limit = fm::json::kMaxDepth;
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  const Case cases[] = {
      {"lists at the limit, the innermost empty", lists(limit, ""), true},
      {"lists at the limit around a number", lists(limit, "1"), true},
      {"one list more, the innermost empty", lists(limit + 1, ""), false},
      {"one list more, around an empty dictionary", lists(limit, "{}"), false},
      {"one list more around a number", lists(limit + 1, "1"), false},
      {"dictionaries at the limit", dictionaries(limit, ""), true},
      {"dictionaries at the limit around an empty list", dictionaries(limit - 1, "[]"), true},
      {"one dictionary more", dictionaries(limit, "{}"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = fm::json::parse(c.text);
    EXPECT_EQ(read.ok(), c.readable);
    if (read.ok()) {
      EXPECT_EQ(fm::json::write(*read), c.text);
    }
  }
}

}  // namespace
}  // namespace fishmap::server::testing
