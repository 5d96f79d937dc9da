#include "platform/render/renderer.h"

#include <cairo.h>

#include <cmath>

#include "platform/render/detail/canvas.h"
#include "platform/render/detail/painter.h"
#include "platform/render/detail/surface.h"
#include "platform/render/text.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace fm::render {
namespace {

double effectiveScale(double scale) {
  if (scale > 0 && std::isfinite(scale)) return scale;
  return ui::Screen::main().scale();
}

// A surface of `size` points at `scale`, with the context's unit one point.
struct Target {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Target(ui::Size size, double scale) {
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
  }
  ~Target() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Bitmap bitmap() {
    cairo_surface_flush(surface);
    return detail::bitmapFromSurface(surface);
  }
};

// The whole window drawn into the target.
void paintWindow(Target& target, ui::Window& window) {
  // The glass behind everything: what no view covers is black, as on a phone.
  cairo_set_source_rgb(target.cr, 0, 0, 0);
  cairo_paint(target.cr);
  detail::paintTree(target.cr, window);
}

}  // namespace

Bitmap renderWindow(ui::Window& window, double scale) {
  scale = effectiveScale(scale);
  window.layoutIfNeeded();
  Target target(window.bounds().size, scale);
  paintWindow(target, window);
  return target.bitmap();
}

Status writeScreenshot(ui::Window& window, const std::string& path, double scale) {
  scale = effectiveScale(scale);
  window.layoutIfNeeded();
  Target target(window.bounds().size, scale);
  paintWindow(target, window);
  // Encoded from the surface itself: no bitmap in between to convert to and back.
  cairo_surface_flush(target.surface);
  return detail::writeSurfacePng(target.surface, path);
}

Bitmap renderView(ui::View& view, double scale) {
  scale = effectiveScale(scale);
  view.layoutIfNeeded();
  Target target(view.presentationFrame().size, scale);
  detail::paintTree(target.cr, view);
  return target.bitmap();
}

ui::ImageRef imageFromView(ui::View& view, double scale) {
  scale = effectiveScale(scale);
  Bitmap bitmap = renderView(view, scale);
  return std::make_shared<ui::Image>(bitmap.width, bitmap.height, scale, std::move(bitmap.rgba));
}

void installTextMeasurer() {
  ui::setTextMeasurer(
      [](const std::string& text, const ui::Font& font, double maxWidth, ui::LineBreakMode mode) {
        Wrap wrap = mode == ui::LineBreakMode::CharWrap ? Wrap::Characters : Wrap::Words;
        bool wraps = mode == ui::LineBreakMode::WordWrap || mode == ui::LineBreakMode::CharWrap;
        TextSize size = measureText(text, font.name(), font.pointSize(), wraps ? maxWidth : 0, wrap);
        double width = size.width;
        if (!wraps && maxWidth > 0) width = std::min(width, maxWidth);
        return ui::Size{width, size.height};
      });
}

}  // namespace fm::render
