#include "server/images.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/picture/decode.h"

namespace fishmap::server {

namespace {

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void put(Picture& p, int x, int y, Rgb c) {
  auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  px[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
  px[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
  px[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
  px[3] = 255;
}

// A small deterministic generator, so a seed picture looks the same on every start.
struct Random {
  std::uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  }
};

Picture blank(int width, int height) {
  Picture p;
  p.width = std::max(1, width);
  p.height = std::max(1, height);
  p.rgba.assign(static_cast<std::size_t>(p.width) * p.height * 4, 255);
  return p;
}

}  // namespace

namespace {

// One output pixel: the average of a box of input pixels of C channels (grey, grey and alpha,
// RGB or RGBA), as RGBA.
template <int C>
void averageBox(const std::uint8_t* pixels, int width, int x0, int x1, int y0, int y1, std::uint8_t* dst) {
  std::uint64_t sum[4] = {0, 0, 0, 0};
  for (int sy = y0; sy < y1; ++sy) {
    const std::uint8_t* px = &pixels[(static_cast<std::size_t>(sy) * width + x0) * C];
    for (int sx = x0; sx < x1; ++sx, px += C) {
      if constexpr (C <= 2) {
        sum[0] += px[0];
        sum[3] += C == 2 ? px[1] : 255;
      } else {
        sum[0] += px[0];
        sum[1] += px[1];
        sum[2] += px[2];
        sum[3] += C == 4 ? px[3] : 255;
      }
    }
  }
  if constexpr (C <= 2) sum[1] = sum[2] = sum[0];
  const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
  for (int k = 0; k < 4; ++k) dst[k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
}

// The pixels of `channels` bytes each as RGBA, scaled down by area average to fit within the
// box; never scaled up.
Picture scaledFrom(const std::uint8_t* pixels, int width, int height, int channels, int maxWidth, int maxHeight) {
  double scale = 1;
  if (width > maxWidth || height > maxHeight)
    scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
  Picture out = blank(std::max(1, static_cast<int>(std::lround(width * scale))),
                      std::max(1, static_cast<int>(std::lround(height * scale))));
  auto average = channels == 1 ? &averageBox<1> : channels == 2 ? &averageBox<2> : channels == 3 ? &averageBox<3> : &averageBox<4>;
  for (int y = 0; y < out.height; ++y) {
    const int y0 = static_cast<int>(static_cast<long long>(y) * height / out.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * height / out.height));
    for (int x = 0; x < out.width; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * width / out.width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * width / out.width));
      average(pixels, width, x0, x1, y0, y1, &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]);
    }
  }
  return out;
}

}  // namespace

std::optional<Picture> decodePicture(std::string_view bytes, std::string& reason, int maxSide) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    reason = "Fotografia lipsește.";
    return std::nullopt;
  }
  // Decoded in its own channels (a photo's three, not four) and scaled down at once: the whole
  // picture is held only while it is read.
  fm::picture::Limits limits;
  limits.maxSide = kMaxImageSide;
  limits.maxPixels = kMaxImagePixels;
  const fm::picture::Decoded decoded = fm::picture::decode(bytes, limits);
  if (!decoded.ok()) {
    reason = decoded.reason;
    return std::nullopt;
  }
  return scaledFrom(decoded.pixels.data(), decoded.width, decoded.height, decoded.channels, maxSide, maxSide);
}

Picture fitWithin(const Picture& src, int maxWidth, int maxHeight) {
  if (src.width <= maxWidth && src.height <= maxHeight) return src;
  return scaledFrom(src.rgba.data(), src.width, src.height, 4, maxWidth, maxHeight);
}

namespace {
// stb's writers hand the encoded bytes over in pieces.
void appendBytes(void* context, void* data, int size) {
  auto* target = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  target->insert(target->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  std::vector<std::uint8_t> out;
  if (!stbi_write_png_to_func(appendBytes, &out, picture.width, picture.height, 4, picture.rgba.data(),
                              picture.width * 4)) {
    out.clear();
  }
  return out;
}

std::vector<std::uint8_t> encodeJpeg(const Picture& picture, int quality) {
  std::vector<std::uint8_t> out;
  if (!stbi_write_jpg_to_func(appendBytes, &out, picture.width, picture.height, 4, picture.rgba.data(),
                              quality))
    out.clear();
  return out;
}

Picture drawLandscape(std::uint32_t seed, int width, int height) {
  Random rng{seed * 2654435761u + 12345u};
  Picture p = blank(width, height);
  const Rgb skyTop = mix({70, 120, 200}, {250, 150, 90}, rng.next() * 0.6);
  const Rgb skyLow = {220, 230, 240};
  const Rgb hill = mix({40, 100, 50}, {90, 130, 60}, rng.next());
  const Rgb water = mix({30, 80, 130}, {40, 110, 120}, rng.next());
  const double horizon = 0.55 + rng.next() * 0.1;
  const double phase = rng.next() * 6.28;
  const double amplitude = 0.05 + rng.next() * 0.08;
  const double sunX = 0.2 + rng.next() * 0.6;
  const double sunY = 0.15 + rng.next() * 0.15;
  const double reeds = rng.next();
  for (int y = 0; y < p.height; ++y) {
    const double fy = static_cast<double>(y) / p.height;
    for (int x = 0; x < p.width; ++x) {
      const double fx = static_cast<double>(x) / p.width;
      const double hillTop =
          horizon - amplitude * (1 + std::sin(fx * 7 + phase)) - 0.05 * std::sin(fx * 19 + phase * 2);
      Rgb c;
      if (fy > horizon) {
        const double ripple = 0.08 * std::sin(fy * 120 + fx * 8 + phase);
        c = mix(water, {200, 220, 235}, 0.15 + ripple + (fy - horizon) * 0.2);
        if (reeds > 0.4 && fx < 0.18 && fy > horizon + 0.05 && std::fmod(fx * 97 + phase, 1.0) < 0.25) {
          c = mix({120, 110, 50}, {80, 90, 40}, fy);
        }
      } else if (fy > hillTop) {
        c = mix(hill, {20, 60, 30}, (fy - hillTop) * 4);
      } else {
        c = mix(skyTop, skyLow, fy / horizon);
        const double dx = (fx - sunX) * p.width / p.height;
        const double d = std::sqrt(dx * dx + (fy - sunY) * (fy - sunY));
        if (d < 0.07) c = {255, 235, 150};
      }
      put(p, x, y, c);
    }
  }
  return p;
}

Picture drawPortrait(std::uint32_t seed, int width, int height) {
  Random rng{seed * 2246822519u + 777u};
  Picture p = blank(width, height);
  const Rgb background = mix({60, 140, 160}, {150, 90, 160}, rng.next());
  const Rgb shirt = mix({200, 80, 40}, {40, 90, 200}, rng.next());
  const Rgb skin = mix({240, 200, 170}, {190, 140, 110}, rng.next());
  for (int y = 0; y < p.height; ++y) {
    const double fy = static_cast<double>(y) / p.height;
    for (int x = 0; x < p.width; ++x) {
      const double fx = static_cast<double>(x) / p.width;
      Rgb c = mix(background, {240, 240, 240}, fy * 0.3);
      const double hx = fx - 0.5, hy = fy - 0.38;
      if (hx * hx + hy * hy < 0.035) c = skin;
      const double bx = fx - 0.5, by = fy - 1.0;
      if (bx * bx / 0.12 + by * by / 0.18 < 1.0) c = shirt;
      put(p, x, y, c);
    }
  }
  return p;
}

}  // namespace fishmap::server
