#pragma once

// Inside the renderer only: Cairo drawing of the pieces every view kind is made of (filled and
// rounded rectangles, images under a content mode, text in a box, shadows).

#include <cairo.h>

#include <string_view>

#include "platform/foundation/color.h"
#include "platform/render/detail/pango_text.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace fm::render::detail {

enum class VAlign { Top, Center, Bottom };

void setColor(cairo_t* cr, const Color& color, double alphaFactor = 1);
void roundedRect(cairo_t* cr, const ui::Rect& r, double radius);
void fillRect(cairo_t* cr, const ui::Rect& r, const Color& color, double radius = 0);
void strokeRect(cairo_t* cr, const ui::Rect& r, const Color& color, double width, double radius = 0);
void line(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& color, double width);

// Draws the image stretched into `dest` (points). Images are cached as surfaces while alive.
void drawImage(cairo_t* cr, const ui::ImageRef& image, const ui::Rect& dest, double alpha = 1);
// The image's alpha as a mask filled with a colour (template images on bars).
void drawImageTinted(cairo_t* cr, const ui::ImageRef& image, const ui::Rect& dest, const Color& tint);

// Lays the text out in the style (width from the box unless the style sets one) and draws it
// inside the box, aligned vertically. Returns the laid-out height.
double drawText(cairo_t* cr, std::string_view text, TextStyle style, const ui::Rect& box, const Color& color,
                VAlign valign = VAlign::Center);

// A soft shadow of a rectangle: `radius` of blur, `opacity` at the edge, moved by `offset`.
void drawShadow(cairo_t* cr, const ui::Rect& r, double radius, double opacity, ui::Size offset,
                const Color& color, double cornerRadius);

// Drops cached surfaces of images that no longer exist.
void pruneImageCache();

}  // namespace fm::render::detail
