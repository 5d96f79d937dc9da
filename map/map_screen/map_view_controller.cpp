/*
 * The map tab's screen: it takes the process's main map as its view (reusing the one kept in
 * ZPTManager, or making and keeping one) and, on each appearance, drives application state: the
 * first synchronisation, the visiting mode, the sign-in screen, the finder drawer, a queued camera
 * target and the periodic places update. The first synchronisation shows a loader over the window,
 * moves AppStatus on, and reloads the in-memory lists from the store on a serial queue before
 * refreshing markers and marking Synchronised on the main queue. Markers are added by TKMapMarker
 * from the corners seen at the previous refresh, kept in oldNW_ and oldSE_. Closures and queued
 * work reach the screen through weak pointers, so a screen that has gone is neither kept alive nor
 * called.
 */
#include "map/map_screen/map_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/net/informations_manager.h"
#include "core/state/codes.h"
#include "core/state/location_coordinate.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_import.h"
#include "core/store/tk_core_data.h"
#include "core/widgets/connection_alert.h"
#include "core/widgets/loader.h"
#include "core/widgets/store_failure_alert.h"
#include "map/map_screen/map_rules.h"
#include "map/markers/tk_map_marker.h"
#include "map/search_bar/tk_search_bar.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "members/account_menu/profile_view_controller.h"
#include "members/account_menu/signed_in_state.h"
#include "members/login/sign_in_support.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/net/transport_error.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace tk {

namespace {

// Serial, so store loads run one at a time and never overlap each other.
constexpr const char* kLocationFetcherQueue = "com.trelvik.locationFetcher";
// Handed out by replyImport: a places reply is parsed and stored here, away from the main queue.
constexpr const char* kPlacesImportQueue = "com.trelvik.friendsFetcher";

// Null until the first map is made in loadView; afterwards every screen shares this one map.
std::shared_ptr<fm::maps::MapView> mainMap() {
  return std::static_pointer_cast<fm::maps::MapView>(ZPTManager::sharedManager().mapView());
}

}  // namespace

// The buttons are set here and not in the constructor: their closures need self(), and
// shared_from_this only works once a shared_ptr owns the object.
std::shared_ptr<TKMapViewController> TKMapViewController::initWithNibName(const std::string& nibName) {
  auto screen = std::make_shared<TKMapViewController>(nibName);
  screen->setupMenuBarButtonItems();
  return screen;
}

TKMapViewController::TKMapViewController(std::string nibName) : ViewController(std::move(nibName)) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("MapNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("hartaTabBarImage.png"));
}

// Precondition: the screen is owned by a shared_ptr, as initWithNibName makes it.
std::shared_ptr<TKMapViewController> TKMapViewController::self() {
  return std::static_pointer_cast<TKMapViewController>(shared_from_this());
}

// Building the screen.

void TKMapViewController::loadView() {
  ZPTManager& state = ZPTManager::sharedManager();
  if (auto existing = mainMap()) {
    mapView_ = existing;
  } else {
    // A new map starts at the class's start camera; a reused one keeps the camera it had.
    auto made = fm::maps::MapView::create(fm::ui::Rect{},
                                          fm::maps::Camera::at(kStartLatitude, kStartLongitude, kStartZoom));
    if (!made.ok()) {
      // Without the map service there is no map: the screen still stands, empty.
      fm::log::line("The main map could not be made: " + made.error().message);
      setView(std::make_shared<fm::ui::View>(fm::ui::Screen::main().bounds()));
      return;
    }
    mapView_ = made.value();
    // Rotation is turned off only on a map made here; a reused map keeps its own setting.
    mapView_->setRotateGestures(false);
    state.setMapView(mapView_);
  }
  // Also for a map kept from an earlier screen: its reports must reach the screen showing it.
  mapView_->setDelegate(std::static_pointer_cast<fm::maps::MapViewDelegate>(self()));
  setView(mapView_);
}

void TKMapViewController::viewDidLoad() {
  if (fm::ui::systemVersion() >= 7.0) {
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
  }
}

void TKMapViewController::setupMenuBarButtonItems() {
  // Weak, so the closures held by the navigation item do not keep the screen alive through a
  // cycle.
  std::weak_ptr<TKMapViewController> weak = self();
  navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
    if (auto screen = weak.lock()) screen->rightSideMenuButtonPressed();
  }));
  // The empty list removes a left button set earlier, since this runs again at each appearance.
  if (ZPTManager::sharedManager().isJustVisiting()) {
    navigationItem().setLeftBarButtonItems({});
  } else {
    navigationItem().setLeftBarButtonItem(leftMenuBarButtonItem([weak] {
      if (auto screen = weak.lock()) screen->leftSideMenuButtonPressed();
    }));
  }
}

std::shared_ptr<fm::drawer::DrawerContainer> TKMapViewController::menuContainerViewController() const {
  return tk::menuContainerViewController(*this);
}

// Coming on screen.

void TKMapViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  ZPTManager& state = ZPTManager::sharedManager();
  // Held for the whole method, and also the observer identity given to the notification centre
  // below.
  auto keepAlive = self();  // the steps below present, push and call out

  if (state.isForSeeOnMapPin()) refreshMarkers();

  // A visiting member counts as not signed out, so the first sync runs for them too; only a
  // signed-out non-visitor skips it.
  bool signedOut = state.loginStatus() == LoginStatus::SignedOut && !state.isJustVisiting();
  // Once per screen: later appearances only reload through failures or the periodic update.
  if (!signedOut && !isSyncedFirstTime_) {
    isSyncedFirstTime_ = true;
    chooseSyncingMode();
  }

  if (state.isJustVisiting()) {
    auto container = menuContainerViewController();
    if (container && container->state() == fm::drawer::kRightOpen) container->setState(fm::drawer::kClosed);
    // No start day gives zero hours; the reminder is shown at every appearance whatever the count.
    long long hours = wholeHoursBetween(state.visitingStartDay().value_or(fm::Date::now()), fm::Date::now());
    showVisitingReminder();
    setTabsEnabled(false);
    setupMenuBarButtonItems();
    redrawAccountMenu();
    if (hours >= kVisitingHours) fm::log::line("vISITING TIME IS UP " + std::to_string(hours));
  } else {
    setTabsEnabled(true);
    setupMenuBarButtonItems();
    redrawAccountMenu();
  }

  // Any status but SignedIn brings the sign-in screen, which ends the visiting mode first.
  if (state.loginStatus() != LoginStatus::SignedIn) bringLoginViewController();

  // A visiting member gets no finder, no camera target and no places update.
  if (state.isJustVisiting()) return;

  auto container = menuContainerViewController();
  if (state.isTimeToCloseRightMenuViewController() && isMenuOpen_) {
    fm::log::line("zice CA AR TREBUI SA FIE MENIUL INCHIS");
    if (container) container->setState(fm::drawer::kClosed);
    redrawAccountMenu();
  }

  auto finder = TKSideMenuManager::sharedLocationManager();
  finder->setCustomLocationsSearchDelegate(std::static_pointer_cast<TKLocationFinderCustomSearchDelegate>(self()));
  if (container) {
    container->setLeft(finder);
    // The centre registers by identity: a second registration replaces the first, so each
    // event reaches the screen once however often it comes on screen.
    std::weak_ptr<TKMapViewController> weak = self();
    fm::ui::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<void>(keepAlive), fm::drawer::kStateNotification, container.get(),
        [weak](const fm::ui::Notification& note) {
          if (auto screen = weak.lock()) screen->menuChangesStateTo(static_cast<int>(note.userInfo[fm::drawer::kEventKey].intValue()));
        });
  }

  // takeLast consumes the target, so a see-on-map moves the camera once; the float latitude and
  // longitude are widened for the camera.
  if (auto target = TKLocationsMutableArray::coordinateToZoomTo().takeLast()) {
    auto coordinate = TKLocationCoordinate::fromValue(*target);
    if (coordinate && mapView_) {
      mapView_->setCamera(fm::maps::Camera::at(static_cast<double>(coordinate->latitude),
                                               static_cast<double>(coordinate->longitude), coordinate->zoom));
    }
  }

  // Only after a finished synchronisation; whole hours, so with the six-hour limit an update 5
  // hours 59 minutes old is left alone.
  if (state.appStatus() == AppStatus::Synchronised) {
    long long hours = wholeHoursBetween(state.locationsUpdate(), fm::Date::now());
    if (hours >= kPlacesUpdateHours) {
      fm::log::line("UPDATE TIME with " + std::to_string(hours));
      updateLocations();
    }
  }
}

// Leaving the map drops the see-on-map filter, so the next appearance does not refilter for an old
// pin.
void TKMapViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  ZPTManager& state = ZPTManager::sharedManager();
  state.setIsForSeeOnMapPin(false);
  state.setIsAlreadyFilteredMapForSeePinOnMap(false);
}

void TKMapViewController::setTabsEnabled(bool enabled) {
  // The rules take "visiting", so enabling passes false; no tab bar leaves the tabs alone.
  if (auto tabs = tabBarController()) applyVisitingRulesToTabs(*tabs, !enabled);
}

void TKMapViewController::redrawAccountMenu() {
  // Assumes the account page is a TKProfileViewController; a null page redraws nothing.
  if (auto menu = std::static_pointer_cast<TKProfileViewController>(ZPTManager::sharedManager().accountPage()))
    menu->redrawTexts();
}

void TKMapViewController::showVisitingReminder() {
  // The cancel button "continue" is index 0, the one other button (login) is index 1.
  auto alert = std::make_shared<fm::ui::AlertView>(
      kVisitingAlertTitle, visitingReminderMessage(fm::settings().webDomain),
      std::static_pointer_cast<fm::ui::AlertViewDelegate>(self()), kVisitingAlertContinue,
      std::vector<std::string>{kVisitingAlertLogin});
  alert->show();
}

void TKMapViewController::alertViewClickedButton(fm::ui::AlertView&, int buttonIndex) {
  if (buttonIndex == 1) bringLoginViewController();
}

void TKMapViewController::bringLoginViewController() {
  endVisitingForSignIn();
  presentSignInScreen(*this);
}

// The first synchronisation.

void TKMapViewController::chooseSyncingMode() {
  // Each call makes a new overlay on the key window so it covers the tabs too; the field points at
  // the latest one.
  loaderForHeavyWork_ = TKLoader::initWithFrame(fm::ui::Screen::main().bounds());
  if (auto window = fm::ui::Application::shared().keyWindow()) window->addSubview(loaderForHeavyWork_);
  loaderForHeavyWork_->startAnimatingWithFirstStep(true);

  ZPTManager& state = ZPTManager::sharedManager();
  switch (state.appStatus()) {
    // Already synchronised: only the store is read into memory again.
    case AppStatus::Synchronised:
      loadInfoFromCoreData();
      break;
    // A first sync that was interrupted: the partial store is emptied off the main queue, then the
    // sync restarts on the main queue.
    case AppStatus::FirstSyncStarted: {
      std::weak_ptr<TKMapViewController> weak = self();
      fm::dispatch::async(fm::dispatch::global(), [weak] {
        TKCoreData::emptyCoreData();
        fm::dispatch::async(fm::dispatch::main(), [weak] {
          if (auto screen = weak.lock()) screen->syncAppWithInfo();
        });
      });
      break;
    }
    // Any other status starts the first sync, marking it started before any work so an
    // interruption is seen next run.
    default:
      state.changeAppStatusTo(AppStatus::FirstSyncStarted);
      fm::log::line("sync for the first time");
      syncAppWithInfo();
      break;
  }
}

void TKMapViewController::syncAppWithInfo() {
  // The members stage is recorded, then the work continues straight to the store load.
  ZPTManager::sharedManager().changeAppStatusTo(AppStatus::MembersStage);
  syncAppWithFriends();
}

void TKMapViewController::syncAppWithFriends() {
  fm::log::line("A TERMINAT CU INCARCATUL PRIETENILOR");
  loadInfoFromCoreData();
}

void TKMapViewController::loadInfoFromCoreData() {
  fm::log::line("loAD INFORMATION from core data");
  std::weak_ptr<TKMapViewController> weak = self();
  // The loader is captured by value, so the overlay this call shows is stopped even if the screen
  // has gone.
  std::shared_ptr<TKLoader> loader = loaderForHeavyWork_;
  fm::dispatch::async(fm::dispatch::serial(kLocationFetcherQueue), [weak, loader] {
    {
      // Loads and imports (the map's, the places list's, the place page's) run each on a queue
      // of their own: one at a time, so a load's emptying never falls between another load's
      // refill or an import's store insert and list append.
      std::lock_guard refill(placesRefillLock());
      // Emptied before the refill, so the lists never keep places the store no longer has.
      TKLocationsMutableArray::locationsArray().removeAll();
      TKLocationsMutableArray::friendsArray().removeAll();
      TKCoreData::bringLocations();
      TKCoreData::bringFriends();
    }
    // Markers and the status change wait on the main queue until the lists are refilled.
    fm::dispatch::async(fm::dispatch::main(), [weak, loader] {
      if (auto screen = weak.lock()) screen->refreshMarkers();
      if (loader) loader->stopAnimating();
      ZPTManager::sharedManager().changeAppStatusTo(AppStatus::Synchronised);
    });
  });
}

// The periodic places update.

void TKMapViewController::updateLocations() {
  // The screen is the delegate: the import, success and failure below are its answers.
  RequestPair pair = TKInformationsManager::pairFor(std::static_pointer_cast<TKInformationsManagerDelegate>(self()));
  pair.manager->updateLocations();
}

std::optional<ReplyImport> TKMapViewController::replyImport() {
  return ReplyImport{fm::dispatch::serial(kPlacesImportQueue), {}, importPlacesUpdateText};
}

// Now becomes the last update, so the next update is asked for only once the limit passes again.
void TKMapViewController::didImportInfoFromServer() {
  // The markers follow at the next refresh.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places, fm::Date::now());
}

void TKMapViewController::fetchingLocationsFailedWithError(const fm::Error& error) {
  // A reply longer than any the phone takes stays so at every later try: loading the store
  // again would change nothing, and an alert at every appearance would only nag. The date
  // stays, so the update is asked for again.
  if (fm::net::isTransportError(error) && fm::net::errorKind(error) == fm::net::ErrorKind::TooLarge) {
    fm::log::line("Error " + error.description() + "; " + error.message);
    // The too-large alert is shown once per screen; later failures of that kind only log.
    if (toldPlacesTooMany_) return;
    toldPlacesTooMany_ = true;
    auto alert = std::make_shared<fm::ui::AlertView>(kPlacesTooManyTitle, kPlacesTooManyMessage,
                                                     std::weak_ptr<fm::ui::AlertViewDelegate>(), kAlertButton);
    alert->show();
    return;
  }
  // The map updates by itself: the member learns only here that the phone could not keep it.
  if (isStoreFailure(error)) showStoreFailure(isStorageFull(error));
  // Other failures reload the store behind a new overlay; the update date is unchanged, so the
  // update is asked for again at a later appearance.
  chooseSyncingMode();
  fm::log::line("Error " + error.description() + "; " + error.message);
}

// Drawer buttons, drawer events and place searches.

void TKMapViewController::leftSideMenuButtonPressed() {
  ZPTManager& state = ZPTManager::sharedManager();
  // Opening either drawer drops the see-on-map filter and redraws the markers before the drawer
  // moves.
  state.setIsForSeeOnMapPin(false);
  state.setIsAlreadyFilteredMapForSeePinOnMap(false);
  refreshMarkers();
  toggleDrawer(fm::drawer::kLeftOpen);
}

void TKMapViewController::rightSideMenuButtonPressed() {
  ZPTManager& state = ZPTManager::sharedManager();
  state.setIsForSeeOnMapPin(false);
  state.setIsAlreadyFilteredMapForSeePinOnMap(false);
  refreshMarkers();
  toggleDrawer(fm::drawer::kRightOpen);
}

void TKMapViewController::toggleDrawer(int side) {
  auto container = menuContainerViewController();
  if (!container) return;
  std::weak_ptr<TKMapViewController> weak = self();
  // Called when the toggle finishes, since the left button depends on the visiting mode at that
  // time.
  auto buttonsAgain = [weak] {
    if (auto screen = weak.lock()) screen->setupMenuBarButtonItems();
  };
  if (side == fm::drawer::kLeftOpen) {
    container->toggleLeft(buttonsAgain);
  } else {
    container->toggleRight(buttonsAgain);
  }
}

void TKMapViewController::menuChangesStateTo(int event) {
  switch (event) {
    case fm::drawer::kDidOpen:
      // isMenuOpen_ lets viewDidAppear close the drawer only when it really is open.
      isMenuOpen_ = true;
      break;
    case fm::drawer::kDidClose:
      isMenuOpen_ = false;
      break;
    case fm::drawer::kWillClose:
      refreshMarkers();
      break;
    default:
      break;
  }
}

void TKMapViewController::mustSearchInViewsFor(int kind) {
  // Only place searches act; the marker refresh picks up the finder's filter before the left
  // drawer closes.
  if (kind != SearchKind::Places) return;
  fm::log::line("ajunge si in primul delegat");
  refreshMarkers();
  toggleDrawer(fm::drawer::kLeftOpen);
}

// The markers and the callout.

void TKMapViewController::refreshMarkers() { refreshMarkersOn(mapView_); }

void TKMapViewController::refreshMarkersOn(const std::shared_ptr<fm::maps::MapView>& map) {
  // Before the map exists, or when it could not be made, there is nothing to refresh.
  if (!map) return;
  // The corners of the previous refresh go in; the first refresh gets the default coordinates.
  TKMapMarker::addMarkersToMap(map, oldNW_, oldSE_);
  fm::maps::VisibleRegion region = map->visibleRegion();
  // Far-left is kept as the north-west corner and near-right as the south-east one.
  oldNW_ = region.farLeft;
  oldSE_ = region.nearRight;
}

void TKMapViewController::idleAtCamera(fm::maps::MapView& map, const fm::maps::Camera&) {
  // The map reports by reference; shared_from_this recovers the shared pointer the refresh needs.
  refreshMarkersOn(std::static_pointer_cast<fm::maps::MapView>(map.shared_from_this()));
}

fm::ui::ViewRef TKMapViewController::markerInfoWindow(fm::maps::MapView&, const fm::maps::MarkerRef& marker) {
  auto callout = TKMapDetailView::loadFromInterface(self());
  // A callout that fails to load gives null, which leaves the map to its own callout.
  if (!callout) return nullptr;
  callout->setDetailViewDelegate(std::static_pointer_cast<TKShowDetailLocationDelegate>(self()));
  callout->setTheTextFields();
  // Kept so that a tap on this callout opens the same place; a null marker keeps an empty value.
  justALittleBitOfInfo_ = marker ? marker->userData() : fm::Value();
  callout->populateWithInfo(justALittleBitOfInfo_);
  callout->setFrame({0, 0, TKMapDetailView::kWidth, TKMapDetailView::kHeight});
  return callout;
}

void TKMapViewController::didTapInfoWindowOf(fm::maps::MapView&, const fm::maps::MarkerRef&) {
  // Visiting members see callouts but cannot open a place.
  if (ZPTManager::sharedManager().isJustVisiting()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController", justALittleBitOfInfo_);
  detail->setIsFromMap(true);
  navigation->pushViewController(detail, true);
}

}  // namespace tk
