#pragma once

// Inside the renderer only: draws a view tree onto a Cairo context whose origin is the view's
// top-left corner and whose unit is one point.

#include <cairo.h>

#include "platform/ui/view.h"

namespace fm::render::detail {

// Draws the view (when visible) and its subviews, honouring alpha, clipping and the
// animations' present positions.
void paintTree(cairo_t* cr, const ui::View& view);

// Draws only what the view itself shows (background, its kind's content), not its subviews.
void paintOwnContent(cairo_t* cr, const ui::View& view, double scale);

}  // namespace fm::render::detail
