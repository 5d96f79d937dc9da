#pragma once

// Bitmap images: decoded from bytes (PNG, JPEG or GIF, by platform/picture's bounded decoders),
// loaded from the bundle by resource name, encoded to PNG, scaled. Pixels are 8-bit RGBA, not
// premultiplied, rows top to bottom.
// Sizes are in points: pixelWidth = width * scale.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"

namespace fm::ui {

class Image;
using ImageRef = std::shared_ptr<const Image>;

class Image {
 public:
  Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba);

  // No screen shows more than this; larger pictures are refused before they are decoded (a
  // small file can stand for gigabytes of pixels).
  static constexpr int kMaxSide = 4096;
  static constexpr std::size_t kMaxDecodedBytes = 32u * 1024 * 1024;

  // An image from file bytes; nothing when the bytes are no image, or an image larger than the
  // limits above (that also writes a console line).
  static ImageRef fromData(const Bytes& data, double scale = 1);
  // Whether the bytes announce a picture larger than the limits.
  static bool isTooLarge(const Bytes& data);
  // An image of the bundle by name, with or without ".png": "back-arrow" and "back-arrow.png"
  // are the same resource. A "name@2x.png" is preferred and has scale 2. Nothing when the bundle
  // has no such image (or the file is no image: that also writes a console line). Results are
  // cached per name; clearCache() forgets them (tests, a new bundle).
  static ImageRef named(const std::string& name);
  static void clearCache();
  // A solid image of a colour (placeholders, backgrounds rendered by the application).
  static ImageRef filled(Size size, double scale, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                         std::uint8_t a = 255);

  // The bundle name it was loaded by, without ".png" and "@2x" ("" for other images): what a
  // script names an image-only button by.
  const std::string& name() const { return name_; }

  double width() const { return pixelWidth_ / scale_; }
  double height() const { return pixelHeight_ / scale_; }
  Size size() const { return {width(), height()}; }
  double scale() const { return scale_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }
  // RGBA of one pixel (x, y in pixels); zeros outside.
  std::uint32_t pixelAt(int x, int y) const;

  // PNG bytes of the image.
  Result<Bytes> pngData() const;
  // The image stretched to `size` points at `scale`.
  ImageRef scaledTo(Size size, double scale) const;

 private:
  int pixelWidth_;
  int pixelHeight_;
  double scale_;
  std::vector<std::uint8_t> rgba_;
  std::string name_;
};

}  // namespace fm::ui
