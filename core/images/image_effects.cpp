#include "core/images/image_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/data/base64.h"
#include "platform/ui/screen.h"

namespace tk {

namespace {

// The white ring of roundedImage: a 5-point line centred on the oval, half of it inside the clip.
constexpr double kRingInsidePoints = 2.5;

// The scale new images are drawn at: the main screen's, 1 for a screen without one.
double screenScale() {
  double scale = fm::ui::Screen::main().scale();
  return scale > 0 ? scale : 1.0;
}

}  // namespace

fm::ui::ImageRef scaleToSize(const fm::ui::Image& image, fm::ui::Size size) {
  if (size.width <= 0 || size.height <= 0) return nullptr;
  return image.scaledTo(size, screenScale());
}

fm::ui::Size sizeScaledToMax(fm::ui::Size image, fm::ui::Size box) {
  if (image.width <= 0 || image.height <= 0) return {};
  double factor = image.width > image.height ? box.width / image.width : box.height / image.height;
  return {image.width * factor, image.height * factor};
}

fm::ui::ImageRef scaleToMaxSize(const fm::ui::Image& image, fm::ui::Size box) {
  return scaleToSize(image, sizeScaledToMax(image.size(), box));
}

fm::ui::ImageRef roundedImage(const fm::ui::Image& image) {
  double scale = screenScale();
  fm::ui::ImageRef drawn = image.scaledTo(image.size(), scale);
  if (!drawn) return nullptr;
  int w = drawn->pixelWidth(), h = drawn->pixelHeight();
  std::vector<std::uint8_t> px = drawn->pixels();
  double a = w / 2.0, b = h / 2.0;
  double ring = kRingInsidePoints * scale;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = (x + 0.5 - a) / a, dy = (y + 0.5 - b) / b;
      double r = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      if (r > 1) {
        p[0] = p[1] = p[2] = p[3] = 0;
      } else if ((1 - r) * std::min(a, b) < ring) {
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
  }
  return std::make_shared<fm::ui::Image>(w, h, scale, std::move(px));
}

fm::ui::ImageRef scaledToSize(const fm::ui::Image& image, fm::ui::Size size) {
  double longer = std::max(image.width(), image.height());
  double shorter = std::min(image.width(), image.height());
  if (longer <= 0 || size.height <= 0) return nullptr;
  fm::ui::Size target{size.height * shorter / longer, size.height};
  fm::ui::ImageRef drawn = image.scaledTo(target, screenScale());
  if (!drawn) return nullptr;
  // An opaque context: what the image leaves transparent shows the context's black.
  std::vector<std::uint8_t> px = drawn->pixels();
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    unsigned alpha = px[i + 3];
    for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(px[i + c] * alpha / 255);
    px[i + 3] = 255;
  }
  return std::make_shared<fm::ui::Image>(drawn->pixelWidth(), drawn->pixelHeight(), drawn->scale(),
                                         std::move(px));
}

std::string encodeToBase64String(const fm::ui::Image& image) {
  fm::Result<fm::Bytes> png = image.pngData();
  if (!png.ok()) return {};
  std::string flat = base64(*png);
  std::string out;
  out.reserve(flat.size() + flat.size() / 64 * 2);
  for (std::size_t at = 0; at < flat.size(); at += 64) {
    if (at) out += "\r\n";
    out.append(flat, at, 64);
  }
  return out;
}

}  // namespace tk
