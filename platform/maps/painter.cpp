#include "platform/maps/painter.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/dispatch/dispatch.h"
#include "platform/maps/map_view.h"
#include "platform/render/renderer.h"

namespace fm::maps {

namespace {

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fill(cairo_t* cr, const FillTriangles& t) {
  // One fill of all the triangles: painting them one by one would leave hairline seams where
  // their antialiased edges meet.
  cairo_new_path(cr);
  for (std::size_t i = 0; i + 2 < t.points.size(); i += 3) {
    cairo_move_to(cr, t.points[i].x, t.points[i].y);
    cairo_line_to(cr, t.points[i + 1].x, t.points[i + 1].y);
    cairo_line_to(cr, t.points[i + 2].x, t.points[i + 2].y);
    cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  setColor(cr, t.color);
  cairo_fill(cr);
}

void stroke(cairo_t* cr, const Polyline& line) {
  if (line.points.size() < 2) return;
  cairo_new_path(cr);
  cairo_move_to(cr, line.points[0].x, line.points[0].y);
  for (std::size_t i = 1; i < line.points.size(); ++i) cairo_line_to(cr, line.points[i].x, line.points[i].y);
  if (line.closed) cairo_close_path(cr);
  cairo_set_line_width(cr, line.width);
  // Round joins cost the stroker most of its time; on a line of a point or two they look the same
  // as bevelled ones.
  bool thin = line.width <= 2;
  cairo_set_line_join(cr, thin ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, thin ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
  setColor(cr, line.color);
  cairo_stroke(cr);
}

void disc(cairo_t* cr, const Disc& d) {
  cairo_new_path(cr);
  cairo_arc(cr, d.center.x, d.center.y, d.radius, 0, 2 * std::numbers::pi);
  setColor(cr, d.fill);
  if (d.strokeWidth > 0) {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, d.strokeWidth);
    setColor(cr, d.stroke);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

void image(cairo_t* cr, const ImageAt& at) {
  const ui::Image& img = *at.image;
  int w = img.pixelWidth(), h = img.pixelHeight();
  if (w <= 0 || h <= 0 || at.rect.width() <= 0 || at.rect.height() <= 0) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const auto& px = img.pixels();
  // An icon larger than the painter can hold is left out.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !data) {
    cairo_surface_destroy(surface);
    return;
  }
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      std::uint32_t a = p[3];
      auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_save(cr);
  cairo_translate(cr, at.rect.minX(), at.rect.minY());
  cairo_scale(cr, at.rect.width() / w, at.rect.height() / h);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

ui::ImageRef rasterize(const DrawList& list, Size size, double scale) {
  int w = static_cast<int>(std::ceil(size.width * scale));
  int h = static_cast<int>(std::ceil(size.height * scale));
  if (w <= 0 || h <= 0 || !std::isfinite(scale)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  setColor(cr, list.background);
  cairo_paint(cr);
  for (const auto& item : list.items) {
    if (auto* t = std::get_if<FillTriangles>(&item))
      fill(cr, *t);
    else if (auto* l = std::get_if<Polyline>(&item))
      stroke(cr, *l);
    else if (auto* d = std::get_if<Disc>(&item))
      disc(cr, *d);
    else if (auto* i = std::get_if<ImageAt>(&item); i && i->image)
      image(cr, *i);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  // Back to straight RGBA, rows top to bottom.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = row[x];
      std::uint32_t a = v >> 24;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // The map's content is opaque nearly everywhere: no division there (it would cost more
      // than all the drawing of a close view).
      if (a == 255) {
        p[0] = static_cast<std::uint8_t>(v >> 16);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v);
        p[3] = 255;
        continue;
      }
      auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      p[0] = static_cast<std::uint8_t>(un((v >> 16) & 0xFF));
      p[1] = static_cast<std::uint8_t>(un((v >> 8) & 0xFF));
      p[2] = static_cast<std::uint8_t>(un(v & 0xFF));
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return std::make_shared<const ui::Image>(w, h, scale, std::move(rgba));
}

ui::ImageRef paintMapContent(const ui::View& view, double scale) {
  const auto* map = dynamic_cast<const MapView*>(&view);
  if (!map) return nullptr;
  return rasterize(drawPrimitives(*map, dispatch::runloop::now()), map->bounds().size, scale);
}

void installMapPainter() {
  static std::once_flag once;
  std::call_once(once, [] { render::addContentPainter(&paintMapContent); });
}

}  // namespace fm::maps
