#include "platform/picture/image_check.h"

#include <algorithm>
#include <cstdint>

namespace fm::picture {

namespace {

constexpr const char* kDamaged = "Imaginea este deteriorată.";
constexpr const char* kUnknown = "Fișierul trimis nu este o imagine (PNG, JPEG sau GIF).";

// Deflate's best ratio: a 258-byte match costs at least two bits.
constexpr std::uint64_t kDeflateRatio = 1032;
// An LZW code of a GIF stands for at most 4096 pixels and takes at least 3 bits.
constexpr std::uint64_t kGifPixelsPerByte = 4096 * 8 / 3;

std::uint32_t big16(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t big32(std::string_view b, std::size_t at) { return (big16(b, at) << 16) | big16(b, at + 2); }
std::uint32_t little16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

ImageCheck refused(const char* reason) {
  ImageCheck check;
  check.reason = reason;
  return check;
}

ImageCheck accepted(std::uint64_t width, std::uint64_t height) {
  ImageCheck check;
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return refused(kDamaged);
  check.ok = true;
  check.width = static_cast<int>(width);
  check.height = static_cast<int>(height);
  return check;
}

ImageCheck checkPng(std::string_view b) {
  std::size_t at = 8;
  std::uint64_t width = 0, height = 0, bitsPerPixel = 0, imageData = 0;
  bool header = false, end = false;
  while (!end) {
    if (b.size() - at < 12) return refused(kDamaged);  // cut short
    const std::uint64_t length = big32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (length > 0x7fffffff || length > b.size() - at - 12) return refused(kDamaged);
    const std::size_t data = at + 8;
    if (!header) {
      if (type != "IHDR" || length != 13) return refused(kDamaged);
      width = big32(b, data);
      height = big32(b, data + 4);
      const unsigned depth = static_cast<unsigned char>(b[data + 8]);
      const unsigned colour = static_cast<unsigned char>(b[data + 9]);
      unsigned channels = 0;
      switch (colour) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return refused(kDamaged);
      }
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return refused(kDamaged);
      bitsPerPixel = static_cast<std::uint64_t>(depth) * channels;
      header = true;
    } else if (type == "IDAT") {
      imageData += length;
    } else if (type == "IEND") {
      end = true;
    } else if (type == "IHDR") {
      return refused(kDamaged);
    }
    at = data + length + 4;
  }
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return refused(kDamaged);
  // Each row is a filter byte and its pixels, deflated.
  using Wide = unsigned __int128;
  const Wide raw = static_cast<Wide>(height) * (1 + (width * bitsPerPixel + 7) / 8);
  if (imageData == 0 || static_cast<Wide>(imageData) * kDeflateRatio < raw) return refused(kDamaged);
  return accepted(width, height);
}

ImageCheck checkJpeg(std::string_view b) {
  std::size_t at = 2;
  std::uint64_t width = 0, height = 0, blocks = 0, entropyBytes = 0;
  bool frame = false;
  for (;;) {
    // Markers may be preceded by fill bytes.
    if (at >= b.size() || static_cast<unsigned char>(b[at]) != 0xFF) return refused(kDamaged);
    while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
    if (at >= b.size()) return refused(kDamaged);
    const unsigned marker = static_cast<unsigned char>(b[at++]);
    if (marker == 0xD9) break;  // end of image
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return refused(kDamaged);
    if (b.size() - at < 2) return refused(kDamaged);
    const std::size_t length = big16(b, at);
    if (length < 2 || length > b.size() - at) return refused(kDamaged);
    const std::string_view segment = b.substr(at + 2, length - 2);
    at += length;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Baseline, extended and progressive Huffman frames are what a decoder here reads.
      if (marker > 0xC2) return refused(kUnknown);
      if (frame || segment.size() < 6) return refused(kDamaged);
      frame = true;
      height = big16(segment, 1);
      width = big16(segment, 3);
      const std::size_t count = static_cast<unsigned char>(segment[5]);
      if (count == 0 || count > 4 || segment.size() != 6 + 3 * count) return refused(kDamaged);
      unsigned hMax = 1, vMax = 1;
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned sampling = static_cast<unsigned char>(segment[6 + 3 * i + 1]);
        const unsigned h = sampling >> 4, v = sampling & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) return refused(kDamaged);
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
      }
      if (width == 0 || height == 0) return refused(kDamaged);
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned sampling = static_cast<unsigned char>(segment[6 + 3 * i + 1]);
        const std::uint64_t w = (width * (sampling >> 4) + hMax - 1) / hMax;
        const std::uint64_t h = (height * (sampling & 15) + vMax - 1) / vMax;
        blocks += ((w + 7) / 8) * ((h + 7) / 8);
      }
    } else if (marker == 0xDA) {
      if (!frame) return refused(kDamaged);
      // The entropy-coded data runs to the next marker that is neither a stuffed zero nor a
      // restart.
      while (at < b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) {
          ++entropyBytes;
          ++at;
          continue;
        }
        if (at + 1 >= b.size()) return refused(kDamaged);
        const unsigned next = static_cast<unsigned char>(b[at + 1]);
        if (next == 0x00) {
          ++entropyBytes;
          at += 2;
        } else if (next >= 0xD0 && next <= 0xD7) {
          at += 2;
        } else if (next == 0xFF) {
          ++at;  // a fill byte before a marker
        } else {
          break;
        }
      }
      if (at >= b.size()) return refused(kDamaged);  // cut short in the scan
    }
  }
  if (!frame || entropyBytes == 0 || entropyBytes * 8 < blocks) return refused(kDamaged);
  return accepted(width, height);
}

ImageCheck checkGif(std::string_view b) {
  if (b.size() < 13) return refused(kDamaged);
  const std::uint64_t width = little16(b, 6), height = little16(b, 8);
  const unsigned flags = static_cast<unsigned char>(b[10]);
  std::size_t at = 13;
  if (flags & 0x80) at += 3u << ((flags & 7) + 1);
  // Sub-blocks up to their empty one: their data bytes, or nothing when cut short.
  auto subBlocks = [&b, &at](std::uint64_t& bytes) {
    for (;;) {
      if (at >= b.size()) return false;
      const std::size_t n = static_cast<unsigned char>(b[at++]);
      if (n == 0) return true;
      if (n > b.size() - at) return false;
      bytes += n;
      at += n;
    }
  };
  std::uint64_t firstFrameData = 0;
  bool frame = false;
  for (;;) {
    if (at >= b.size()) return refused(kDamaged);
    const unsigned block = static_cast<unsigned char>(b[at++]);
    if (block == 0x3B) break;  // trailer
    if (block == 0x21) {
      if (at >= b.size()) return refused(kDamaged);
      ++at;  // label
      std::uint64_t ignored = 0;
      if (!subBlocks(ignored)) return refused(kDamaged);
    } else if (block == 0x2C) {
      if (b.size() - at < 9) return refused(kDamaged);
      const unsigned local = static_cast<unsigned char>(b[at + 8]);
      at += 9;
      if (local & 0x80) at += 3u << ((local & 7) + 1);
      if (at >= b.size()) return refused(kDamaged);
      const unsigned codeSize = static_cast<unsigned char>(b[at++]);
      if (codeSize < 1 || codeSize > 11) return refused(kDamaged);
      std::uint64_t data = 0;
      if (!subBlocks(data)) return refused(kDamaged);
      if (!frame) firstFrameData = data;
      frame = true;
    } else {
      return refused(kDamaged);
    }
  }
  // The first frame is drawn on a canvas of the declared size.
  if (!frame || width == 0 || height == 0 || firstFrameData * kGifPixelsPerByte < width * height)
    return refused(kDamaged);
  return accepted(width, height);
}

}  // namespace

Format formatOf(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Format::Png;
  if (bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3)) return Format::Jpeg;
  if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") return Format::Gif;
  return Format::None;
}

ImageCheck checkImageData(std::string_view bytes) {
  switch (formatOf(bytes)) {
    case Format::Png: return checkPng(bytes);
    case Format::Jpeg: return checkJpeg(bytes);
    case Format::Gif: return checkGif(bytes);
    case Format::None: break;
  }
  return refused(kUnknown);
}

}  // namespace fm::picture
