#pragma once

// Pictures that come from outside (uploads, downloads, a photo library) decoded by libraries
// fuzzed for such input: libpng, libjpeg-turbo and giflib. What a decode may cost is bounded by
// the picture's pixels: the structure is checked first (image_check.h), the size is bounded
// before anything is allocated, a PNG's image data may not inflate past what its rows need, a
// JPEG may not have more scans than a real photograph, and every decode has a processor-time
// budget after which it is abandoned.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fm::picture {

// More scans than any photograph's encoder writes (a progressive one writes about ten).
constexpr int kMaxScans = 100;
// Processor time one decode may take: a 12-megapixel photograph takes a fraction of it.
constexpr std::chrono::milliseconds kDecodeBudget{2000};

struct Limits {
  int maxSide = 4096;
  long long maxPixels = 4096LL * 4096LL;
  std::chrono::nanoseconds budget = kDecodeBudget;
};

enum class Outcome { Decoded, NotAPicture, TooLarge, Damaged, OverBudget };

struct Decoded {
  Outcome outcome = Outcome::NotAPicture;
  // The size the picture announces (zero when it announces none); the pixels' size once decoded.
  int width = 0;
  int height = 0;
  // 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA) bytes a pixel, rows top to bottom.
  int channels = 0;
  std::vector<std::uint8_t> pixels;
  std::string reason;  // when not decoded (Romanian, for whoever sent it)

  bool ok() const { return outcome == Outcome::Decoded; }
};

// Decodes PNG, JPEG or GIF (its first frame) bytes. `channels` 0 keeps the picture's own; 4 gives
// RGBA.
Decoded decode(std::string_view bytes, const Limits& limits, int channels = 0);

// What the bytes announce without decoding them: the outcome is Decoded (the size fits), TooLarge
// (width and height are set) or why they would not be decoded.
Decoded inspect(std::string_view bytes, const Limits& limits);

}  // namespace fm::picture
