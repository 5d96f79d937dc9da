#pragma once

// Turns the map's draw primitives into pixels for the screen's renderer, which asks every
// registered painter for the content of views of their kind.

#include "platform/maps/draw.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace fm::maps {

// A draw list rasterised into an image of `size` points at `scale` pixels per point.
ui::ImageRef rasterize(const DrawList& list, Size size, double scale);
// The content of a map view at this moment on the run loop's clock; nothing for other views
// and for a map without area.
ui::ImageRef paintMapContent(const ui::View& view, double scale);
// Registers paintMapContent with the renderer, once per process (every map made calls it).
void installMapPainter();

}  // namespace fm::maps
