#pragma once

// Coordinates, cameras and the Web Mercator projection of the map view.
//
// The whole world is 256 points wide at zoom 0 and doubles with each zoom level, so what a
// view shows follows its size in points and the camera's zoom, as on a phone.

#include <optional>

#include "platform/ui/geometry.h"

namespace fm::maps {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// Points, sizes and rectangles are the views' own, y pointing down.
using ui::Point;
using ui::Rect;
using ui::Size;

// Where the map looks from. The zoom is single precision, as the map's camera holds it;
// the bearing (degrees clockwise from north) only changes through the rotation gesture.
struct Camera {
  Coordinate target;
  float zoom = 0;
  double bearing = 0;
  static Camera at(double latitude, double longitude, float zoom) {
    return Camera{{latitude, longitude}, zoom, 0};
  }
  friend bool operator==(const Camera&, const Camera&) = default;
};

// The four corners of what the view shows. "Far" is the top edge of the view, "near" the
// bottom one; with no rotation far left is the north-west corner and near right the south-east.
struct VisibleRegion {
  Coordinate farLeft, farRight, nearLeft, nearRight;
};

inline constexpr double kWorldSize = 256.0;                // points at zoom 0
inline constexpr double kMaxLatitude = 85.05112877980659;  // the square Mercator world's edge
inline constexpr float kMinZoom = 2.0f;                    // from here on the world is wider than a phone
inline constexpr float kMaxZoom = 21.0f;

// Zoom kept within what the map shows; a zoom that is not a number gives the lowest.
float clampZoom(float zoom);
// Latitude kept within the Mercator world, longitude brought into [-180, 180).
Coordinate normalized(Coordinate c);

// World points at zoom 0: x grows east from the antimeridian, y grows south from the top edge.
Point worldPoint(Coordinate c);
Coordinate coordinateForWorldPoint(Point p);

// The projection of one camera onto a view of a given size: the camera's target sits at the
// centre of the view.
class Projection {
 public:
  Projection(const Camera& camera, Size viewSize);

  Point pointForCoordinate(Coordinate c) const;
  Coordinate coordinateForPoint(Point p) const;
  // View point of a world point (zoom 0 units), and back.
  Point viewPointForWorld(Point world) const;
  Point worldForViewPoint(Point view) const;
  VisibleRegion visibleRegion() const;
  // View points per world point at zoom 0.
  double scale() const { return scale_; }
  const Camera& camera() const { return camera_; }
  Size viewSize() const { return size_; }

 private:
  Camera camera_;
  Size size_;
  Point centerWorld_;
  double scale_;
  double cos_, sin_;
};

}  // namespace fm::maps
