#pragma once

// The interactive map view: a camera over the offline base map, markers, the member's
// location with its button, and the gestures a person (or the automation driver) makes on it.
//
// Every camera change, set or animated, and every gesture ends with one camera-idle report to
// the delegate, posted to the main queue once the camera has come to rest. Animations run on
// the run loop's clock.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/maps/geometry.h"
#include "platform/maps/marker.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

namespace fm::maps {

// What the map reports. Every operation is optional.
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  virtual void idleAtCamera(MapView& map, const Camera& camera) {}
  virtual void didLongPressAt(MapView& map, Coordinate coordinate) {}
  virtual void didTapAt(MapView& map, Coordinate coordinate) {}
  // Answer true to take the tap over (the marker is then not selected).
  virtual bool didTapMarker(MapView& map, const MarkerRef& marker) { return false; }
  // The view shown above a selected marker; nothing shows no window.
  virtual ui::ViewRef markerInfoWindow(MapView& map, const MarkerRef& marker) { return nullptr; }
  virtual void didTapInfoWindowOf(MapView& map, const MarkerRef& marker) {}
  virtual void didBeginDragging(MapView& map, const MarkerRef& marker) {}
  virtual void didDrag(MapView& map, const MarkerRef& marker) {}
  virtual void didEndDragging(MapView& map, const MarkerRef& marker) {}
};

// The map's built-in controls: a view over the whole map that holds its buttons (the
// my-location button). Only the buttons take touches; the rest of it lets them through.
class MapControlsView : public ui::View {
 public:
  using ui::View::View;
  std::string kind() const override { return "MapControls"; }
  ui::ViewRef hitTest(ui::Point point) override;
};

// How long animateToCamera takes unless told otherwise.
inline constexpr double kCameraAnimationDuration = 0.3;
// How far (points) the tip of the info window's pointer stands above the marker's icon.
inline constexpr double kInfoWindowGap = 2;
// The pointer under the info window, down to its marker: its height and the width of its base.
inline constexpr double kInfoWindowPointerHeight = 10;
inline constexpr double kInfoWindowPointerWidth = 20;
// How far (points) from the map's edges a tapped marker's info window is brought into view.
inline constexpr double kInfoWindowMargin = 8;

// Where a marker's icon is drawn under a projection, in view points (at full size).
Rect iconFrameIn(const Projection& projection, const Marker& marker);

class MapView : public ui::View {
 public:
  // Fails when no service key was handed over first.
  static Result<std::shared_ptr<MapView>> create(Rect frame, Camera camera);
  struct Key {
    explicit Key() = default;
  };
  MapView(Key, Rect frame, Camera camera);
  ~MapView() override;

  std::string kind() const override { return "MapView"; }

  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

  // The camera where it is now (mid-animation, where the animation has it on the clock).
  Camera camera() const;
  void setCamera(Camera camera);
  void animateToCamera(Camera camera, double duration = kCameraAnimationDuration);
  bool isAnimatingCamera() const;
  // The projection of the current camera onto the view's size.
  Projection projection() const;
  VisibleRegion visibleRegion() const { return projection().visibleRegion(); }
  Point pointForCoordinate(Coordinate c) const { return projection().pointForCoordinate(c); }
  Coordinate coordinateForPoint(Point p) const { return projection().coordinateForPoint(p); }

  // Settings.
  bool rotateGestures() const { return rotateGestures_; }
  void setRotateGestures(bool enabled) { rotateGestures_ = enabled; }
  bool isMyLocationEnabled() const { return myLocationEnabled_; }
  void setMyLocationEnabled(bool enabled) { myLocationEnabled_ = enabled; }
  bool myLocationButton() const;
  void setMyLocationButton(bool shown);
  // Where the device is: the position set here, else what location services know; shown only
  // while my-location is enabled.
  std::optional<Coordinate> myLocation() const;
  void setMyLocation(std::optional<Coordinate> location) { myLocation_ = location; }
  const std::shared_ptr<MapControlsView>& controlsView() const { return controls_; }
  const std::shared_ptr<ui::Button>& myLocationButtonView() const { return locationButton_; }

  // Markers, in drawing order (the last on top).
  std::vector<MarkerRef> markers() const;
  // Each marker on the map: `Marker "<title>" <latitude>,<longitude>` (degrees to five decimals).
  std::vector<std::string> drawnItems() const override;
  std::size_t markerCount() const { return markerCount_; }
  // Every marker off the map.
  void clear();
  MarkerRef selectedMarker() const { return selected_; }
  // Selects a marker of this map (showing its info window) or nothing.
  void setSelectedMarker(const MarkerRef& marker);
  const ui::ViewRef& infoWindow() const { return infoWindow_; }
  // Where a marker's icon is drawn now, in view points (at full size).
  Rect iconFrame(const Marker& marker) const;
  // The topmost marker whose icon covers a point, or nothing.
  MarkerRef markerAt(Point point) const;

  // Gestures. Each ends with a camera-idle report when it moved the camera.
  // Pans so that what was under a finger moves by (dx, dy) points.
  void pan(double dx, double dy);
  // Zooms by a pinch of `scale` (2 = fingers twice as far apart) keeping `focus` in place.
  void pinch(double scale, Point focus);
  // Turns the map by `degrees` clockwise; nothing while rotation gestures are off.
  void rotate(double degrees);
  // A tap: the info window, then the topmost marker, then the map itself. A marker tapped into
  // selection has the camera moved, animated, so that it and its whole info window are in view
  // (as the phone's map does unless the delegate takes the tap over).
  void tap(Point point);
  // A long press: on a draggable marker it picks the marker up and puts it down again;
  // elsewhere the delegate hears the coordinate.
  void longPress(Point point);
  // A long press on a draggable marker at `from`, moved to `to` and released. Answers whether
  // a marker was dragged.
  bool drag(Point from, Point to);

  bool handleTap(ui::Point point) override;
  void layoutSubviews() override;

  // How many times markers went onto and off this map (for checks of the refresh's work).
  std::size_t markersAdded() const { return added_; }
  std::size_t markersRemoved() const { return removed_; }

 private:
  friend class Marker;
  void addMarker(MarkerRef marker);
  // Answers the map's reference to the marker (none when it was not on this map), so that the
  // marker lives on while it changes hands.
  MarkerRef removeMarker(Marker& marker);
  void markerMoved(Marker& marker);
  void compactMarkers();

  std::shared_ptr<MapView> self();
  void stopAnimation();
  void cameraChanged();
  void scheduleIdle();
  void deliverIdle();
  void positionInfoWindow();
  // Where the info window stands for the selected marker under a projection.
  Point infoWindowOrigin(const Projection& projection) const;
  // The camera that shows the selected marker and its info window whole, moved as little as it
  // can be; none when they are in view already.
  std::optional<Camera> cameraShowingInfoWindow() const;
  void showInfoWindow();
  void hideInfoWindow();
  void goToMyLocation();
  Size viewSize() const { return bounds().size; }

  std::weak_ptr<MapViewDelegate> delegate_;
  Camera camera_;
  struct Animation {
    Camera from, to;
    double start = 0, duration = 0;
    int generation = 0;
  };
  std::optional<Animation> animation_;
  int animationGeneration_ = 0;
  bool idlePending_ = false;

  bool rotateGestures_ = true;
  bool myLocationEnabled_ = false;
  std::optional<Coordinate> myLocation_;
  std::shared_ptr<MapControlsView> controls_;
  std::shared_ptr<ui::Button> locationButton_;

  // Markers by slot; a removed marker leaves an empty slot until the next compaction, so
  // adding and removing stay cheap while the drawing order is kept.
  std::vector<MarkerRef> slots_;
  std::size_t markerCount_ = 0;
  std::size_t added_ = 0, removed_ = 0;
  MarkerRef selected_;
  ui::ViewRef infoWindow_;
};

}  // namespace fm::maps
