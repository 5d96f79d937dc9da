#include "tests/picture/samples.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace fm::picture::samples {

namespace {

std::string big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return big32(static_cast<std::uint32_t>(data.size())) + body + big32(static_cast<std::uint32_t>(crc));
}

std::string pngAround(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced,
                      const std::string& deflated) {
  std::string header = big32(width) + big32(height);
  header += static_cast<char>(depth);
  header += static_cast<char>(colourType);
  header += '\0';
  header += '\0';
  header += static_cast<char>(interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", "");
}

// A zlib stream of `size` zeros (whole mebibytes, rounded up), made without deflating them all: a
// mebibyte of zeros deflated after a full flush comes out as the same bytes every time.
std::string deflateZeros(std::uint64_t size) {
  const uInt piece = 1u << 20;
  const std::uint64_t pieces = std::max<std::uint64_t>(1, (size + piece - 1) / piece);
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  std::string zeros(piece, '\0');
  std::string buffer(1 << 20, '\0');
  auto step = [&](uInt n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = n;
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    deflate(&z, flush);
    return buffer.substr(0, buffer.size() - z.avail_out);
  };
  const std::string first = step(piece, Z_FULL_FLUSH);  // the two-byte header, then the piece
  const std::string again = step(piece, Z_FULL_FLUSH);
  std::string end = step(0, Z_FINISH);
  deflateEnd(&z);
  if (first.size() != again.size() + 2 || first.substr(2) != again) throw std::runtime_error("deflate pieces differ");
  std::string out = first;
  out.reserve(first.size() + again.size() * pieces + end.size());
  for (std::uint64_t i = 1; i < pieces; ++i) out += again;
  // The final empty block, and the checksum of all the zeros.
  end.resize(end.size() - 4);
  const uLong one = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), piece);
  uLong sum = one;
  for (std::uint64_t i = 1; i < pieces; ++i) sum = adler32_combine(sum, one, piece);
  out += end + big32(static_cast<std::uint32_t>(sum));
  return out;
}

const std::string kSoi("\xFF\xD8", 2), kEoi("\xFF\xD9", 2);

std::string segment(unsigned marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} + data;
}

// Quantisation by ones, a side × side one-component progressive frame, a DC table of one one-bit
// code (a zero difference) and an AC table of an end of band ("0") and, when `run` > 0, an end of
// 2^run bands ("10").
std::string progressiveHead(int side = 8, int run = 0) {
  std::string out = kSoi + segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  std::string frame("\x08", 1);
  frame += static_cast<char>(side >> 8);
  frame += static_cast<char>(side);
  frame += static_cast<char>(side >> 8);
  frame += static_cast<char>(side);
  frame += std::string("\x01\x01\x11\x00", 4);
  out += segment(0xC2, frame);
  std::string bits(16, '\0');
  bits[0] = 1;
  out += segment(0xC4, std::string(1, '\x00') + bits + std::string(1, '\0'));
  if (run > 0) {
    bits[1] = 1;
    out += segment(0xC4, std::string(1, '\x10') + bits + std::string(1, '\0') + static_cast<char>(run << 4));
  } else {
    out += segment(0xC4, std::string(1, '\x10') + bits + std::string(1, '\0'));
  }
  return out;
}

// One scan of the one block: its one code bit, padded with ones.
std::string scan(int first, int last, int high, int low) {
  std::string header = std::string("\x01\x01\x00", 3);
  header += static_cast<char>(first);
  header += static_cast<char>(last);
  header += static_cast<char>((high << 4) | low);
  return segment(0xDA, header) + '\x7F';
}

// Every segment of a JPEG up to its first scan, handed to `keep` with its marker; the rest as is.
template <class Edit>
std::string editSegments(const std::string& jpeg, Edit edit) {
  std::string out = jpeg.substr(0, 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
    const std::size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    std::string seg = jpeg.substr(at, 2 + length);
    at += 2 + length;
    if (marker == 0xDA) {
      out += edit(marker, seg);
      return out + jpeg.substr(at);
    }
    out += edit(marker, seg);
  }
  return out + jpeg.substr(at);
}

}  // namespace

std::string png(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced,
                const std::string& rawRows) {
  uLongf size = compressBound(static_cast<uLong>(rawRows.size()));
  std::string deflated(size, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(rawRows.data()),
            static_cast<uLong>(rawRows.size()), Z_BEST_COMPRESSION);
  deflated.resize(size);
  return pngAround(width, height, depth, colourType, interlaced, deflated);
}

std::string pngBomb(std::uint64_t inflated) { return pngAround(1, 1, 8, 6, false, deflateZeros(inflated)); }

std::string progressiveJpeg(int scans) {
  if (scans < 1 || scans > 1 + 63 * 14) throw std::invalid_argument("scans");
  std::string out = progressiveHead() + scan(0, 0, 0, 0);
  for (int i = 0; i + 1 < scans; ++i) {
    const int coefficient = 1 + i / 14, step = i % 14;
    out += step == 0 ? scan(coefficient, coefficient, 0, 13) : scan(coefficient, coefficient, 14 - step, 13 - step);
  }
  return out + kEoi;
}

std::string emptyScansJpeg(int emptyScans, int side) {
  const int blocks = (side / 8) * (side / 8);
  if (side % 8 != 0 || blocks < 1 || blocks >= 32768) throw std::invalid_argument("side");
  int run = 0;
  while ((2 << run) <= blocks) ++run;
  std::string out = progressiveHead(side, run);
  // The DC scan: a zero difference, one bit, for every block, padded with ones.
  std::string dc(static_cast<std::size_t>((blocks + 7) / 8), '\0');
  if (blocks % 8 != 0) dc.back() = static_cast<char>(0xFF >> (blocks % 8));
  out += scan(0, 0, 0, 0).substr(0, 10) + dc;
  // Each empty scan: one end of bands for every block ("10", `run` bits of the rest), padded.
  std::uint32_t code = (run == 0 ? 0u : 2u), length = run == 0 ? 1 : 2;
  code = (code << run) | static_cast<std::uint32_t>(blocks - (1 << run));
  length += static_cast<std::uint32_t>(run);
  std::string data;
  const std::uint32_t padded = (length + 7) / 8 * 8;
  code = (code << (padded - length)) | ((1u << (padded - length)) - 1);
  for (int shift = static_cast<int>(padded) - 8; shift >= 0; shift -= 8) {
    data += static_cast<char>(code >> shift);
    if (static_cast<unsigned char>(data.back()) == 0xFF) data += '\0';  // stuffed
  }
  const std::string empty = scan(1, 63, 0, 0).substr(0, 10) + data;
  out.reserve(out.size() + empty.size() * static_cast<std::size_t>(emptyScans) + 2);
  for (int i = 0; i < emptyScans; ++i) out += empty;
  return out + kEoi;
}

std::string withoutHuffmanTables(const std::string& jpeg) {
  return editSegments(jpeg, [](unsigned marker, const std::string& seg) { return marker == 0xC4 ? std::string() : seg; });
}

std::string withUndefinedHuffmanTables(const std::string& jpeg) {
  std::string out = jpeg;
  // Every scan header: its components' table selectors.
  for (std::size_t at = out.find("\xFF\xDA"); at != std::string::npos; at = out.find("\xFF\xDA", at + 2)) {
    const std::size_t count = static_cast<unsigned char>(out[at + 4]);
    for (std::size_t c = 0; c < count; ++c) out[at + 5 + 2 * c + 1] = '\x33';
  }
  return out;
}

const std::uint8_t kGifColours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 160, 0}, {20, 40, 250}};

std::string gif(std::uint16_t width, std::uint16_t height, const std::vector<std::uint8_t>& indexes, int transparent,
                bool interlaced) {
  auto little = [](std::uint16_t v) { return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8)}; };
  std::string out = "GIF89a" + little(width) + little(height) + std::string("\x81\x00\x00", 3);
  for (const auto& c : kGifColours) out += std::string{static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])};
  if (transparent >= 0)
    out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(transparent) + std::string(1, '\0');
  out += '\x2C' + little(0) + little(0) + little(width) + little(height) + static_cast<char>(interlaced ? 0x40 : 0);
  out += '\x02';
  // Three-bit codes: a clear code before every two pixels keeps the code width from growing.
  // Rows are stored in the order of the four interlace passes when interlaced.
  std::vector<std::uint8_t> stored;
  if (interlaced) {
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass])
        stored.insert(stored.end(), indexes.begin() + y * width, indexes.begin() + (y + 1) * width);
  } else {
    stored = indexes;
  }
  std::vector<unsigned> codes;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(stored[i]);
  }
  codes.push_back(5);
  std::string data;
  unsigned buffer = 0, bits = 0;
  for (unsigned code : codes) {
    buffer |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data += static_cast<char>(buffer & 255);
      buffer >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data += static_cast<char>(buffer & 255);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string part = data.substr(at, 255);
    out += static_cast<char>(part.size());
    out += part;
  }
  return out + std::string("\x00\x3B", 2);
}

}  // namespace fm::picture::samples
