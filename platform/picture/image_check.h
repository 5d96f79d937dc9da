#pragma once

// Whether an uploaded picture carries image data for the size its header declares, read from its
// structure alone: nothing is decoded and nothing large is allocated. A decoder sizes its output
// from the header and fills what the data does not cover, so a few bytes that claim a large
// picture (a JPEG header with no scan, a PNG with no image data, a file cut short) would
// otherwise cost the whole picture's memory and time.
//
// The data must be able to hold the picture at the best compression the format allows: deflate
// (PNG) packs at most 1032 bytes into one; a JPEG codes each 8 × 8 block with at least one bit;
// a GIF code of at most 12 bits stands for at most 4096 pixels.

#include <string>
#include <string_view>

namespace fm::picture {

struct ImageCheck {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::string reason;  // when not ok (Romanian, shown to whoever sent it)
};

enum class Format { None, Png, Jpeg, Gif };

// The format its signature names, whatever follows.
Format formatOf(std::string_view bytes);

// PNG, JPEG (baseline or progressive) and GIF; anything else is refused (no decoder fuzzed for
// outside input reads it here).
ImageCheck checkImageData(std::string_view bytes);

}  // namespace fm::picture
