#pragma once

// Inside the renderer only: the looks of the platform's containers and bars (tables and their
// cells, navigation and tab bars, alerts, sheets, the keyboard), beside the simple kinds in
// painter.cpp.

#include <cairo.h>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace fm::render::detail {

// Draws the view's own content when it is one of these kinds; false when it is not.
bool paintMoreKinds(cairo_t* cr, const ui::View& view, const ui::Rect& bounds);
// What a container draws over its subviews (a table's separators).
void paintAfterSubviews(cairo_t* cr, const ui::View& view, const ui::Rect& bounds);
// Subviews a container's own drawing already covers.
bool skipSubview(const ui::View& parent, const ui::View& sub);

}  // namespace fm::render::detail
