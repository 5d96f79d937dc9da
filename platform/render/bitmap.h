#pragma once

// Pixels in memory, PNG in and out, and the comparison of two pictures within a tolerance
// (screenshots against golden files).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::render {

// Row-major RGBA, 8 bits a channel, straight (not premultiplied) alpha.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* at(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* at(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

Result<Bytes> encodePng(const Bitmap& bitmap);
Result<Bitmap> decodePng(const Bytes& png);
// Writes through a temporary file and a rename, so a reader never sees half a picture.
Status writePng(const Bitmap& bitmap, const std::string& path);
Result<Bitmap> readPng(const std::string& path);

struct ImageDiff {
  bool sameSize = true;
  int differingPixels = 0;       // pixels with a channel further apart than the tolerance
  int maxChannelDelta = 0;       // the largest channel difference seen anywhere
  int firstX = -1, firstY = -1;  // the first differing pixel
  bool matches(int allowedPixels = 0) const { return sameSize && differingPixels <= allowedPixels; }
  std::string description() const;
};

// Compares channel by channel; a pixel differs when any channel is more than `tolerance` apart.
ImageDiff compareBitmaps(const Bitmap& actual, const Bitmap& expected, int tolerance);

// Checks a picture against a golden PNG. With FISHMAP_REGEN_GOLDEN=1 in the environment the
// golden file is (re)written and the check passes. On a mismatch the actual picture is written
// beside the temporary folder's copy (<tmp>/<name>.actual.png) and the error says where.
Status checkGoldenImage(const Bitmap& actual, const std::string& goldenPath, int tolerance,
                        int allowedPixels = 0);

// Whether golden files are being regenerated (FISHMAP_REGEN_GOLDEN=1).
bool regeneratingGoldens();

}  // namespace fm::render
