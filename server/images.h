#pragma once

// Pictures as the server handles them: uploads are decoded (so only real images are kept),
// bounded in size, re-encoded as PNG with a thumbnail; the seed's pictures are drawn here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fishmap::server {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Largest upload accepted, in pixels per side, before anything is decoded.
constexpr int kMaxImageSide = 4096;
constexpr long long kMaxImagePixels = 4096LL * 3072LL;

// Decodes PNG, JPEG or GIF bytes (platform/picture/decode.h), scaled down (area average) to fit
// `maxSide` on both sides. Nothing, with the reason, for anything else, for an image beyond the
// limits above, for a file without image data for its declared size (never decoded), or for one
// that would cost more to decode than its pixels need.
std::optional<Picture> decodePicture(std::string_view bytes, std::string& reason, int maxSide = kMaxImageSide);
// A copy scaled down (area average) to fit within the box; never scaled up.
Picture fitWithin(const Picture& picture, int maxWidth, int maxHeight);
std::vector<std::uint8_t> encodePng(const Picture& picture);
std::vector<std::uint8_t> encodeJpeg(const Picture& picture, int quality = 85);

// Drawn pictures for the seed, the same for the same seed number.
Picture drawLandscape(std::uint32_t seed, int width, int height);
Picture drawPortrait(std::uint32_t seed, int width, int height);

}  // namespace fishmap::server
