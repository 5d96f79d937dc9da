#pragma once

// Inside the renderer only: moving pixels between our bitmaps and Cairo surfaces.

#include <cairo.h>

#include "platform/render/bitmap.h"

namespace fm::render::detail {

// A new ARGB32 surface holding the bitmap (premultiplied as Cairo wants). Caller destroys it.
cairo_surface_t* surfaceFromBitmap(const Bitmap& bitmap);
// The surface's pixels as a straight-alpha bitmap.
Bitmap bitmapFromSurface(cairo_surface_t* surface);

}  // namespace fm::render::detail
