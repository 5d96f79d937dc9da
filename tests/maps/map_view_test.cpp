/*
 * Drives a MapView with a manual run-loop clock to check what camera changes, gestures, taps,
 * drags and markers do, and what the delegate hears about them. The fixture stops the clock,
 * clears queued work and service state, provides a key, creates a 320 by 568 map and attaches a
 * Recorder that logs each delegate callback. Each test then calls setters or gesture methods,
 * drains the queue with runUntilIdle or moves time with advance, and compares the map's camera,
 * selection and info window with the recorded callbacks. Idle reports come only from queued work,
 * so most checks follow a drain or an advance.
 */
#include "platform/maps/map_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/location.h"
#include "platform/dispatch/dispatch.h"
#include "platform/maps/service.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace fm::maps {
namespace {

namespace runloop = dispatch::runloop;

// Stores each callback's arguments in arrival order. didTapMarker returns false, so the map goes
// on with its own handling (selection and the info window). markerInfoWindow hands back whatever
// view the test put in window.
struct Recorder : MapViewDelegate {
  std::vector<Camera> idles;
  std::vector<Coordinate> longPresses, taps;
  std::vector<MarkerRef> infoTaps, tappedMarkers;
  std::vector<std::string> drags;
  ui::ViewRef window;  // handed out as the info window
  int windowsAsked = 0;

  void idleAtCamera(MapView&, const Camera& c) override { idles.push_back(c); }
  void didLongPressAt(MapView&, Coordinate c) override { longPresses.push_back(c); }
  void didTapAt(MapView&, Coordinate c) override { taps.push_back(c); }
  bool didTapMarker(MapView&, const MarkerRef& m) override {
    tappedMarkers.push_back(m);
    return false;
  }
  ui::ViewRef markerInfoWindow(MapView&, const MarkerRef&) override {
    ++windowsAsked;
    return window;
  }
  void didTapInfoWindowOf(MapView&, const MarkerRef& m) override { infoTaps.push_back(m); }
  void didBeginDragging(MapView&, const MarkerRef&) override { drags.push_back("begin"); }
  void didDrag(MapView&, const MarkerRef&) override { drags.push_back("drag"); }
  void didEndDragging(MapView&, const MarkerRef&) override { drags.push_back("end"); }
};

class MapViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // With a manual clock, time moves only when a test calls advance, so animations are stepped
    // exactly.
    runloop::setClockMode(runloop::ClockMode::Manual);
    // Drops any work an earlier test left queued.
    runloop::reset();
    // Creating a map fails without a key (see the MapService test), so the service is reset and
    // then given a key.
    resetServiceForTesting();
    ASSERT_TRUE(provideServiceKey("test-key"));
    auto made = MapView::create({0, 0, 320, 568}, Camera::at(45.70042, 25.74646, 5));
    ASSERT_TRUE(made.ok());
    map = *made;
    delegate = std::make_shared<Recorder>();
    map->setDelegate(delegate);
  }
  // Clears queued work, such as a pending animation, so it cannot run during the next test.
  void TearDown() override { runloop::reset(); }

  // Draggability is set before the marker goes on the map. The returned ref lets the test remove
  // or move the marker later.
  MarkerRef addMarker(Coordinate at, bool draggable = false) {
    auto m = Marker::create(at);
    m->setDraggable(draggable);
    m->setMap(map);
    return m;
  }

  std::shared_ptr<MapView> map;
  std::shared_ptr<Recorder> delegate;
};

TEST(MapService, AMapNeedsTheKeyFirstAndTheKeyIsTakenOnce) {
  resetServiceForTesting();
  auto without = MapView::create({0, 0, 320, 568}, Camera::at(45, 25, 5));
  // With no key provided, creation fails and the error message mentions the key.
  ASSERT_FALSE(without.ok());
  EXPECT_NE(without.error().message.find("key"), std::string::npos);

  // An empty key is refused and does not use up the single acceptance. The second non-empty key is
  // refused because one is already held.
  EXPECT_FALSE(provideServiceKey(""));
  EXPECT_TRUE(provideServiceKey("first"));
  EXPECT_FALSE(provideServiceKey("second"));
  EXPECT_TRUE(MapView::create({0, 0, 320, 568}, Camera::at(45, 25, 5)).ok());

  // Once a map exists, no key is taken any more.
  resetServiceForTesting();
  // After a reset, a new key is accepted again.
  EXPECT_TRUE(provideServiceKey("again"));
  EXPECT_TRUE(MapView::create({0, 0, 10, 10}, Camera::at(45, 25, 5)).ok());
  // Leaves no key behind. Fixture tests provide their own in SetUp.
  resetServiceForTesting();
}

TEST_F(MapViewTest, EveryCameraSetEndsInOneIdleReportOnceTheQueueRuns) {
  map->setCamera(Camera::at(44, 26, 9.5f));
  map->setCamera(Camera::at(44.5, 26.5, 10.25f));
  // Idle is reported from the queue, not synchronously inside setCamera.
  EXPECT_TRUE(delegate->idles.empty()) << "reported from inside the set";
  runloop::runUntilIdle();
  // Two sets before one drain collapse into a single report, which carries the last camera.
  ASSERT_EQ(delegate->idles.size(), 1u);
  EXPECT_EQ(delegate->idles[0], Camera::at(44.5, 26.5, 10.25f));
  EXPECT_EQ(map->camera().zoom, 10.25f);

  // Setting the camera the map already has still yields an idle report.
  map->setCamera(map->camera());
  runloop::runUntilIdle();
  EXPECT_EQ(delegate->idles.size(), 2u);
}

TEST_F(MapViewTest, AnAnimationMovesOnTheClockAndReportsIdleWhenItArrives) {
  Camera target = Camera::at(45.4233, 28.0425, 12);
  map->animateToCamera(target, 1.0);
  // Draining the queue does not move the clock, so the one-second animation is still at its start.
  runloop::runUntilIdle();
  EXPECT_TRUE(map->isAnimatingCamera());
  EXPECT_TRUE(delegate->idles.empty());

  // Halfway through, zoom and longitude must lie strictly between the start (zoom 5, longitude
  // 25.74646) and the target.
  runloop::advance(0.5);
  Camera mid = map->camera();
  EXPECT_GT(mid.zoom, 5);
  EXPECT_LT(mid.zoom, 12);
  EXPECT_GT(mid.target.longitude, 25.74646);
  EXPECT_LT(mid.target.longitude, 28.0425);
  EXPECT_TRUE(delegate->idles.empty());

  // 0.5 + 0.6 = 1.1 s, which passes the 1 s duration. The animation has therefore finished and
  // reported idle exactly once.
  runloop::advance(0.6);
  EXPECT_FALSE(map->isAnimatingCamera());
  ASSERT_EQ(delegate->idles.size(), 1u);
  EXPECT_EQ(delegate->idles[0].zoom, 12);
  EXPECT_NEAR(map->camera().target.latitude, 45.4233, 1e-9);
}

TEST_F(MapViewTest, ASetDuringAnAnimationStopsItAndWins) {
  map->animateToCamera(Camera::at(45.4233, 28.0425, 15), 1.0);
  runloop::advance(0.3);
  // This set comes 0.3 s into the animation and stops it. The interrupted animation never reports,
  // so the only idle is the set's.
  map->setCamera(Camera::at(44, 24, 13));
  runloop::advance(2);
  ASSERT_EQ(delegate->idles.size(), 1u);
  EXPECT_EQ(delegate->idles[0], Camera::at(44, 24, 13));
  EXPECT_EQ(map->camera(), Camera::at(44, 24, 13));
}

TEST_F(MapViewTest, GesturesMoveTheCameraAndEndInIdle) {
  Coordinate underFinger = map->coordinateForPoint({100, 100});
  // The pan moves content by (30, -20) points, so the coordinate that was under (100, 100) now
  // shows at (130, 80).
  map->pan(30, -20);
  Point moved = map->pointForCoordinate(underFinger);
  EXPECT_NEAR(moved.x, 130, 1e-6);
  EXPECT_NEAR(moved.y, 80, 1e-6);
  runloop::runUntilIdle();
  EXPECT_EQ(delegate->idles.size(), 1u);

  Coordinate focus = map->coordinateForPoint({200, 300});
  // A pinch scale of 4 is 2^2, so zoom goes from 5 to 7 while the coordinate under the focus point
  // stays at (200, 300).
  map->pinch(4, {200, 300});
  EXPECT_FLOAT_EQ(map->camera().zoom, 7);
  Point still = map->pointForCoordinate(focus);
  EXPECT_NEAR(still.x, 200, 1e-6);
  EXPECT_NEAR(still.y, 300, 1e-6);
  runloop::runUntilIdle();
  EXPECT_EQ(delegate->idles.size(), 2u);

  // A zero or NaN scale and a NaN pan are ignored entirely: the camera does not change and no idle
  // is reported.
  map->pinch(0, {0, 0});
  map->pinch(NAN, {0, 0});
  map->pan(NAN, 1);
  runloop::runUntilIdle();
  EXPECT_EQ(delegate->idles.size(), 2u) << "a meaningless gesture moved the camera";
}

TEST_F(MapViewTest, RotationFollowsItsSwitch) {
  // Rotation adds to the bearing.
  map->rotate(30);
  EXPECT_DOUBLE_EQ(map->camera().bearing, 30);
  map->setRotateGestures(false);
  // Ignored while rotate gestures are off.
  map->rotate(30);
  EXPECT_DOUBLE_EQ(map->camera().bearing, 30);
  map->setRotateGestures(true);
  // 30 - 60 = -30, which is normalised to 330.
  map->rotate(-60);
  EXPECT_DOUBLE_EQ(map->camera().bearing, 330);
}

TEST_F(MapViewTest, ATapSelectsTheTopmostMarkerUnderItsIcon) {
  // At zoom 10 a degree of longitude spans 256 × 1024 / 360 ≈ 728 points, so the aside marker,
  // 0.05 degrees east, sits about 36 points right of the other two.
  map->setCamera(Camera::at(45, 25, 10));
  auto lower = addMarker({45, 25});
  // upper is added after lower at the same spot, so it is drawn on top and wins the tap.
  auto upper = addMarker({45, 25});
  auto aside = addMarker({45, 25.05});
  Point at = map->pointForCoordinate({45, 25});
  Rect icon = map->iconFrame(*upper);
  EXPECT_EQ(icon.size, kDefaultPinSize);
  // The icon's bottom edge is at the marker's point, so a tap 10 points above it lands inside the
  // icon.
  EXPECT_DOUBLE_EQ(icon.maxY(), at.y) << "the icon stands on its position";

  map->tap({at.x, at.y - 10});
  EXPECT_EQ(map->selectedMarker(), upper);

  // Taking the selected marker off the map clears the selection, and the next tap at the same
  // place picks the marker beneath.
  upper->setMap(nullptr);
  EXPECT_EQ(map->selectedMarker(), nullptr) << "a marker taken off stays selected";
  map->tap({at.x, at.y - 10});
  EXPECT_EQ(map->selectedMarker(), lower);

  // Beside every icon: the map itself was tapped.
  map->tap({at.x + 200, at.y});
  // A tap 200 points to the right is past aside's icon as well, so no marker is hit. The selection
  // clears and the map's own tap is reported once.
  EXPECT_EQ(map->selectedMarker(), nullptr);
  ASSERT_EQ(delegate->taps.size(), 1u);
  (void)aside;
}

TEST_F(MapViewTest, TheInfoWindowStandsAboveTheSelectedMarkerAndReportsItsTap) {
  map->setCamera(Camera::at(45, 25, 10));
  // The delegate's view becomes the info window for whichever marker is selected next.
  delegate->window = std::make_shared<ui::View>(ui::Rect{0, 0, 228, 154});
  auto marker = addMarker({45, 25});
  Point at = map->pointForCoordinate({45, 25});
  map->tap({at.x, at.y - 5});
  ASSERT_EQ(map->infoWindow(), delegate->window);
  // The map adds the window as its own subview.
  EXPECT_EQ(delegate->window->superview(), map.get());
  Rect frame = delegate->window->frame();
  EXPECT_DOUBLE_EQ(frame.midX(), at.x);
  // The window is centred over the marker, and its bottom sits above the pin by the gap plus the
  // pointer height.
  EXPECT_DOUBLE_EQ(frame.maxY(), at.y - kDefaultPinSize.height - kInfoWindowGap - kInfoWindowPointerHeight);

  // A tap inside the window is reported as an info-window tap for its marker.
  map->tap({frame.midX(), frame.midY()});
  ASSERT_EQ(delegate->infoTaps.size(), 1u);
  EXPECT_EQ(delegate->infoTaps[0], marker);

  // Panning carries the window along with its marker.
  map->pan(10, 20);
  // A pan of (10, 20) shifts the window's frame by the same amount.
  EXPECT_DOUBLE_EQ(delegate->window->frame().minX(), frame.minX() + 10);
  EXPECT_DOUBLE_EQ(delegate->window->frame().minY(), frame.minY() + 20);

  // Removing the marker also takes the window off the map.
  marker->setMap(nullptr);
  EXPECT_EQ(map->infoWindow(), nullptr);
  EXPECT_EQ(delegate->window->superview(), nullptr);
}

// A tapped marker near an edge has the camera moved, animated, so that it and its whole info
// window come into view; the window rides along with its marker meanwhile. One already in view
// moves nothing.
TEST_F(MapViewTest, ATappedMarkerBringsItsWholeInfoWindowIntoView) {
  struct Case {
    const char* name;
    Point at;  // where the marker stands when tapped, in view points
    bool moves;
  } cases[] = {
      {"in the middle", {160, 300}, false},
      {"near the top", {160, 60}, true},
      {"at the top left", {12, 40}, true},
      {"at the top right", {310, 40}, true},
      {"on the left edge", {4, 400}, true},
      {"on the right edge", {318, 400}, true},
      {"at the bottom", {160, 566}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty map at the same camera, with the queue drained, a fresh
    // window and no recorded idles, so earlier cases leave nothing behind.
    map->clear();
    map->setCamera(Camera::at(45, 25, 10));
    runloop::runUntilIdle();
    delegate->window = std::make_shared<ui::View>(ui::Rect{0, 0, 228, 154});
    delegate->idles.clear();
    // The marker is placed at the coordinate under the case's point, so its foot stands exactly
    // there.
    auto marker = addMarker(map->coordinateForPoint(c.at));
    Camera before = map->camera();
    // Tapping the icon's centre selects the marker. Only a marker whose icon plus window would
    // cross the margin starts a camera animation.
    map->tap({map->iconFrame(*marker).midX(), map->iconFrame(*marker).midY()});
    ASSERT_EQ(map->selectedMarker(), marker);
    EXPECT_EQ(map->isAnimatingCamera(), c.moves);

    // Halfway, the window is drawn where the marker is drawn.
    runloop::advance(kCameraAnimationDuration / 2);
    Rect icon = map->iconFrame(*marker);
    // presentationFrame is where the window is drawn mid-animation. It must track the moving icon
    // to within half a point.
    Rect drawn = delegate->window->presentationFrame();
    EXPECT_NEAR(drawn.midX(), icon.midX(), 0.5);
    EXPECT_NEAR(drawn.maxY(), icon.minY() - kInfoWindowGap - kInfoWindowPointerHeight, 0.5);

    // This goes past the animation's end, and the drain then delivers the idle report.
    runloop::advance(1);
    runloop::runUntilIdle();
    EXPECT_FALSE(map->isAnimatingCamera());
    icon = map->iconFrame(*marker);
    Rect window = delegate->window->presentationFrame();
    // At rest, the drawn frame and the model frame agree.
    EXPECT_EQ(window, delegate->window->frame());
    // Together, the icon and the window must lie inside the view inset by kInfoWindowMargin on
    // every side, allowing for rounding.
    EXPECT_GE(std::min(icon.minX(), window.minX()), kInfoWindowMargin - 1e-6);
    EXPECT_LE(std::max(icon.maxX(), window.maxX()), 320 - kInfoWindowMargin + 1e-6);
    EXPECT_GE(std::min(icon.minY(), window.minY()), kInfoWindowMargin - 1e-6);
    EXPECT_LE(std::max(icon.maxY(), window.maxY()), 568 - kInfoWindowMargin + 1e-6);
    EXPECT_EQ(window.midX(), icon.midX());
    if (c.moves) {
      EXPECT_NE(map->camera(), before);
      // The move only pans; the zoom is kept.
      EXPECT_EQ(map->camera().zoom, before.zoom);
      EXPECT_EQ(delegate->idles.size(), 1u) << "the move ends in one idle report";
    } else {
      EXPECT_EQ(map->camera(), before);
      EXPECT_TRUE(delegate->idles.empty());
    }
  }

  // A delegate that takes the tap over gets no selection and no move.
  struct TakesTaps : Recorder {
    // Returning true claims the tap. The map then neither selects the marker nor moves the camera,
    // even though a marker this near the top would otherwise move it.
    bool didTapMarker(MapView&, const MarkerRef&) override { return true; }
  };
  auto taker = std::make_shared<TakesTaps>();
  taker->window = std::make_shared<ui::View>(ui::Rect{0, 0, 228, 154});
  map->setDelegate(taker);
  map->clear();
  auto marker = addMarker(map->coordinateForPoint({160, 40}));
  Camera before = map->camera();
  map->tap(map->iconFrame(*marker).center());
  EXPECT_EQ(map->selectedMarker(), nullptr);
  EXPECT_FALSE(map->isAnimatingCamera());
  EXPECT_EQ(map->camera(), before);
}

TEST_F(MapViewTest, ALongPressReportsItsCoordinateUnlessItPicksUpADraggableMarker) {
  map->setCamera(Camera::at(45, 25, 12));
  // A long press at the view centre reports the camera target, 45, 25.
  map->longPress({160, 284});
  ASSERT_EQ(delegate->longPresses.size(), 1u);
  EXPECT_NEAR(delegate->longPresses[0].latitude, 45, 1e-9);
  EXPECT_NEAR(delegate->longPresses[0].longitude, 25, 1e-9);

  auto pin = addMarker({45, 25}, true);
  // The drag grabs the pin 4 points above its foot at (160, 284) and moves by (40, -30). The
  // marker follows that delta, so its foot ends at (200, 254). drag returns true when it picks up
  // a draggable marker, and the delegate hears begin, drag and end in that order.
  EXPECT_TRUE(map->drag({160, 280}, {200, 250}));
  EXPECT_EQ(delegate->drags, (std::vector<std::string>{"begin", "drag", "end"}));
  Point now = map->pointForCoordinate(pin->position());
  EXPECT_NEAR(now.x, 200, 1e-6);
  EXPECT_NEAR(now.y, 284 - 30, 1e-6);
  // The drag is not also reported as a long press.
  EXPECT_EQ(delegate->longPresses.size(), 1u);

  auto fixed = addMarker({44.99, 25}, false);
  Point at = map->pointForCoordinate(fixed->position());
  // A non-draggable marker under the press is not picked up: drag returns false and the position
  // is unchanged.
  EXPECT_FALSE(map->drag({at.x, at.y - 5}, {0, 0}));
  EXPECT_EQ(fixed->position(), (Coordinate{44.99, 25}));
}

TEST_F(MapViewTest, MarkersLeaveWithNoMapAndMoveBetweenMaps) {
  auto a = addMarker({45, 25});
  auto b = addMarker({46, 26});
  EXPECT_EQ(map->markerCount(), 2u);
  EXPECT_EQ(a->map(), map);
  a->setMap(nullptr);
  EXPECT_EQ(a->map(), nullptr);
  EXPECT_EQ(map->markers(), std::vector<MarkerRef>{b});

  auto other = *MapView::create({0, 0, 320, 200}, Camera::at(45, 25, 12));
  // Setting another map moves the marker there, and the first map counts it as removed.
  b->setMap(other);
  EXPECT_EQ(map->markerCount(), 0u);
  EXPECT_EQ(other->markers(), std::vector<MarkerRef>{b});
  // Both a (set to no map) and b (moved) count as removals, so added and removed are each 2.
  EXPECT_EQ(map->markersAdded(), 2u);
  EXPECT_EQ(map->markersRemoved(), 2u);

  // The drawing order survives many removals (the map compacts its slots).
  std::vector<MarkerRef> kept;
  // The loop keeps i = 0, 7, …, 497 (72 markers) and removes the other 428. markers() must list
  // the kept ones in the order they were added.
  for (int i = 0; i < 500; ++i) {
    auto m = addMarker({45, 25 + i * 0.001});
    if (i % 7 == 0)
      kept.push_back(m);
    else
      m->setMap(nullptr);
  }
  EXPECT_EQ(map->markers(), kept);
}

TEST_F(MapViewTest, AScreenDumpListsTheMarkersOnTheMapByTitleAndPosition) {
  auto razim = addMarker({44.88, 28.93});
  razim->setTitle(Value("Lacul Razim"));
  addMarker({45.1234567, 25.5});
  auto gone = addMarker({46, 26});
  gone->setTitle(Value("Plecat"));
  gone->setMap(nullptr);
  // Only markers still on the map are listed, in the order added. A missing title prints as "",
  // and coordinates print to five decimals, so 45.1234567 shows as 45.12346.
  EXPECT_EQ(map->drawnItems(),
            (std::vector<std::string>{"Marker \"Lacul Razim\" 44.88000,28.93000", "Marker \"\" 45.12346,25.50000"}));
}

TEST_F(MapViewTest, PopInGrowsTheIconFromNothingOnTheClock) {
  auto m = Marker::create({45, 25});
  m->setAppearAnimation(MarkerAnimation::Pop);
  m->setMap(map);
  double t0 = m->shownAt();
  // The scale starts at 0 at shownAt, is above 1 at 70% of kPopDuration, and is exactly 1 when the
  // pop ends.
  EXPECT_DOUBLE_EQ(m->appearScale(t0), 0);
  EXPECT_GT(m->appearScale(t0 + kPopDuration * 0.7), 1) << "no overshoot";
  EXPECT_DOUBLE_EQ(m->appearScale(t0 + kPopDuration), 1);
  auto still = Marker::create({45, 25});
  // A marker with no appear animation is at full scale.
  EXPECT_DOUBLE_EQ(still->appearScale(0), 1);
}

TEST_F(MapViewTest, TheMyLocationButtonLivesInTheControlsViewAndGoesToTheMember) {
  ASSERT_TRUE(map->controlsView());
  // The button sits in the controls view, which in turn sits in the map.
  EXPECT_EQ(map->myLocationButtonView()->superview(), map->controlsView().get());
  EXPECT_EQ(map->controlsView()->superview(), map.get());
  // The button is off until location is enabled and the button is switched on.
  EXPECT_FALSE(map->myLocationButton());
  map->setMyLocationEnabled(true);
  map->setMyLocationButton(true);
  EXPECT_TRUE(map->myLocationButton());
  // Only the button takes touches inside the controls view.
  EXPECT_EQ(map->controlsView()->hitTest({10, 10}), nullptr);

  // Without a position the button does nothing.
  device::simulation::clearLocation();
  // With no device location the button does nothing, and no camera change is reported a second
  // later.
  map->myLocationButtonView()->sendActions(ui::ControlEvent::TouchUpInside);
  runloop::advance(1);
  EXPECT_TRUE(delegate->idles.empty());

  // Location services know where the member is.
  device::simulation::setLocation({44.1, 28.6});
  // With a location, the button moves the camera to it at zoom 5, the fixture's zoom, and one idle
  // follows within a second.
  map->myLocationButtonView()->sendActions(ui::ControlEvent::TouchUpInside);
  runloop::advance(1);
  // Cleared so that later tests start with no simulated location.
  device::simulation::clearLocation();
  EXPECT_NEAR(map->camera().target.latitude, 44.1, 1e-9);
  EXPECT_NEAR(map->camera().target.longitude, 28.6, 1e-9);
  EXPECT_EQ(map->camera().zoom, 5);
  EXPECT_EQ(delegate->idles.size(), 1u);
}

TEST_F(MapViewTest, APersonsTapsInTheWindowReachMarkersTheInfoWindowAndTheButton) {
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  window->addSubview(map);
  map->setCamera(Camera::at(45, 25, 10));
  map->setMyLocationEnabled(true);
  map->setMyLocationButton(true);
  map->setMyLocation(Coordinate{45.1, 25.1});
  auto label = std::make_shared<ui::Label>(ui::Rect{10, 10, 200, 20});
  label->setText("Lacul Roșu");
  delegate->window = std::make_shared<ui::View>(ui::Rect{0, 0, 228, 154});
  delegate->window->addSubview(label);
  auto marker = addMarker({45, 25});

  // The marker sits at the view centre (160, 284). A tap 14 points above it hits its icon, and the
  // window's hit test delivers the tap to the map.
  EXPECT_EQ(window->tapAt({160, 270}), map);
  ASSERT_EQ(map->selectedMarker(), marker);
  // A tap on the callout's label ends up with the map, which knows it is the info window.
  ui::Rect callout = delegate->window->frameInWindow();
  // This point lies inside the callout's label, and the tap must still count as an info-window
  // tap.
  window->tapAt({callout.minX() + 20, callout.minY() + 15});
  ASSERT_EQ(delegate->infoTaps.size(), 1u);
  // The button takes its own tap and sends the camera to the member.
  ui::Rect button = map->myLocationButtonView()->frameInWindow();
  // The button takes this tap itself, sending the camera to the location given to setMyLocation
  // rather than reporting a map tap.
  window->tapAt(button.center());
  runloop::advance(1);
  EXPECT_NEAR(map->camera().target.latitude, 45.1, 1e-9);
  EXPECT_TRUE(delegate->taps.empty());
}

TEST_F(MapViewTest, AMapMadeWithoutAFrameKeepsItsButtonInTheCornerWhenSized) {
  // Created with a zero frame, then sized, so layout must follow the new frame.
  auto sized = *MapView::create({0, 0, 0, 0}, Camera::at(45.70042, 25.74646, 5));
  sized->setFrame({0, 0, 320, 568});
  ui::Rect button = sized->myLocationButtonView()->frameInWindow();
  // The button's bottom-right corner stays 12 points in from the view's corner.
  EXPECT_DOUBLE_EQ(button.maxX(), 320 - 12);
  EXPECT_DOUBLE_EQ(button.maxY(), 568 - 12);
  // What the map shows follows its new size.
  auto r = sized->visibleRegion();
  // At zoom 5 the world is 256 × 32 = 8192 points wide, so 320 points span 320 / 8192 × 360 =
  // 14.0625 degrees.
  EXPECT_NEAR(r.nearRight.longitude - r.farLeft.longitude, 320.0 / (256 * 32) * 360, 1e-9);
}

TEST_F(MapViewTest, TheMapMayGoWhileAnAnimationIsPending) {
  map->animateToCamera(Camera::at(44, 24, 9), 0.5);
  // The pending animation must not keep the map alive. Once the last owner lets go the map is
  // gone, and advancing past the animation reports nothing.
  std::weak_ptr<MapView> weak = map;
  map.reset();
  EXPECT_TRUE(weak.expired());
  runloop::advance(1);
  EXPECT_TRUE(delegate->idles.empty());
}

}  // namespace
}  // namespace fm::maps
