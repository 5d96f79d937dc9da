#pragma once

// What the map draws, as plain primitives in view points for a camera and a view size, so the
// renderer draws them with whatever it draws with, and the geometry can be checked alone.
// Order in the list is drawing order. The info window and the controls are subviews of the
// map and are drawn with the view tree, above these.

#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/color.h"
#include "platform/maps/base_map.h"
#include "platform/maps/geometry.h"
#include "platform/ui/image.h"

namespace fm::maps {

class MapView;

// Filled triangles: consecutive triples of points.
struct FillTriangles {
  Color color;
  std::vector<Point> points;
};

struct Polyline {
  Color color;
  double width = 1;
  std::vector<Point> points;
  bool closed = false;
};

// An image stretched to a rectangle (a marker's icon, scaled while it pops in).
struct ImageAt {
  ui::ImageRef image;
  Rect rect;
};

// A filled circle with an outline (the member's location, the head of the default pin).
struct Disc {
  Point center;
  double radius = 0;
  Color fill;
  Color stroke;
  double strokeWidth = 0;
};

using DrawPrimitive = std::variant<FillTriangles, Polyline, ImageAt, Disc>;

struct DrawList {
  Color background;
  std::vector<DrawPrimitive> items;
};

namespace palette {
inline constexpr Color kBackground = Color::rgb(0xE4, 0xE1, 0xDA);  // the neighbouring lands
inline constexpr Color kLand = Color::rgb(0xF4, 0xF0, 0xDC);
inline constexpr Color kWater = Color::rgb(0xAA, 0xD3, 0xDF);
inline constexpr Color kRiver = Color::rgb(0x86, 0xBB, 0xD3);
inline constexpr Color kBorder = Color::rgb(0x8E, 0x80, 0x8E);
inline constexpr Color kGraticule = Color::rgb(0x60, 0x60, 0x60, 0.12);
inline constexpr Color kPin = Color::rgb(0xD9, 0x3A, 0x2B);
inline constexpr Color kLocation = Color::rgb(0x1E, 0x88, 0xE5);
}  // namespace palette

// How wide the map draws the wide rivers, in metres: about the Danube's width below the Iron
// Gates, so that a bank and a place on it are where they are at the closest zooms.
inline constexpr double kWideRiverMetres = 600;
// The width of a wide river, in points, at a camera (never thinner than the other rivers).
double wideRiverWidth(const Camera& camera);

// The degrees between graticule lines at a zoom: lines stand at least about 80 points apart.
double graticuleSpacing(float zoom);

// The base map and the graticule for a camera and a view size.
DrawList drawPrimitives(const BaseMap& base, const Camera& camera, Size viewSize);
// Everything the map view shows at a time on the run loop's clock: the base map, the
// graticule, the markers' icons (in drawing order, popping in) and the member's location.
DrawList drawPrimitives(const MapView& map, double now);

}  // namespace fm::maps
