#pragma once

// Inside the renderer only: moving pixels between our bitmaps and Cairo surfaces.

#include <cairo.h>

#include <string>

#include "platform/render/bitmap.h"

namespace fm::render::detail {

// A new ARGB32 surface holding the bitmap (premultiplied as Cairo wants). Caller destroys it.
cairo_surface_t* surfaceFromBitmap(const Bitmap& bitmap);
// The surface's pixels as a straight-alpha bitmap.
Bitmap bitmapFromSurface(cairo_surface_t* surface);
// The surface's pixels as PNG bytes, encoded straight from the surface.
Result<Bytes> encodeSurfacePng(cairo_surface_t* surface);
// The surface's pixels to a PNG file, written whole or not at all.
Status writeSurfacePng(cairo_surface_t* surface, const std::string& path);

}  // namespace fm::render::detail
