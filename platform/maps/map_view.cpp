#include "platform/maps/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/device/location.h"
#include "platform/dispatch/dispatch.h"
#include "platform/maps/draw.h"
#include "platform/maps/painter.h"
#include "platform/maps/service.h"
#include "platform/ui/animation.h"
#include "platform/ui/colors.h"

namespace fm::maps {

namespace {

constexpr double kButtonSize = 40;
constexpr double kButtonMargin = 12;

Camera sanitized(Camera c) {
  c.target = normalized(c.target);
  c.zoom = clampZoom(c.zoom);
  double b = std::isfinite(c.bearing) ? std::fmod(c.bearing, 360.0) : 0.0;
  c.bearing = b < 0 ? b + 360.0 : b;
  return c;
}

// The my-location button's picture: a ring with a dot, in the platform's tint, drawn at scale 2.
ui::ImageRef locationGlyph() {
  constexpr int side = 44;
  std::vector<std::uint8_t> rgba(side * side * 4, 0);
  const Color tint = ui::colors::defaultTint();
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double d = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
      bool ring = d >= 13 && d <= 17;
      bool dot = d <= 6;
      bool tick = (std::abs(x + 0.5 - side / 2.0) <= 1.5 && (y < 8 || y >= side - 8)) ||
                  (std::abs(y + 0.5 - side / 2.0) <= 1.5 && (x < 8 || x >= side - 8));
      if (!(ring || dot || tick)) continue;
      auto* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      p[0] = static_cast<std::uint8_t>(tint.r * 255);
      p[1] = static_cast<std::uint8_t>(tint.g * 255);
      p[2] = static_cast<std::uint8_t>(tint.b * 255);
      p[3] = 255;
    }
  }
  return std::make_shared<const ui::Image>(side, side, 2.0, std::move(rgba));
}

}  // namespace

ui::ViewRef MapControlsView::hitTest(ui::Point point) {
  ui::ViewRef hit = ui::View::hitTest(point);
  // Only the buttons take touches; everywhere else the map below gets them.
  return hit.get() == this ? nullptr : hit;
}

Result<std::shared_ptr<MapView>> MapView::create(Rect frame, Camera camera) {
  if (!detail::registerMapCreation()) {
    return Error{"maps", 1, "a map cannot be made before the map service key is provided"};
  }
  installMapPainter();
  auto map = std::make_shared<MapView>(Key{}, frame, camera);
  std::weak_ptr<MapView> weak = map;
  map->locationButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto m = weak.lock()) m->goToMyLocation();
  });
  return map;
}

MapView::MapView(Key, Rect frame, Camera camera) : ui::View(frame), camera_(sanitized(camera)) {
  setClipsToBounds(true);
  setBackgroundColor(palette::kBackground);
  Rect inside{0, 0, frame.width(), frame.height()};
  controls_ = std::make_shared<MapControlsView>(inside);
  controls_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  controls_->setBackgroundColor(Color::clear());
  controls_->setOpaque(false);
  locationButton_ = std::make_shared<ui::Button>(
      Rect{inside.width() - kButtonSize - kButtonMargin, inside.height() - kButtonSize - kButtonMargin,
           kButtonSize, kButtonSize},
      ui::ButtonType::Custom);
  locationButton_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin |
                                       ui::autoresizing::FlexibleTopMargin);
  locationButton_->setBackgroundColor(Color::rgb(255, 255, 255, 0.95));
  locationButton_->layer().cornerRadius = 4;
  locationButton_->layer().shadowOpacity = 0.3;
  locationButton_->setImage(locationGlyph());
  locationButton_->setHidden(true);
  controls_->addSubview(locationButton_);
  addSubview(controls_);
}

MapView::~MapView() {
  for (auto& m : slots_) {
    if (m) m->map_.reset();
  }
}

std::shared_ptr<MapView> MapView::self() { return std::static_pointer_cast<MapView>(shared_from_this()); }

// Camera ------------------------------------------------------------------------------------

Camera MapView::camera() const {
  if (!animation_) return camera_;
  const auto& a = *animation_;
  double t = (dispatch::runloop::now() - a.start) / a.duration;
  if (t >= 1) return a.to;
  if (t <= 0) return a.from;
  double k = ui::curveProgress(ui::AnimationCurve::EaseInOut, t);
  Point p0 = worldPoint(a.from.target), p1 = worldPoint(a.to.target);
  // Across the antimeridian the short way round.
  if (p1.x - p0.x > kWorldSize / 2) p1.x -= kWorldSize;
  if (p0.x - p1.x > kWorldSize / 2) p1.x += kWorldSize;
  Camera c;
  c.target = coordinateForWorldPoint({p0.x + (p1.x - p0.x) * k, p0.y + (p1.y - p0.y) * k});
  c.zoom = static_cast<float>(a.from.zoom + (a.to.zoom - a.from.zoom) * k);
  double turn = std::fmod(a.to.bearing - a.from.bearing + 540.0, 360.0) - 180.0;
  c.bearing = a.from.bearing + turn * k;
  return sanitized(c);
}

bool MapView::isAnimatingCamera() const {
  return animation_ && dispatch::runloop::now() < animation_->start + animation_->duration;
}

Projection MapView::projection() const { return Projection(camera(), viewSize()); }

void MapView::stopAnimation() {
  if (!animation_) return;
  camera_ = camera();
  animation_.reset();
  ++animationGeneration_;
}

void MapView::setCamera(Camera camera) {
  stopAnimation();
  camera_ = sanitized(camera);
  cameraChanged();
}

void MapView::animateToCamera(Camera camera, double duration) {
  if (!(duration > 0) || !std::isfinite(duration)) {
    setCamera(camera);
    return;
  }
  stopAnimation();
  Animation a;
  a.from = camera_;
  a.to = sanitized(camera);
  a.start = dispatch::runloop::now();
  a.duration = duration;
  a.generation = ++animationGeneration_;
  animation_ = a;
  // The info window rides with its marker: both follow the camera's curve to where they rest.
  if (infoWindow_ && selected_) {
    Point to = infoWindowOrigin(Projection(a.to, viewSize()));
    ui::animate(duration, {0, ui::AnimationCurve::EaseInOut}, [&] { infoWindow_->setOrigin(to); });
  }
  int generation = a.generation;
  std::weak_ptr<MapView> weak = self();
  dispatch::afterFor<MapView>(duration, weak, [generation](MapView& m) {
    if (!m.animation_ || m.animation_->generation != generation) return;
    m.camera_ = m.animation_->to;
    m.animation_.reset();
    m.cameraChanged();
  });
}

void MapView::cameraChanged() {
  positionInfoWindow();
  scheduleIdle();
}

void MapView::scheduleIdle() {
  if (idlePending_) return;
  idlePending_ = true;
  std::weak_ptr<MapView> weak = self();
  dispatch::asyncFor<MapView>(dispatch::main(), weak, [](MapView& m) { m.deliverIdle(); });
}

void MapView::deliverIdle() {
  idlePending_ = false;
  // A camera still on its way reports when it arrives.
  if (animation_) return;
  auto keep = self();
  if (auto d = delegate()) d->idleAtCamera(*this, camera_);
}

// Settings ----------------------------------------------------------------------------------

std::optional<Coordinate> MapView::myLocation() const {
  if (myLocation_) return myLocation_;
  if (auto c = device::simulation::currentLocation()) return Coordinate{c->latitude, c->longitude};
  return std::nullopt;
}

bool MapView::myLocationButton() const { return !locationButton_->isHidden(); }

void MapView::setMyLocationButton(bool shown) { locationButton_->setHidden(!shown); }

void MapView::goToMyLocation() {
  auto location = myLocation();
  if (!myLocationEnabled_ || !location) return;
  Camera c = camera();
  c.target = *location;
  animateToCamera(c);
}

// Markers -----------------------------------------------------------------------------------

std::vector<std::string> MapView::drawnItems() const {
  std::vector<std::string> lines;
  lines.reserve(markerCount_);
  for (const auto& m : slots_) {
    if (!m) continue;
    char at[64];
    // Markers stand at single-precision positions: five decimals are what they hold.
    std::snprintf(at, sizeof at, "%.5f,%.5f", m->position().latitude, m->position().longitude);
    lines.push_back("Marker \"" + std::string(m->title().text()) + "\" " + at);
  }
  return lines;
}

std::vector<MarkerRef> MapView::markers() const {
  std::vector<MarkerRef> out;
  out.reserve(markerCount_);
  for (const auto& m : slots_) {
    if (m) out.push_back(m);
  }
  return out;
}

void MapView::addMarker(MarkerRef marker) {
  marker->slot_ = slots_.size();
  slots_.push_back(std::move(marker));
  ++markerCount_;
  ++added_;
}

MarkerRef MapView::removeMarker(Marker& marker) {
  if (marker.slot_ >= slots_.size() || slots_[marker.slot_].get() != &marker) return nullptr;
  MarkerRef keep = std::move(slots_[marker.slot_]);
  --markerCount_;
  ++removed_;
  if (selected_.get() == &marker) {
    hideInfoWindow();
    selected_.reset();
  }
  std::size_t holes = slots_.size() - markerCount_;
  if (holes > 64 && holes > markerCount_) compactMarkers();
  return keep;
}

void MapView::compactMarkers() {
  std::size_t next = 0;
  for (auto& m : slots_) {
    if (!m) continue;
    m->slot_ = next;
    slots_[next++] = std::move(m);
  }
  slots_.resize(next);
}

void MapView::markerMoved(Marker& marker) {
  if (selected_.get() == &marker) positionInfoWindow();
}

void MapView::clear() {
  auto all = std::move(slots_);
  slots_.clear();
  hideInfoWindow();
  selected_.reset();
  for (auto& m : all) {
    if (!m) continue;
    m->map_.reset();
    ++removed_;
  }
  markerCount_ = 0;
}

Rect iconFrameIn(const Projection& p, const Marker& marker) {
  Point at = p.pointForCoordinate(marker.position());
  Size size = marker.iconSize();
  Point anchor = marker.groundAnchor();
  return Rect{at.x - size.width * anchor.x, at.y - size.height * anchor.y, size.width, size.height};
}

Rect MapView::iconFrame(const Marker& marker) const { return iconFrameIn(projection(), marker); }

MarkerRef MapView::markerAt(Point point) const {
  Projection p = projection();
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    const auto& m = *it;
    if (!m) continue;
    Rect r = iconFrameIn(p, *m);
    if (point.x >= r.minX() && point.x <= r.maxX() && point.y >= r.minY() && point.y <= r.maxY()) return m;
  }
  return nullptr;
}

void MapView::setSelectedMarker(const MarkerRef& marker) {
  if (marker && marker->map().get() != this) return;
  if (marker == selected_) return;
  hideInfoWindow();
  selected_ = marker;
  if (selected_) showInfoWindow();
}

void MapView::showInfoWindow() {
  auto keep = self();
  MarkerRef asked = selected_;
  ui::ViewRef view;
  if (auto d = delegate()) view = d->markerInfoWindow(*this, asked);
  // The delegate may have changed the selection or taken the marker off meanwhile.
  if (!view || selected_ != asked) return;
  hideInfoWindow();
  infoWindow_ = view;
  insertSubviewBelow(view, controls_.get());
  positionInfoWindow();
}

void MapView::hideInfoWindow() {
  if (!infoWindow_) return;
  auto view = std::move(infoWindow_);
  infoWindow_.reset();
  if (view->superview() == this) view->removeFromSuperview();
}

Point MapView::infoWindowOrigin(const Projection& projection) const {
  Rect icon = iconFrameIn(projection, *selected_);
  Size size = infoWindow_->frame().size;
  return {icon.midX() - size.width / 2, icon.minY() - kInfoWindowGap - kInfoWindowPointerHeight - size.height};
}

void MapView::positionInfoWindow() {
  if (!infoWindow_ || !selected_) return;
  // While the camera moves, the window already stands where the camera comes to rest and is
  // on its way there.
  Camera resting = animation_ ? animation_->to : camera_;
  infoWindow_->setOrigin(infoWindowOrigin(Projection(resting, viewSize())));
}

std::optional<Camera> MapView::cameraShowingInfoWindow() const {
  if (!infoWindow_ || !selected_) return std::nullopt;
  Size view = viewSize();
  if (view.width <= 0 || view.height <= 0) return std::nullopt;
  Projection p = projection();
  Rect shown = iconFrameIn(p, *selected_).united(Rect{infoWindowOrigin(p), infoWindow_->frame().size});
  double minX = shown.minX(), maxX = shown.maxX(), minY = shown.minY(), maxY = shown.maxY();
  // How far the content must move (points) to stand within the margins; what cannot fit keeps
  // its top, or its middle across.
  auto shift = [](double low, double high, double extent) {
    double room = extent - 2 * kInfoWindowMargin;
    if (high - low > room) return extent / 2 - (low + high) / 2;
    if (low < kInfoWindowMargin) return kInfoWindowMargin - low;
    if (high > extent - kInfoWindowMargin) return extent - kInfoWindowMargin - high;
    return 0.0;
  };
  double dx = shift(minX, maxX, view.width);
  double dy = maxY - minY > view.height - 2 * kInfoWindowMargin ? kInfoWindowMargin - minY
                                                                 : shift(minY, maxY, view.height);
  if (std::abs(dx) < 0.5 && std::abs(dy) < 0.5) return std::nullopt;
  Camera c = camera();
  c.target = p.coordinateForPoint({view.width / 2 - dx, view.height / 2 - dy});
  return c;
}

void MapView::layoutSubviews() { positionInfoWindow(); }

// Gestures ----------------------------------------------------------------------------------

void MapView::pan(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  stopAnimation();
  Projection p(camera_, viewSize());
  Size s = viewSize();
  Point world = p.worldForViewPoint({s.width / 2 - dx, s.height / 2 - dy});
  camera_.target = coordinateForWorldPoint(world);
  cameraChanged();
}

void MapView::pinch(double scale, Point focus) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  stopAnimation();
  Coordinate held = Projection(camera_, viewSize()).coordinateForPoint(focus);
  Camera c = camera_;
  c.zoom = clampZoom(static_cast<float>(c.zoom + std::log2(scale)));
  Projection zoomed(c, viewSize());
  Point heldWorld = worldPoint(held);
  Point under = zoomed.worldForViewPoint(focus);
  Point centre = worldPoint(c.target);
  c.target = coordinateForWorldPoint({centre.x + heldWorld.x - under.x, centre.y + heldWorld.y - under.y});
  camera_ = sanitized(c);
  cameraChanged();
}

void MapView::rotate(double degrees) {
  if (!rotateGestures_ || !std::isfinite(degrees)) return;
  stopAnimation();
  Camera c = camera_;
  c.bearing += degrees;
  camera_ = sanitized(c);
  cameraChanged();
}

void MapView::tap(Point point) {
  auto keep = self();
  if (infoWindow_ && selected_ && infoWindow_->frame().contains(point)) {
    MarkerRef marker = selected_;
    if (auto d = delegate()) d->didTapInfoWindowOf(*this, marker);
    return;
  }
  if (MarkerRef marker = markerAt(point)) {
    if (auto d = delegate(); d && d->didTapMarker(*this, marker)) return;
    setSelectedMarker(marker);
    if (selected_ == marker)
      if (auto showing = cameraShowingInfoWindow()) animateToCamera(*showing);
    return;
  }
  setSelectedMarker(nullptr);
  if (auto d = delegate()) d->didTapAt(*this, coordinateForPoint(point));
}

bool MapView::handleTap(ui::Point point) {
  tap(point);
  return true;
}

void MapView::longPress(Point point) {
  auto keep = self();
  MarkerRef marker = markerAt(point);
  auto d = delegate();
  if (marker && marker->isDraggable()) {
    if (d) d->didBeginDragging(*this, marker);
    if (d) d->didEndDragging(*this, marker);
    return;
  }
  if (d) d->didLongPressAt(*this, coordinateForPoint(point));
}

bool MapView::drag(Point from, Point to) {
  auto keep = self();
  MarkerRef marker = markerAt(from);
  if (!marker || !marker->isDraggable()) return false;
  auto d = delegate();
  if (d) d->didBeginDragging(*this, marker);
  Point at = pointForCoordinate(marker->position());
  marker->setPosition(coordinateForPoint({at.x + to.x - from.x, at.y + to.y - from.y}));
  if (d) d->didDrag(*this, marker);
  if (d) d->didEndDragging(*this, marker);
  return true;
}

}  // namespace fm::maps
