#pragma once

// A marker: a position on a map with an icon. It shows on the map it is given and leaves it
// when given none. Its position is fixed until it is set again (or dragged).

#include <cstddef>
#include <memory>

#include "platform/foundation/value.h"
#include "platform/maps/geometry.h"
#include "platform/ui/image.h"

namespace fm::maps {

class MapView;
class Marker;
using MarkerRef = std::shared_ptr<Marker>;
using MapViewRef = std::shared_ptr<MapView>;

enum class MarkerAnimation { None, Pop };

// The look of a marker without an icon image: a pin of this size.
inline constexpr Size kDefaultPinSize{22, 36};
// How long the pop-in appearance takes on the run loop's clock.
inline constexpr double kPopDuration = 0.25;

class Marker : public std::enable_shared_from_this<Marker> {
 public:
  static MarkerRef create(Coordinate position = {});
  struct Key {
    explicit Key() = default;
  };
  Marker(Key, Coordinate position) : position_(position) {}
  ~Marker();
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

  Coordinate position() const { return position_; }
  void setPosition(Coordinate position);

  // Nothing means the default pin look.
  const ui::ImageRef& icon() const { return icon_; }
  void setIcon(ui::ImageRef icon) { icon_ = std::move(icon); }
  // The icon's size in points (the default pin's when there is no icon).
  Size iconSize() const;
  // Which point of the icon sits on the position, in fractions of its size: the bottom centre.
  Point groundAnchor() const { return {0.5, 1.0}; }

  MarkerAnimation appearAnimation() const { return appear_; }
  void setAppearAnimation(MarkerAnimation animation) { appear_ = animation; }
  bool isDraggable() const { return draggable_; }
  void setDraggable(bool draggable) { draggable_ = draggable; }

  // What the marker stands for, as a person reads it (screen dumps list markers by it).
  const Value& title() const { return title_; }
  void setTitle(Value title) { title_ = std::move(title); }

  // The object attached to the marker, shared with whoever handed it over.
  const Value& userData() const { return userData_; }
  void setUserData(Value data) { userData_ = std::move(data); }

  // The map the marker shows on, or nothing. Setting another map moves it there; nothing
  // takes it off.
  MapViewRef map() const { return map_.lock(); }
  void setMap(const MapViewRef& map);

  // When the marker last went onto a map, on the run loop's clock (for the pop-in).
  double shownAt() const { return shownAt_; }
  // The scale of the icon at a time: the pop-in grows it from nothing with a slight overshoot.
  double appearScale(double now) const;

 private:
  friend class MapView;

  Coordinate position_;
  ui::ImageRef icon_;
  MarkerAnimation appear_ = MarkerAnimation::None;
  bool draggable_ = false;
  Value title_;
  Value userData_;
  std::weak_ptr<MapView> map_;
  std::size_t slot_ = 0;  // where the map holds it
  double shownAt_ = 0;
};

}  // namespace fm::maps
