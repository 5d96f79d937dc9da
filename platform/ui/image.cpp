#include "platform/ui/image.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <map>
#include <mutex>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/picture/decode.h"

namespace fm::ui {

namespace {

std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}
// Names looked up so far, including those that gave nothing (so a missing pin is not searched
// for again at every marker refresh).
std::map<std::string, ImageRef>& cache() {
  static std::map<std::string, ImageRef> c;
  return c;
}

std::string stripPng(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
    return name.substr(0, name.size() - 4);
  return name;
}

// Names coming from server data must not reach outside the bundle.
bool safeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

}  // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba)
    : pixelWidth_(std::max(0, pixelWidth)),
      pixelHeight_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1),
      rgba_(std::move(rgba)) {
  rgba_.resize(static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4, 0);
}

namespace {

// Every picture given as bytes goes through the decoders fuzzed for outside input, with their
// bounds: downloads, cached downloads, stills and photos are not ours, and the bundle's own
// pictures lose nothing by it.
picture::Limits limits() {
  picture::Limits l;
  l.maxSide = Image::kMaxSide;
  l.maxPixels = static_cast<long long>(Image::kMaxDecodedBytes / 4);
  return l;
}

std::string_view viewOf(const Bytes& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

bool Image::isTooLarge(const Bytes& data) {
  return picture::inspect(viewOf(data), limits()).outcome == picture::Outcome::TooLarge;
}

ImageRef Image::fromData(const Bytes& data, double scale) {
  picture::Decoded decoded = picture::decode(viewOf(data), limits(), 4);
  if (decoded.outcome == picture::Outcome::TooLarge) {
    const int w = decoded.width, h = decoded.height;
    log::line("Refused a picture" +
              (w > 0 ? " of " + std::to_string(w) + " x " + std::to_string(h) + " pixels" : std::string()) +
              ": larger than any screen shows (at most " + std::to_string(kMaxSide) + " x " +
              std::to_string(kMaxSide) + " and " + std::to_string(kMaxDecodedBytes / (1024 * 1024)) +
              " MB decoded)");
    return nullptr;
  }
  if (!decoded.ok()) return nullptr;
  return std::make_shared<Image>(decoded.width, decoded.height, scale, std::move(decoded.pixels));
}

ImageRef Image::named(const std::string& name) {
  const std::string base = stripPng(name);
  if (!safeName(base)) return nullptr;
  {
    std::lock_guard lock(cacheMutex());
    auto it = cache().find(base);
    if (it != cache().end()) return it->second;
  }
  ImageRef image;
  for (auto [suffix, scale] : {std::pair<const char*, double>{"@2x", 2.0}, {"", 1.0}}) {
    std::string path = phone::pathForResource(base + suffix, "png");
    if (path.empty()) continue;
    auto bytes = files::read(path);
    if (bytes.ok()) {
      // Freshly decoded and not yet shared: the one moment its name can be written.
      if (auto decoded = std::const_pointer_cast<Image>(fromData(*bytes, scale))) {
        decoded->name_ = base;
        image = decoded;
      }
    }
    if (!image) log::line("Image resource \"" + base + suffix + ".png\" could not be read as an image");
    break;
  }
  std::lock_guard lock(cacheMutex());
  cache()[base] = image;
  return image;
}

void Image::clearCache() {
  std::lock_guard lock(cacheMutex());
  cache().clear();
}

ImageRef Image::filled(Size size, double scale, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                       std::uint8_t a) {
  int w = static_cast<int>(std::lround(size.width * scale));
  int h = static_cast<int>(std::lround(size.height * scale));
  if (w <= 0 || h <= 0) return nullptr;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return std::make_shared<Image>(w, h, scale, std::move(px));
}

std::uint32_t Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return 0;
  const auto* p = &rgba_[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

Result<Bytes> Image::pngData() const {
  if (pixelWidth_ == 0 || pixelHeight_ == 0) return Error{"image", 1, "an empty image has no PNG form"};
  Bytes out;
  auto sink = [](void* ctx, void* data, int size) {
    auto* o = static_cast<Bytes*>(ctx);
    auto* d = static_cast<std::uint8_t*>(data);
    o->insert(o->end(), d, d + size);
  };
  int ok = stbi_write_png_to_func(sink, &out, pixelWidth_, pixelHeight_, 4, rgba_.data(), pixelWidth_ * 4);
  if (!ok) return Error{"image", 2, "PNG encoding failed"};
  return out;
}

ImageRef Image::scaledTo(Size size, double scale) const {
  if (scale <= 0) scale = 1;
  int w = static_cast<int>(std::lround(size.width * scale));
  int h = static_cast<int>(std::lround(size.height * scale));
  if (w <= 0 || h <= 0) return nullptr;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  if (pixelWidth_ > 0 && pixelHeight_ > 0) {
    stbir_resize_uint8(rgba_.data(), pixelWidth_, pixelHeight_, 0, px.data(), w, h, 0, 4);
  }
  return std::make_shared<Image>(w, h, scale, std::move(px));
}

}  // namespace fm::ui
