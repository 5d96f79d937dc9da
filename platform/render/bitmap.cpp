#include "platform/render/bitmap.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/detail/surface.h"

namespace fm::render {
namespace {

Error pngError(int code, std::string message) { return Error{"png", code, std::move(message)}; }

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Bytes*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

struct ReadCursor {
  const Bytes* bytes;
  std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  if (cursor->offset + length > cursor->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes->data() + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

namespace detail {

cairo_surface_t* surfaceFromBitmap(const Bitmap& bitmap) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint8_t* p = bitmap.at(x, y);
      std::uint32_t a = p[3];
      // Most pixels of a screen are opaque, and multiplying by 255 / 255 changes nothing.
      if (a == 255) {
        row[x] = 0xff000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        continue;
      }
      std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

Bitmap bitmapFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  Bitmap bitmap(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  cairo_format_t format = cairo_image_surface_get_format(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px = row[x];
      std::uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : (px >> 24) & 0xff;
      std::uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
      std::uint8_t* out = bitmap.at(x, y);
      if (a == 255) {
        // Opaque: nothing to divide (the division would give the same values).
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        out[3] = 255;
      } else if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
      } else {
        out[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (r * 255 + a / 2) / a));
        out[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (g * 255 + a / 2) / a));
        out[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (b * 255 + a / 2) / a));
        out[3] = static_cast<std::uint8_t>(a);
      }
    }
  }
  return bitmap;
}

Result<Bytes> encodeSurfacePng(cairo_surface_t* surface) {
  Bytes out;
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, appendBytes, &out);
  if (status != CAIRO_STATUS_SUCCESS) return pngError(2, cairo_status_to_string(status));
  return out;
}

}  // namespace detail

namespace {

Status writeBytes(const Bytes& png, const std::string& path) {
  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Error{"file", 1, "cannot write " + path};
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return Error{"file", 2, "cannot write " + path};
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return Error{"file", 3, "cannot write " + path};
  }
  return Ok{};
}

}  // namespace

Status detail::writeSurfacePng(cairo_surface_t* surface, const std::string& path) {
  auto png = encodeSurfacePng(surface);
  if (!png) return png.error();
  return writeBytes(*png, path);
}

Result<Bytes> encodePng(const Bitmap& bitmap) {
  if (bitmap.empty() || bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
    return pngError(1, "an empty picture has no PNG form");
  cairo_surface_t* surface = detail::surfaceFromBitmap(bitmap);
  auto out = detail::encodeSurfacePng(surface);
  cairo_surface_destroy(surface);
  return out;
}

Result<Bitmap> decodePng(const Bytes& png) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0)
    return pngError(3, "the bytes are not a PNG picture");
  ReadCursor cursor{&png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
  cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return pngError(4, std::string("damaged PNG picture: ") + cairo_status_to_string(status));
  }
  Bitmap bitmap = detail::bitmapFromSurface(surface);
  cairo_surface_destroy(surface);
  return bitmap;
}

Status writePng(const Bitmap& bitmap, const std::string& path) {
  auto png = encodePng(bitmap);
  if (!png) return png.error();
  return writeBytes(*png, path);
}

Result<Bitmap> readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"file", 4, "no file at " + path};
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bitmap = decodePng(bytes);
  if (!bitmap) return Error{"png", bitmap.error().code, path + ": " + bitmap.error().message};
  return bitmap;
}

std::string ImageDiff::description() const {
  if (!sameSize) return "the pictures differ in size";
  if (differingPixels == 0) return "the pictures match";
  return std::to_string(differingPixels) + " pixels differ (largest channel difference " +
         std::to_string(maxChannelDelta) + ", first at " + std::to_string(firstX) + "," +
         std::to_string(firstY) + ")";
}

ImageDiff compareBitmaps(const Bitmap& actual, const Bitmap& expected, int tolerance) {
  ImageDiff diff;
  if (actual.width != expected.width || actual.height != expected.height) {
    diff.sameSize = false;
    return diff;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const std::uint8_t* a = actual.at(x, y);
      const std::uint8_t* e = expected.at(x, y);
      int worst = 0;
      // The colour of a fully transparent pixel shows nowhere.
      if (a[3] == 0 && e[3] == 0) continue;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(e[c])));
      diff.maxChannelDelta = std::max(diff.maxChannelDelta, worst);
      if (worst > tolerance) {
        if (diff.differingPixels == 0) {
          diff.firstX = x;
          diff.firstY = y;
        }
        ++diff.differingPixels;
      }
    }
  }
  return diff;
}

bool regeneratingGoldens() {
  const char* flag = std::getenv("FISHMAP_REGEN_GOLDEN");
  return flag && std::strcmp(flag, "1") == 0;
}

Status checkGoldenImage(const Bitmap& actual, const std::string& goldenPath, int tolerance,
                        int allowedPixels) {
  if (regeneratingGoldens()) return writePng(actual, goldenPath);
  auto expected = readPng(goldenPath);
  if (!expected) {
    return Error{"golden", 1,
                 expected.error().message + " (run with FISHMAP_REGEN_GOLDEN=1 to write the golden picture)"};
  }
  ImageDiff diff = compareBitmaps(actual, *expected, tolerance);
  if (diff.matches(allowedPixels)) return Ok{};
  std::error_code ec;
  auto actualPath = std::filesystem::temp_directory_path(ec) /
                    (std::filesystem::path(goldenPath).stem().string() + ".actual.png");
  std::string where =
      writePng(actual, actualPath.string()).ok() ? "; actual picture at " + actualPath.string() : "";
  return Error{"golden", 2, goldenPath + ": " + diff.description() + where};
}

}  // namespace fm::render
