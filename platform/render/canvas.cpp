#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/render/detail/canvas.h"

namespace fm::render::detail {
namespace {

struct CachedSurface {
  std::weak_ptr<const ui::Image> image;
  cairo_surface_t* surface = nullptr;
};

struct ImageCache {
  std::mutex mutex;
  std::unordered_map<const ui::Image*, CachedSurface> entries;
  int insertsSincePrune = 0;

  ~ImageCache() {
    for (auto& [key, entry] : entries) cairo_surface_destroy(entry.surface);
  }

  void pruneLocked() {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.image.expired()) {
        cairo_surface_destroy(it->second.surface);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    insertsSincePrune = 0;
  }
};

ImageCache& imageCache() {
  static ImageCache cache;
  return cache;
}

cairo_surface_t* makeSurface(const ui::Image& image) {
  int w = image.pixelWidth(), h = image.pixelHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  const auto& px = image.pixels();
  if (px.size() < static_cast<std::size_t>(w) * h * 4) return surface;  // left transparent
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    const std::uint8_t* src = px.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, src += 4) {
      std::uint32_t a = src[3];
      std::uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255, b = (src[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The cached surface of an image; the caller must not destroy it.
cairo_surface_t* surfaceFor(const ui::ImageRef& image) {
  auto& cache = imageCache();
  std::lock_guard lock(cache.mutex);
  auto it = cache.entries.find(image.get());
  if (it != cache.entries.end()) {
    if (!it->second.image.expired()) return it->second.surface;
    // The address was reused by a new image.
    cairo_surface_destroy(it->second.surface);
    cache.entries.erase(it);
  }
  if (++cache.insertsSincePrune > 64) cache.pruneLocked();
  cairo_surface_t* surface = makeSurface(*image);
  cache.entries[image.get()] = CachedSurface{image, surface};
  return surface;
}

}  // namespace

void pruneImageCache() {
  auto& cache = imageCache();
  std::lock_guard lock(cache.mutex);
  cache.pruneLocked();
}

void setColor(cairo_t* cr, const Color& c, double alphaFactor) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alphaFactor);
}

void roundedRect(cairo_t* cr, const ui::Rect& r, double radius) {
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fillRect(cairo_t* cr, const ui::Rect& r, const Color& color, double radius) {
  if (color.a <= 0 || r.isEmpty()) return;
  setColor(cr, color);
  roundedRect(cr, r, radius);
  cairo_fill(cr);
}

void strokeRect(cairo_t* cr, const ui::Rect& r, const Color& color, double width, double radius) {
  if (color.a <= 0 || width <= 0 || r.isEmpty()) return;
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  roundedRect(cr, r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
  cairo_stroke(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& color, double width) {
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void drawImage(cairo_t* cr, const ui::ImageRef& image, const ui::Rect& dest, double alpha) {
  if (!image || dest.isEmpty() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
  cairo_surface_t* surface = surfaceFor(image);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  cairo_save(cr);
  cairo_translate(cr, dest.x(), dest.y());
  cairo_scale(cr, dest.width() / image->pixelWidth(), dest.height() / image->pixelHeight());
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Stretched edges stay sharp rather than fading into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, image->pixelWidth(), image->pixelHeight());
  cairo_clip(cr);
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void drawImageTinted(cairo_t* cr, const ui::ImageRef& image, const ui::Rect& dest, const Color& tint) {
  if (!image || dest.isEmpty() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
  cairo_surface_t* surface = surfaceFor(image);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  cairo_save(cr);
  cairo_translate(cr, dest.x(), dest.y());
  cairo_scale(cr, dest.width() / image->pixelWidth(), dest.height() / image->pixelHeight());
  setColor(cr, tint);
  cairo_mask_surface(cr, surface, 0, 0);
  cairo_restore(cr);
}

double drawText(cairo_t* cr, std::string_view text, TextStyle style, const ui::Rect& box, const Color& color,
                VAlign valign) {
  if (text.empty() || color.a <= 0) return 0;
  if (style.width <= 0 && (style.maxLines != 1 || style.ellipsis != Ellipsis::None))
    style.width = box.width();
  std::lock_guard lock(pangoLock());
  auto layout = makeLayout(text, style);
  double w = 0, h = 0;
  layoutSize(layout.get(), w, h);
  double y = box.y();
  if (valign == VAlign::Center) y += (box.height() - h) / 2;
  if (valign == VAlign::Bottom) y += box.height() - h;
  double x = box.x();
  if (style.width <= 0) {
    // An unwrapped line is placed by its own width.
    if (style.align == Align::Center) x += (box.width() - w) / 2;
    if (style.align == Align::Right) x += box.width() - w;
  }
  cairo_save(cr);
  setColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return h;
}

void drawShadow(cairo_t* cr, const ui::Rect& r, double radius, double opacity, ui::Size offset,
                const Color& color, double cornerRadius) {
  if (opacity <= 0 || r.isEmpty()) return;
  ui::Rect base = r.offsetBy(offset.width, offset.height);
  radius = std::max(radius, 0.5);
  // Stacked rings, densest at the edge, approximate a blurred silhouette.
  const int steps = std::clamp(static_cast<int>(std::ceil(radius)), 2, 16);
  for (int i = steps; i >= 1; --i) {
    double spread = radius * i / steps;
    double weight = 1.0 - static_cast<double>(i - 1) / steps;
    setColor(cr, color, opacity * weight * weight / steps * 2.2);
    cairo_new_path(cr);
    roundedRect(cr, base.insetBy(-spread, -spread), cornerRadius + spread);
    roundedRect(cr, base, cornerRadius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace fm::render::detail
