#include "platform/picture/decode.h"

// The decoders' error handlers leave by longjmp: everything a jump may pass over lives in the
// plain structs below, whose addresses the libraries hold, and no C++ object with a destructor
// is created between a setjmp and the calls that may jump back to it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <ctime>

#include "platform/picture/image_check.h"

namespace fm::picture {

namespace {

constexpr const char* kTooLarge = "Imaginea este prea mare.";
constexpr const char* kDamaged = "Imaginea este deteriorată.";
constexpr const char* kTooSlow = "Imaginea nu a putut fi citită în timpul îngăduit.";

// Processor time of the calling thread: what a decode costs, whatever else the machine runs.
std::chrono::nanoseconds threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct Budget {
  std::chrono::nanoseconds end;
  explicit Budget(std::chrono::nanoseconds budget) : end(threadTime() + budget) {}
  bool spent() const { return threadTime() >= end; }
};

Decoded refused(Outcome outcome, std::string reason, int width = 0, int height = 0) {
  Decoded d;
  d.outcome = outcome;
  d.reason = std::move(reason);
  d.width = width;
  d.height = height;
  return d;
}

std::uint32_t big16(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t big32(std::string_view b, std::size_t at) { return (big16(b, at) << 16) | big16(b, at + 2); }
std::uint32_t little16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

// The size the header announces, read before the rest is checked: a picture too large is told
// as such even when nothing follows its header.
bool announcedSize(std::string_view b, Format format, std::uint64_t& width, std::uint64_t& height) {
  switch (format) {
    case Format::Png:
      if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
      width = big32(b, 16);
      height = big32(b, 20);
      return true;
    case Format::Gif:
      if (b.size() < 10) return false;
      width = little16(b, 6);
      height = little16(b, 8);
      return true;
    case Format::Jpeg: {
      std::size_t at = 2;
      while (at + 4 <= b.size() && static_cast<unsigned char>(b[at]) == 0xFF) {
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {
          ++at;  // a fill byte
          continue;
        }
        const std::size_t length = big16(b, at + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
          if (length < 7 || at + 9 > b.size()) return false;
          height = big16(b, at + 5);
          width = big16(b, at + 7);
          return true;
        }
        if (marker == 0xDA || length < 2) return false;
        at += 2 + length;
      }
      return false;
    }
    case Format::None:
      break;
  }
  return false;
}

bool beyond(const Limits& limits, std::uint64_t width, std::uint64_t height) {
  const auto side = static_cast<std::uint64_t>(std::max(0, limits.maxSide));
  return width > side || height > side ||
         static_cast<unsigned __int128>(width) * height > static_cast<unsigned __int128>(std::max(0LL, limits.maxPixels));
}

// ---- PNG ----

// What the image data inflates to when whole: a filter byte and the packed pixels of each row,
// row by row or pass by pass when interlaced.
std::uint64_t pngRawSize(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel, bool interlaced) {
  auto rows = [bitsPerPixel](std::uint64_t columns, std::uint64_t count) -> std::uint64_t {
    if (columns == 0 || count == 0) return 0;
    return count * (1 + (columns * bitsPerPixel + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
  static const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  std::uint64_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const std::uint64_t columns = width > static_cast<std::uint64_t>(x0[pass]) ? (width - x0[pass] + dx[pass] - 1) / dx[pass] : 0;
    const std::uint64_t count = height > static_cast<std::uint64_t>(y0[pass]) ? (height - y0[pass] + dy[pass] - 1) / dy[pass] : 0;
    total += rows(columns, count);
  }
  return total;
}

// Inflates the image data into a small scratch buffer, stopping as soon as it yields more than
// the rows need: a few bytes of deflate stand for a thousand times as many, and a decoder reads
// the stream to its end whatever the rows took.
Outcome pngDataFits(std::string_view b, const Budget& budget) {
  const std::uint64_t width = big32(b, 16), height = big32(b, 20);
  const unsigned depth = static_cast<unsigned char>(b[24]);
  const unsigned colour = static_cast<unsigned char>(b[25]);
  const bool interlaced = static_cast<unsigned char>(b[28]) != 0;
  const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const std::uint64_t need = pngRawSize(width, height, static_cast<std::uint64_t>(depth) * channels, interlaced);

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Outcome::Damaged;
  unsigned char scratch[1 << 16];
  std::uint64_t produced = 0;
  Outcome outcome = Outcome::Decoded;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= b.size() && !ended && outcome == Outcome::Decoded;) {
    const std::uint32_t length = big32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (type == "IEND") break;
    if (type == "IDAT") {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + at + 8));
      z.avail_in = length;
      while (z.avail_in > 0) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int status = inflate(&z, Z_NO_FLUSH);
        produced += sizeof scratch - z.avail_out;
        if (produced > need || (status != Z_OK && status != Z_STREAM_END)) {
          outcome = Outcome::Damaged;
          break;
        }
        if (status == Z_STREAM_END) {
          ended = true;
          break;
        }
        if (budget.spent()) {
          outcome = Outcome::OverBudget;
          break;
        }
      }
    }
    at += 12 + static_cast<std::size_t>(length);
  }
  inflateEnd(&z);
  return outcome;
}

// Chunks no picture here needs, some of them compressed: never read.
const png_byte kSkippedChunks[] = {'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0,
                                   'z', 'T', 'X', 't', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};

struct PngRead {
  std::string_view bytes;
  std::size_t at = 0;
  const Budget* budget = nullptr;
  bool overBudget = false;
  std::vector<png_bytep> rows;
};

void pngCheckBudget(png_structp png) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (read->budget->spent()) {
    read->overBudget = true;
    png_error(png, "over budget");
  }
}

void pngReadBytes(png_structp png, png_bytep out, png_size_t count) {
  pngCheckBudget(png);
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (count > read->bytes.size() - read->at) png_error(png, "cut short");
  std::memcpy(out, read->bytes.data() + read->at, count);
  read->at += count;
}

void pngRowDone(png_structp png, png_uint_32, int) { pngCheckBudget(png); }
[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarn(png_structp, png_const_charp) {}

void decodePng(std::string_view bytes, const Budget& budget, Decoded& out) {
  out.outcome = pngDataFits(bytes, budget);
  if (out.outcome != Outcome::Decoded) return;
  PngRead read;
  read.bytes = bytes;
  read.budget = &budget;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    out.outcome = Outcome::Damaged;
    return;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.outcome = read.overBudget ? Outcome::OverBudget : Outcome::Damaged;
    out.pixels.clear();
    return;
  }
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_user_limits(png, static_cast<png_uint_32>(out.width), static_cast<png_uint_32>(out.height));
  png_set_chunk_malloc_max(png, 1u << 20);
  png_set_read_fn(png, &read, pngReadBytes);
  png_set_read_status_fn(png, pngRowDone);
  png_read_info(png, info);
  // Palettes and low bit depths to whole bytes, transparency to alpha, 16 bits to their top 8.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (static_cast<int>(width) != out.width || static_cast<int>(height) != out.height || channels < 1 ||
      channels > 4 || rowBytes != static_cast<std::size_t>(width) * channels)
    png_error(png, "unexpected layout");
  out.channels = channels;
  out.pixels.resize(rowBytes * height);
  read.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) read.rows[y] = out.pixels.data() + rowBytes * y;
  png_read_image(png, read.rows.data());
  // What follows the image data is not read: the rows are all there.
  png_destroy_read_struct(&png, &info, nullptr);
  out.outcome = Outcome::Decoded;
}

// ---- JPEG ----

struct JpegRead {
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  const Budget* budget = nullptr;
  Outcome failure = Outcome::Damaged;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
  std::longjmp(static_cast<JpegRead*>(info->client_data)->jump, 1);
}

// A warning is corrupt data the library would paper over (filling what is missing): refused.
void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) jpegFail(info);
}

void jpegQuiet(j_common_ptr) {}

// Called at least once a scan and once a row of blocks.
void jpegProgress(j_common_ptr common) {
  auto* read = static_cast<JpegRead*>(common->client_data);
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMaxScans) {
    read->failure = Outcome::Damaged;
    jpegFail(common);
  }
  if (read->budget->spent()) {
    read->failure = Outcome::OverBudget;
    jpegFail(common);
  }
}

void decodeJpeg(std::string_view bytes, const Budget& budget, Decoded& out) {
  jpeg_decompress_struct info;
  JpegRead read;
  read.budget = &budget;
  info.err = jpeg_std_error(&read.errors);
  read.errors.error_exit = jpegFail;
  read.errors.emit_message = jpegMessage;
  read.errors.output_message = jpegQuiet;
  if (setjmp(read.jump)) {
    jpeg_destroy_decompress(&info);
    out.outcome = read.failure;
    out.pixels.clear();
    return;
  }
  jpeg_create_decompress(&info);
  info.client_data = &read;
  read.progress.progress_monitor = jpegProgress;
  info.progress = &read.progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
  const int components = info.output_components;
  if (width != out.width || height != out.height || (components != 1 && components != 3 && components != 4))
    jpegFail(reinterpret_cast<j_common_ptr>(&info));
  out.pixels.resize(static_cast<std::size_t>(width) * height * components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * width * components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  const bool inverted = info.saw_Adobe_marker;
  // Whatever follows the last row is not read.
  jpeg_destroy_decompress(&info);
  if (components == 4) {
    // Ink to light: Adobe's files store the inks inverted.
    std::size_t to = 0;
    for (std::size_t at = 0; at < out.pixels.size(); at += 4) {
      const unsigned k = inverted ? out.pixels[at + 3] : 255u - out.pixels[at + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? out.pixels[at + c] : 255u - out.pixels[at + c];
        out.pixels[to++] = static_cast<std::uint8_t>((ink * k + 127) / 255);
      }
    }
    out.pixels.resize(to);
  }
  out.channels = components == 4 ? 3 : components;
  out.outcome = Outcome::Decoded;
}

// ---- GIF ----

struct GifRead {
  std::string_view bytes;
  std::size_t at = 0;
};

int gifReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* read = static_cast<GifRead*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(0, count)), read->bytes.size() - read->at);
  std::memcpy(out, read->bytes.data() + read->at, n);
  read->at += n;
  return static_cast<int>(n);
}

// The first frame on a transparent canvas of the announced size.
Outcome gifFirstFrame(GifFileType* gif, const Limits& limits, const Budget& budget, Decoded& out) {
  int transparent = -1;
  for (;;) {
    if (budget.spent()) return Outcome::OverBudget;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Outcome::Damaged;
    if (type == TERMINATE_RECORD_TYPE) return Outcome::Damaged;  // no frame at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return Outcome::Damaged;
      if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] == 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      while (extension) {
        if (budget.spent()) return Outcome::OverBudget;
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return Outcome::Damaged;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Outcome::Damaged;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Outcome::Damaged;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        beyond(limits, static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height)))
      return Outcome::Damaged;
    out.channels = 4;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    auto put = [&](int y) {
      const int canvasY = frame.Top + y;
      if (canvasY >= out.height) return;
      for (int x = 0; x < frame.Width && frame.Left + x < out.width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        std::uint8_t* px = &out.pixels[(static_cast<std::size_t>(canvasY) * out.width + frame.Left + x) * 4];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    };
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = frame.Interlace ? start[pass] : 0; y < frame.Height; y += frame.Interlace ? step[pass] : 1) {
        if (budget.spent()) return Outcome::OverBudget;
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return Outcome::Damaged;
        put(y);
      }
    }
    return Outcome::Decoded;
  }
}

void decodeGif(std::string_view bytes, const Limits& limits, const Budget& budget, Decoded& out) {
  GifRead read{bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&read, gifReadBytes, &error);
  if (!gif) {
    out.outcome = Outcome::Damaged;
    return;
  }
  out.outcome = gifFirstFrame(gif, limits, budget, out);
  DGifCloseFile(gif, &error);
  if (out.outcome != Outcome::Decoded) out.pixels.clear();
}

// Grey, grey and alpha, or RGB pixels as RGBA, in place.
void toRgba(Decoded& d) {
  if (d.channels == 4) return;
  const std::size_t count = static_cast<std::size_t>(d.width) * d.height;
  std::vector<std::uint8_t> rgba(count * 4);
  const std::uint8_t* from = d.pixels.data();
  for (std::size_t i = 0; i < count; ++i, from += d.channels) {
    std::uint8_t* to = &rgba[i * 4];
    if (d.channels <= 2) {
      to[0] = to[1] = to[2] = from[0];
      to[3] = d.channels == 2 ? from[1] : 255;
    } else {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 255;
    }
  }
  d.pixels = std::move(rgba);
  d.channels = 4;
}

}  // namespace

Decoded inspect(std::string_view bytes, const Limits& limits) {
  const Format format = formatOf(bytes);
  std::uint64_t width = 0, height = 0;
  if (format != Format::None && announcedSize(bytes, format, width, height) && beyond(limits, width, height))
    return refused(Outcome::TooLarge, kTooLarge, static_cast<int>(std::min<std::uint64_t>(width, INT32_MAX)),
                   static_cast<int>(std::min<std::uint64_t>(height, INT32_MAX)));
  const ImageCheck check = checkImageData(bytes);
  if (!check.ok) return refused(format == Format::None ? Outcome::NotAPicture : Outcome::Damaged, check.reason);
  if (beyond(limits, static_cast<std::uint64_t>(check.width), static_cast<std::uint64_t>(check.height)))
    return refused(Outcome::TooLarge, kTooLarge, check.width, check.height);
  Decoded d;
  d.outcome = Outcome::Decoded;
  d.width = check.width;
  d.height = check.height;
  return d;
}

Decoded decode(std::string_view bytes, const Limits& limits, int channels) {
  Decoded d = inspect(bytes, limits);
  if (!d.ok()) return d;
  const Budget budget(limits.budget);
  switch (formatOf(bytes)) {
    case Format::Png: decodePng(bytes, budget, d); break;
    case Format::Jpeg: decodeJpeg(bytes, budget, d); break;
    case Format::Gif: decodeGif(bytes, limits, budget, d); break;
    case Format::None: d.outcome = Outcome::NotAPicture; break;
  }
  switch (d.outcome) {
    case Outcome::Decoded:
      if (channels == 4) toRgba(d);
      return d;
    case Outcome::OverBudget: d.reason = kTooSlow; break;
    case Outcome::TooLarge: d.reason = kTooLarge; break;
    default: d.reason = kDamaged; break;
  }
  d.pixels.clear();
  d.channels = 0;
  return d;
}

}  // namespace fm::picture
