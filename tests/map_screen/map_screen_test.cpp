// The map tab against the reference server: the sign-in check, the first synchronisation from
// the store, the periodic places update, the visiting reminder, the markers' callout and the
// single-place mode of see-on-map.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "core/state/codes.h"
#include "core/state/location_coordinate.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/store_stack.h"
#include "core/widgets/loader.h"
#include "map/map_screen/map_detail_view.h"
#include "map/map_screen/map_rules.h"
#include "map/map_screen/map_view_controller.h"
#include "map/markers/tk_custom_location_search.h"
#include "map/markers/tk_map_marker.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "members/login/login_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/net/transport_error.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

namespace runloop = fm::dispatch::runloop;
using fm::Value;

constexpr const char* kPlacesPath = "/mobileApi/locations/getAllLocations";
// One of the seed's main waters, shown from the country view (zoom 5) on: Lacul Babadag.
constexpr double kBabadagLat = 44.88, kBabadagLon = 28.80;
// How many seed places the country view, the map's first camera, shows: the main waters.
constexpr int kCountryViewMarkers = 21;

class MapScreenTest : public ScenarioTest {
 protected:
  static ZPTManager& state() { return ZPTManager::sharedManager(); }

  std::shared_ptr<fm::drawer::DrawerContainer> root() const {
    return std::static_pointer_cast<fm::drawer::DrawerContainer>(state().mainTabMenu());
  }
  std::shared_ptr<fm::ui::TabBarController> tabs() const {
    return std::dynamic_pointer_cast<fm::ui::TabBarController>(root()->centre());
  }
  std::shared_ptr<fm::ui::NavigationController> mapNavigation() const {
    return std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs()->viewControllers().at(0));
  }
  std::shared_ptr<TKMapViewController> map() const {
    return std::dynamic_pointer_cast<TKMapViewController>(mapNavigation()->viewControllers().front());
  }
  static fm::ui::ViewControllerRef top() {
    return fm::ui::Application::shared().keyWindow()->topViewController();
  }
  static std::shared_ptr<fm::ui::AlertView> alert() {
    return std::dynamic_pointer_cast<fm::ui::AlertView>(fm::ui::Application::shared().keyWindow()->topOverlay());
  }
  static std::shared_ptr<TKLoader> loaderOnScreen() {
    for (const auto& v : fm::ui::Application::shared().keyWindow()->subviews())
      if (auto loader = std::dynamic_pointer_cast<TKLoader>(v)) return loader;
    return nullptr;
  }
  static bool signInIsUp() {
    auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(top());
    return navigation && std::dynamic_pointer_cast<TKLoginViewController>(navigation->viewControllers().front());
  }
  static int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : fm::log::captured()) n += l == line;
    return n;
  }
  static std::size_t places() { return TKLocationsMutableArray::locationsArray().count(); }
  static std::size_t members() { return TKLocationsMutableArray::friendsArray().count(); }
  static std::set<long long> placeIds() {
    std::set<long long> ids;
    for (const auto& p : TKLocationsMutableArray::locationsArray().snapshot()) ids.insert(p["id"].intValue());
    return ids;
  }

  // What the sign-in screen does when the server accepts the member: the signed-in state, then
  // it takes itself away.
  void signInAsTheSignInScreenDoes() {
    auto reply = post("/mobileApi/users/userLogin", {{"email", kSeedEmail}, {"password", kSeedPassword}});
    ASSERT_TRUE(reply["valid"].boolValue());
    state().changeIsJustVisitingTo(false);
    state().changeLogedInUserInfoTo(reply["user"]);
    state().changeLoginStatusTo(LoginStatus::SignedIn);
    ASSERT_TRUE(signInIsUp());
    std::dynamic_pointer_cast<fm::ui::NavigationController>(top())->viewControllers().front()->dismiss(false);
  }
  void presetVisiting() {
    state().changeIsJustVisitingTo(true);
    state().changeLoginStatusTo(LoginStatus::SignedIn);
    state().changeUpdateDateFor(UpdateKind::VisitingStart, fm::Date::now());
  }
  // The map leaves the screen for the places list and comes back.
  void comeBackToTheMap() {
    tabs()->setSelectedIndex(1);
    runloop::runUntilIdle();
    tabs()->setSelectedIndex(0);
    runloop::runUntilIdle();
  }
  void setPlacesUpdatedHoursAgo(double hours) {
    state().changeUpdateDateFor(UpdateKind::Places, fm::Date{fm::Date::now().seconds - hours * 3600});
  }
};

TEST_F(MapScreenTest, AFreshInstallBringsTheSignInScreenAndLoadsNothing) {
  boot();
  RUN("wait 1");
  EXPECT_TRUE(signInIsUp());
  const auto& transitions = fm::ui::Application::shared().keyWindow()->layer().transitions();
  ASSERT_FALSE(transitions.empty());
  EXPECT_EQ(transitions.back().subtype, fm::ui::TransitionSubtype::FromBottom);
  EXPECT_EQ(transitions.back().duration, 0.3);
  EXPECT_EQ(transitions.back().timing, fm::ui::TimingFunction::EaseInEaseOut);
  EXPECT_FALSE(map()->isSyncedFirstTime());
  EXPECT_EQ(logCount("loAD INFORMATION from core data"), 0);
  EXPECT_EQ(places(), 0u);
  EXPECT_EQ(state().appStatus(), AppStatus::Nothing);
  EXPECT_EQ(requestsTo(kPlacesPath), 0);
  EXPECT_FALSE(loaderOnScreen());
}

TEST_F(MapScreenTest, AfterSignInTheStoreIsReadOnceBehindTheOverlay) {
  boot();
  signInAsTheSignInScreenDoes();
  RUN("idle");
  EXPECT_FALSE(signInIsUp());
  EXPECT_TRUE(map()->isSyncedFirstTime());
  EXPECT_TRUE(loaderOnScreen()) << "the overlay sinks away on the clock";
  EXPECT_EQ(state().appStatus(), AppStatus::Synchronised);
  EXPECT_EQ(places(), 271u);
  EXPECT_EQ(members(), 30u);
  EXPECT_EQ(placeIds().size(), 271u);
  // The lines of a first start, in order.
  std::vector<std::string> lines;
  for (const auto& l : fm::log::captured())
    if (l == "sync for the first time" || l == "A TERMINAT CU INCARCATUL PRIETENILOR" ||
        l == "loAD INFORMATION from core data")
      lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"sync for the first time", "A TERMINAT CU INCARCATUL PRIETENILOR",
                                             "loAD INFORMATION from core data"}));
  RUN("wait 3");
  EXPECT_FALSE(loaderOnScreen());
  // The default camera over Romania shows the places of the widest zoom.
  RUN("expect-state mapMarkers " + std::to_string(kCountryViewMarkers));
  RUN("map camera 45.0 28.5 7");
  std::size_t atSeven = state().mapMarkers().size();
  EXPECT_GT(atSeven, 1u) << "zooming in refreshes the markers";
  RUN("map pan 0 -300");
  EXPECT_NE(state().mapMarkers().size(), atSeven) << "so does moving the map";
  // No second synchronisation in this run; the shipped store's places date is long past, so
  // the next appearance asks for what changed since.
  EXPECT_EQ(requestsTo(kPlacesPath), 0) << "not while the first synchronisation runs";
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(logCount("loAD INFORMATION from core data"), 1);
  EXPECT_EQ(requestsTo(kPlacesPath), 1);
  EXPECT_EQ(places(), 271u) << "known places are updated in place";
  EXPECT_EQ(placeIds().size(), 271u);
}

// A member opening the map sees the country's main fishing places, spread over the whole of
// it, not one pin for all of Romania: every quarter of the country around its middle has some.
TEST_F(MapScreenTest, TheCountryViewShowsTheMainWatersAcrossTheCountry) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  auto markers = TKMapMarker::currentMarkers();
  EXPECT_GE(markers.size(), 15u);
  EXPECT_LE(markers.size(), 25u);
  std::set<std::string> quarters;
  for (const auto& m : markers) {
    EXPECT_LE(m->userData()["zoom_level"].intValue(), 5) << m->userData()["name"].text();
    const auto& at = m->position();
    quarters.insert(std::string(at.latitude > 45.9 ? "north" : "south") + (at.longitude > 25.0 ? "-east" : "-west"));
  }
  EXPECT_EQ(quarters, (std::set<std::string>{"north-east", "north-west", "south-east", "south-west"}));
}

TEST_F(MapScreenTest, TheOverlayKeepsMovingWhileTheStoreLoads) {
  boot();
  // The test holds the store: the load waits on its queue while the main queue runs on.
  std::mutex gate;
  std::unique_lock hold(gate);
  std::atomic<bool> holding{false};
  std::thread holder([&] {
    StoreStack::shared()->managedObjectContext()->perform([&] {
      holding = true;
      std::lock_guard wait(gate);
    });
  });
  while (!holding) std::this_thread::yield();

  signInAsTheSignInScreenDoes();
  runloop::advanceMainQueue(0);
  auto loader = loaderOnScreen();
  ASSERT_TRUE(loader);
  EXPECT_EQ(state().appStatus(), AppStatus::MembersStage) << "the load has not ended";
  std::vector<fm::ui::Rect> corks{loader->fishingCork()->frame()};
  for (int i = 0; i < 4; ++i) {
    runloop::advanceMainQueue(1.05);
    corks.push_back(loader->fishingCork()->frame());
  }
  for (std::size_t i = 1; i < corks.size(); ++i) EXPECT_NE(corks[i], corks[i - 1]) << "step " << i;
  EXPECT_EQ(loaderOnScreen(), loader);
  EXPECT_EQ(places(), 0u);

  hold.unlock();
  holder.join();
  RUN("idle");
  EXPECT_EQ(state().appStatus(), AppStatus::Synchronised);
  EXPECT_EQ(places(), 271u);
  RUN("wait 3");
  EXPECT_FALSE(loaderOnScreen());
}

TEST_F(MapScreenTest, AnInterruptedSynchronisationIsRunAgain) {
  struct Case {
    int stored;
    int firstTimeLines;  // "sync for the first time"
    std::size_t places, members;
  };
  const Case cases[] = {
      {AppStatus::MembersStage, 1, 271, 30},  // the load stopped: read again, nothing emptied
      {AppStatus::FirstSyncStarted, 0, 0, 0},  // the first stage stopped: the store is emptied first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (&c != &cases[0]) {  // a new phone and server for each case
      TearDown();
      SetUp();
    }
    presetSignedIn();
    state().changeAppStatusTo(c.stored);
    setPlacesUpdatedHoursAgo(1);
    boot();
    RUN("idle");
    EXPECT_EQ(logCount("sync for the first time"), c.firstTimeLines);
    EXPECT_EQ(logCount("loAD INFORMATION from core data"), 1);
    EXPECT_EQ(state().appStatus(), AppStatus::Synchronised);
    EXPECT_EQ(places(), c.places);
    EXPECT_EQ(members(), c.members);
    // The next run reads what this one left, not the shipped store.
    relaunch();
    RUN("idle");
    EXPECT_EQ(places(), c.places);
  }
}

TEST_F(MapScreenTest, PlacesAreAskedForAfterSixWholeHoursAtEveryAppearance) {
  presetSignedIn();
  state().changeAppStatusTo(AppStatus::Synchronised);
  setPlacesUpdatedHoursAgo(5 + 59.0 / 60);
  boot();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 0) << "5 h 59 min";
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 0) << "the check repeats, still too early";

  RUN("wait 60");
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 1) << "6 h 00 min";
  EXPECT_EQ(logCount("UPDATE TIME with 6"), 1);
  EXPECT_EQ(state().locationsUpdate(), fm::Date::now()) << "the reply set the places date";
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 1);
  EXPECT_EQ(places(), 271u) << "the reply's places were already known";

  RUN("wait 21600");
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 2);
}

TEST_F(MapScreenTest, AnUpdateBringsNewPlacesIntoTheStoreWithoutMarkersUntilTheNextRefresh) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  // A place added on the server since the last update.
  auto added = post("/mobileApi/locations/addLocation",
                    {{"userId", state().infoUser().last()["id"].description()},
                     {"locationName", "Balta Nouă"},
                     {"locationDescription", "Adăugată azi"},
                     {"locationGpsLat", "44.88"},
                     {"locationGpsLong", "28.80"},
                     {"locationTypeId", "2"},
                     {"locationDistrictId", ""},
                     {"locationZoomLevel", "5"},
                     {"locationRequireDate", "none"},
                     {"locationStopDate", "none"},
                     {"locationFields", "{}"}});
  ASSERT_TRUE(added["valid"].boolValue()) << added.description();
  setPlacesUpdatedHoursAgo(24 * 3);
  std::size_t markers = state().mapMarkers().size();
  comeBackToTheMap();
  RUN("idle");
  EXPECT_EQ(requestsTo(kPlacesPath), 1);
  EXPECT_EQ(places(), 272u);
  EXPECT_EQ(placeIds().size(), 272u) << "every place once";
  EXPECT_EQ(state().mapMarkers().size(), markers) << "markers follow at the next refresh";
  EXPECT_EQ(state().locationsUpdate(), fm::Date::now());
}

TEST_F(MapScreenTest, AFailedUpdateReadsTheStoreAgainAndKeepsEveryPlaceOnce) {
  presetSignedIn();
  state().changeAppStatusTo(AppStatus::Synchronised);
  setPlacesUpdatedHoursAgo(7);
  fm::Date before = state().locationsUpdate();
  stopServer();
  boot();
  RUN("idle");
  EXPECT_EQ(logCount("loAD INFORMATION from core data"), 2) << "first synchronisation, then the failure";
  bool errorLine = false;
  for (const auto& l : fm::log::captured()) errorLine |= l.starts_with("Error ");
  EXPECT_TRUE(errorLine);
  EXPECT_EQ(state().appStatus(), AppStatus::Synchronised);
  EXPECT_EQ(state().locationsUpdate(), before) << "the next appearance asks again";
  EXPECT_EQ(places(), 271u);
  EXPECT_EQ(placeIds().size(), 271u);
  EXPECT_EQ(TKCustomLocationSearch::searchLocations().count(), 271u) << "what the places list shows";
  EXPECT_EQ(members(), 30u);
  EXPECT_FALSE(alert()) << "the member sees no message";
}

// A places update whose reply is longer than the phone takes fails the same way at every try:
// the store is not read again for it, the date stays, and the member is told once per run.
TEST_F(MapScreenTest, AReplyTooLargeIsToldOnceAndReadsNoStore) {
  presetSignedIn();
  state().changeAppStatusTo(AppStatus::Synchronised);
  setPlacesUpdatedHoursAgo(1);  // no update of its own at the appearance
  const fm::Date before = state().locationsUpdate();
  boot();
  RUN("idle");
  ASSERT_EQ(requestsTo(kPlacesPath), 0);
  const int loads = logCount("loAD INFORMATION from core data");
  ASSERT_EQ(loads, 1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    map()->fetchingLocationsFailedWithError(fm::net::makeError(fm::net::ErrorKind::TooLarge, "1073741825 bytes"));
    RUN("idle");
    EXPECT_EQ(logCount("loAD INFORMATION from core data"), loads) << "nothing to read again";
    EXPECT_EQ(state().locationsUpdate(), before);
    EXPECT_EQ(places(), 271u);
    EXPECT_FALSE(loaderOnScreen() && !loaderOnScreen()->isTimeToStop()) << "no overlay";
    if (attempt == 0) {
      ASSERT_TRUE(alert());
      EXPECT_EQ(alert()->title(), kPlacesTooManyTitle);
      alert()->dismiss(0, false);
      RUN("idle");
    }
    EXPECT_FALSE(alert()) << "told once";
  }
  // Any other failure still reads the store again.
  map()->fetchingLocationsFailedWithError(fm::net::makeError(fm::net::ErrorKind::Reset));
  RUN("idle");
  EXPECT_EQ(logCount("loAD INFORMATION from core data"), loads + 1);
  EXPECT_EQ(places(), 271u);
}

// The "date" of the last places request.
std::string lastDateSent(const std::vector<FormFields>& forms) {
  return forms.empty() ? "no request" : formField(forms.back(), "date");
}

// Only a reply that carries the places list is an update: a refusal, a list of the wrong type or
// a body that is not JSON is a failed update, whatever its status. The places date stays, the
// store is read again as after any failure, and the next update asks from the old date, so
// places changed meanwhile are fetched when the server answers again.
TEST_F(MapScreenTest, AReplyWithoutThePlacesListIsAFailedUpdateAndMovesNoDate) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    const char* type;
  } cases[] = {
      {"a refusal", 401, R"({"valid":false,"errormessage":"Cheia de acces nu este valida."})", "application/json"},
      {"places of the wrong type", 200, R"({"valid":true,"locations":{"1":{"id":1,"name":"Balta"}}})",
       "application/json"},
      {"a null places list", 200, R"({"valid":true,"locations":null})", "application/json"},
      {"a body that is not JSON", 502, "<html><body>Bad gateway</body></html>", "text/html"},
  };
  presetSignedIn();
  state().changeAppStatusTo(AppStatus::Synchronised);
  setPlacesUpdatedHoursAgo(24 * 3);
  const fm::Date before = state().locationsUpdate();
  const std::string beforeText = fm::calendar::format(before, "yyyyMMdd");
  ASSERT_NE(beforeText, fm::calendar::format(fm::Date::now(), "yyyyMMdd"));
  stubReply(kPlacesPath, cases[0].status, cases[0].body, cases[0].type);
  boot();
  RUN("idle");
  int asked = 0;
  for (const Case& c : cases) {
    if (&c != &cases[0]) {
      stubReply(kPlacesPath, c.status, c.body, c.type);
      comeBackToTheMap();
      RUN("idle");
    }
    ++asked;
    ASSERT_EQ(requestsTo(kPlacesPath), asked) << c.what;
    EXPECT_EQ(lastDateSent(formsSentTo(kPlacesPath)), beforeText) << c.what;
    EXPECT_EQ(state().locationsUpdate(), before) << c.what;
    EXPECT_EQ(logCount("loAD INFORMATION from core data"), 1 + asked) << c.what << ": the store is read again";
    EXPECT_EQ(places(), 271u) << c.what;
    EXPECT_EQ(placeIds().size(), 271u) << c.what;
    EXPECT_EQ(state().appStatus(), AppStatus::Synchronised) << c.what;
    EXPECT_TRUE(!loaderOnScreen() || loaderOnScreen()->isTimeToStop()) << c.what << ": the overlay ends";
    EXPECT_FALSE(alert()) << c.what;
  }

  // The server answers again: the update asks from the old date, and now the date moves.
  clearStub(kPlacesPath);
  comeBackToTheMap();
  RUN("idle");
  ASSERT_EQ(requestsTo(kPlacesPath), asked + 1);
  EXPECT_EQ(lastDateSent(formsSentTo(kPlacesPath)), beforeText);
  EXPECT_EQ(state().locationsUpdate(), fm::Date::now());
}

TEST_F(MapScreenTest, AVisitorIsRemindedAtEveryAppearanceAndMayGoSignIn) {
  presetVisiting();
  setPlacesUpdatedHoursAgo(100);
  boot();
  RUN("idle");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->title(), "Verificare Cont");
  EXPECT_EQ(alert()->buttonTitle(0), "Continuă");
  EXPECT_EQ(alert()->buttonTitle(1), "Login");
  EXPECT_NE(alert()->message().find("Perioada de valabilitate a linkului este de 24 ore."), std::string::npos);
  ASSERT_FALSE(fm::settings().webDomain.empty());
  EXPECT_NE(alert()->message().find("contul pentru " + fm::settings().webDomain + ". Daca"), std::string::npos);
  EXPECT_TRUE(map()->isSyncedFirstTime()) << "a visitor's places are read too";
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(tabs()->tabBar().items()[i]->isEnabled()) << "tab " << i;
  EXPECT_FALSE(map()->navigationItem().leftBarButtonItem());
  EXPECT_TRUE(map()->navigationItem().rightBarButtonItem());
  EXPECT_EQ(requestsTo(kPlacesPath), 0);
  EXPECT_FALSE(run("tab 1").ok());

  RUN("alert Continuă");
  EXPECT_FALSE(alert());
  EXPECT_TRUE(state().isJustVisiting());
  EXPECT_FALSE(signInIsUp());

  comeBackToTheMap();
  ASSERT_TRUE(alert()) << "again at the next appearance";
  RUN("alert Login");
  EXPECT_FALSE(state().isJustVisiting());
  EXPECT_TRUE(signInIsUp());
  EXPECT_EQ(logCount("loAD INFORMATION from core data"), 1);
}

TEST_F(MapScreenTest, AVisitorsTimeUpIsOnlyWrittenDown) {
  state().changeIsJustVisitingTo(true);
  state().changeLoginStatusTo(LoginStatus::SignedIn);
  state().changeUpdateDateFor(UpdateKind::VisitingStart, fm::Date{fm::Date::now().seconds - 23.5 * 3600});
  boot();
  RUN("idle");
  EXPECT_EQ(logCount("vISITING TIME IS UP 23"), 0);
  RUN("alert Continuă");
  RUN("wait 1800");
  comeBackToTheMap();
  EXPECT_EQ(logCount("vISITING TIME IS UP 24"), 1);
  EXPECT_TRUE(state().isJustVisiting());
  ASSERT_TRUE(alert());
}

TEST_F(MapScreenTest, TheCalloutShowsThePlaceAndOpensItsDetail) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  // Close enough that no neighbouring pin covers Babadag's.
  RUN("map camera 44.95 28.80 9");
  RUN("map marker 44.88 28.80");
  auto callout = std::dynamic_pointer_cast<TKMapDetailView>(map()->mapView()->infoWindow());
  ASSERT_TRUE(callout);
  EXPECT_EQ(callout->frame().size, (fm::ui::Size{228, 154}));
  EXPECT_EQ(callout->locationName()->text(), "Lacul Babadag");
  EXPECT_EQ(callout->placeName()->text(), "Localitate:Enisala");
  EXPECT_EQ(callout->locationType()->text(), "Tip locație:Locuri de pescuit");
  EXPECT_EQ(callout->numberOfViews()->text(), "Număr vizualizări:1576");
  EXPECT_EQ(callout->detailViewDelegate(), map());
  RUN("expect Lacul Babadag");

  RUN("map callout");
  RUN("wait 1");
  auto detail = std::dynamic_pointer_cast<TKLocationDetailViewController>(mapNavigation()->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->isFromMap());
  EXPECT_EQ(detail->nibName(), "TKLocationDetailViewController");
  EXPECT_EQ(detail->info()["id"].intValue(), 144);
}

// A marker tapped near the top of the map (its callout would stand under the bar) or near a side
// has the map move so that the marker and its whole callout show, on either screen.
TEST_F(MapScreenTest, ATappedMarkerNearAnEdgeBringsItsWholeCalloutIntoView) {
  presetSignedIn();
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    launchAtHeight(height);
    RUN("idle");
    RUN("wait 3");
    struct Case {
      std::string camera;
      const char* marker;
      const char* name;
    } cases[] = {
        // Near the top: its callout would stand under the bar (the shorter map sees less north).
        {height == 568 ? "map camera 44.45 26.1 13" : "map camera 44.46 26.09 13", "map marker 44.475 26.082",
         "Lacul Herăstrău"},
        {"map camera 44.464 26.095 14", "map marker 44.466 26.105", "Lacul Floreasca"},  // near the right side
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      map()->mapView()->setSelectedMarker(nullptr);  // the last case's callout is closed
      RUN(c.camera);
      RUN("wait 1");
      RUN(c.marker);
      RUN("wait 1");
      auto mapView = map()->mapView();
      auto callout = std::dynamic_pointer_cast<TKMapDetailView>(mapView->infoWindow());
      ASSERT_TRUE(callout);
      EXPECT_EQ(callout->locationName()->text(), c.name);
      fm::ui::Rect shown = callout->frame();
      fm::ui::Rect icon = mapView->iconFrame(*mapView->selectedMarker());
      fm::ui::Rect bounds = mapView->bounds();
      EXPECT_GE(shown.minY(), bounds.minY());
      EXPECT_GE(shown.minX(), bounds.minX());
      EXPECT_LE(shown.maxX(), bounds.maxX());
      EXPECT_LE(icon.maxY(), bounds.maxY());
      EXPECT_EQ(callout->presentationFrame(), shown) << "the callout has come to rest";
      RUN(std::string("expect ") + c.name);
      // The camera's stop refreshed the markers and kept the one that was tapped.
      EXPECT_EQ(map()->justALittleBitOfInfo()["name"].text(), c.name);
      RUN("map callout");
      RUN("wait 1");
      auto detail = std::dynamic_pointer_cast<TKLocationDetailViewController>(mapNavigation()->topViewController());
      ASSERT_TRUE(detail);
      EXPECT_EQ(detail->info()["name"].text(), c.name);
      RUN("back");
      RUN("wait 1");
    }
  }
}

TEST_F(MapScreenTest, AVisitorsCalloutTapOpensNothing) {
  presetVisiting();
  boot();
  RUN("idle");
  RUN("alert Continuă");
  RUN("wait 3");
  RUN("map marker 44.88 28.80");
  RUN("map callout");
  RUN("wait 1");
  EXPECT_EQ(mapNavigation()->topViewController(), map());
}

TEST_F(MapScreenTest, TwoPlacesAtOnePositionKeepOneCalloutOwner) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("map camera 44.95 28.80 9");
  std::size_t shown = state().mapMarkers().size();
  // A place received later at Babadag's very position.
  TKLocationsMutableArray::locationsArray().append(Value::dict({{"id", Value(9001LL)},
                                                                {"name", Value("Alt loc la Babadag")},
                                                                {"gps_lat", Value("44.880000")},
                                                                {"gps_long", Value("28.800000")},
                                                                {"zoom_level", Value(5LL)},
                                                                {"type_name", Value("Restaurante")},
                                                                {"pin", Value("pin_18")},
                                                                {"views", Value(3LL)}}));
  RUN("map pan 1 1");
  RUN("map pan -1 -1");
  EXPECT_EQ(state().mapMarkers().size(), shown) << "the later place gets no marker of its own";
  for (int i = 0; i < 2; ++i) {
    RUN("map marker 44.88 28.80");
    auto callout = std::dynamic_pointer_cast<TKMapDetailView>(map()->mapView()->infoWindow());
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->locationName()->text(), "Lacul Babadag");
    EXPECT_EQ(map()->justALittleBitOfInfo()["id"].intValue(), 144);
    RUN("map pan 0 1");
  }
}

TEST_F(MapScreenTest, SeeOnMapShowsOnePlaceUntilADrawerButtonIsPressed) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("map camera 45.0 28.5 7");
  std::size_t normal = state().mapMarkers().size();
  ASSERT_GT(normal, 1u);
  for (const char* button : {"left", "right"}) {
    SCOPED_TRACE(button);
    // What the place detail's see-on-map does when opened from the places list.
    tabs()->setSelectedIndex(1);
    runloop::runUntilIdle();
    state().setIsForSeeOnMapPin(true);
    state().setDetailPinForMapID(Value(15LL));  // Lacul Vidraru, zoom 8
    TKLocationsMutableArray::coordinateToZoomTo().replaceLast(
        TKLocationCoordinate{24.63f, 45.37f, 8.0f}.toValue());
    tabs()->setSelectedIndex(0);
    runloop::runUntilIdle();
    ASSERT_EQ(state().mapMarkers().size(), 1u);
    auto only = TKMapMarker::currentMarkers().front();
    EXPECT_EQ(only->userData()["id"].intValue(), 15);
    auto camera = map()->mapView()->camera();
    EXPECT_NEAR(camera.target.latitude, 45.37, 1e-5);
    EXPECT_NEAR(camera.target.longitude, 24.63, 1e-5);
    EXPECT_EQ(camera.zoom, 8.0f);
    EXPECT_TRUE(TKLocationsMutableArray::coordinateToZoomTo().isEmpty());
    RUN("map pan 150 0");
    RUN("map camera 45.0 28.5 7");
    EXPECT_EQ(state().mapMarkers().size(), 1u) << "moving keeps the single place";

    auto item = std::string(button) == "left" ? map()->navigationItem().leftBarButtonItem()
                                               : map()->navigationItem().rightBarButtonItem();
    item->press();
    RUN("wait 1");
    EXPECT_FALSE(state().isForSeeOnMapPin());
    EXPECT_FALSE(state().isAlreadyFilteredMapForSeePinOnMap());
    EXPECT_EQ(state().mapMarkers().size(), normal);
    RUN("drawer close");
    RUN("wait 1");
  }
}

TEST_F(MapScreenTest, TheFinderBecomesTheLeftDrawerAndItsSearchRefreshesTheMap) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  EXPECT_EQ(root()->left(), TKSideMenuManager::sharedLocationManager());
  EXPECT_EQ(TKSideMenuManager::sharedLocationManager()->customLocationsSearchDelegate().lock(), map());
  RUN("map camera 45.0 28.5 7");
  std::size_t all = state().mapMarkers().size();
  ASSERT_GT(all, 1u);
  RUN("tap @searchNavigationBarButtonItem");
  RUN("wait 0.5");
  RUN("tap Caută o locație");
  RUN("type razim");
  RUN("toolbar Caută");
  EXPECT_EQ(logCount("ajunge si in primul delegat"), 1);
  EXPECT_EQ(state().mapMarkers().size(), 1u);
  RUN("wait 1");
  EXPECT_EQ(root()->state(), fm::drawer::kClosed) << "the search closes the finder";
  map()->mustSearchInViewsFor(0);  // a members search is not the map's
  EXPECT_EQ(logCount("ajunge si in primul delegat"), 1);

  // A type ticked in the finder shows at the refresh made when the drawer is about to close.
  TKLocationsMutableArray::searchString().replaceLast(Value(""));
  RUN("tap @searchNavigationBarButtonItem");
  RUN("wait 0.5");
  RUN("tap Restaurante");
  RUN("drawer close");
  RUN("wait 1");
  EXPECT_EQ(state().mapMarkers().size(), 0u) << "no restaurant shows at this zoom";
  RUN("tap @searchNavigationBarButtonItem");
  RUN("wait 0.5");
  RUN("tap Restaurante");
  RUN("drawer close");
  RUN("wait 1");
  EXPECT_EQ(state().mapMarkers().size(), all);
}

TEST_F(MapScreenTest, DrawerEventsReachTheMapOncePerEvent) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  comeBackToTheMap();
  comeBackToTheMap();
  auto& centre = fm::ui::NotificationCenter::defaultCenter();
  std::size_t observers = centre.observerCount(fm::drawer::kStateNotification);
  comeBackToTheMap();
  EXPECT_EQ(centre.observerCount(fm::drawer::kStateNotification), observers) << "one registration";
  RUN("drawer right");
  RUN("wait 1");
  EXPECT_TRUE(map()->isMenuOpen());
  // A sign-in that asks for the right drawer to close when the map is next on screen.
  state().setIsTimeToCloseRightMenuViewController(true);
  map()->viewDidAppear(false);
  RUN("wait 1");
  EXPECT_EQ(logCount("zice CA AR TREBUI SA FIE MENIUL INCHIS"), 1);
  EXPECT_EQ(root()->state(), fm::drawer::kClosed);
  EXPECT_FALSE(map()->isMenuOpen());
  EXPECT_TRUE(state().isTimeToCloseRightMenuViewController()) << "the flag is not the map's to clear";
}

}  // namespace
}  // namespace tk::testing
