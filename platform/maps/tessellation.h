#pragma once

// Filling polygons: rings of points become triangles through GLU's polygon tessellator with
// the odd winding rule, so a ring inside another one is a hole (a lake inside the land).

#include <vector>

#include "platform/foundation/result.h"
#include "platform/maps/geometry.h"

namespace fm::maps {

using Ring = std::vector<Point>;

// Triangles as consecutive triples of points. Rings with fewer than three points are
// ignored; a polygon that the tessellator cannot fill (non-finite points) is an error.
Result<std::vector<Point>> tessellate(const std::vector<Ring>& rings);

// The area of a triangle list (for checks and tests), and of a simple ring (shoelace, signed:
// positive when counter-clockwise in a y-up frame).
double trianglesArea(const std::vector<Point>& triangles);
double ringArea(const Ring& ring);

}  // namespace fm::maps
