#pragma once

// The map tab: the first tab of the root, made once at start-up inside a navigation controller.
// Its whole view is the process's main map, on which TKMapMarker keeps the place markers.
//
// Coming on screen is where the application's state is driven: the first synchronisation of a
// run (the store read into the in-memory lists behind the loading overlay), the places update
// once six whole hours have passed, the visiting member's reminder, the sign-in screen when
// nobody is signed in, the place finder as the left drawer, and the camera target queued by a
// place's see-on-map. A tap on a marker shows a TKMapDetailView; a tap on that opens the place.
//
// Everything here runs on the main queue; the store load and the import of a places reply run
// on serial queues of their own and come back to the main queue.

#include <memory>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "map/finder/location_finder_view_controller.h"
#include "map/finder/side_menu_manager.h"
#include "map/map_screen/map_detail_view.h"
#include "platform/drawer/drawer_container.h"
#include "platform/maps/map_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKLoader;

class TKMapViewController : public fm::ui::ViewController,
                            public fm::maps::MapViewDelegate,
                            public TKInformationsManagerDelegate,
                            public TKLocationFinderCustomSearchDelegate,
                            public fm::ui::AlertViewDelegate,
                            public TKShowDetailLocationDelegate {
 public:
  // The camera of a new main map: the middle of Romania.
  static constexpr double kStartLatitude = 45.70042;
  static constexpr double kStartLongitude = 25.74646;
  static constexpr float kStartZoom = 5;

  // The title view, title, tab image and drawer bar buttons are set here.
  static std::shared_ptr<TKMapViewController> initWithNibName(const std::string& nibName);
  explicit TKMapViewController(std::string nibName);

  std::string kind() const override { return "TKMapViewController"; }
  // The screen's view is the main map: the one kept in ZPTManager, or a new one kept there.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The first synchronisation: the loading overlay, then the store read into memory, moving
  // AppStatus to 101 on the way (emptying the store first after an interrupted first stage).
  void chooseSyncingMode();
  void syncAppWithInfo();
  void syncAppWithFriends();
  void loadInfoFromCoreData();

  // The periodic places update (request 2) and its answers. The reply is parsed and stored on
  // the import queue "com.trelvik.friendsFetcher" (megabytes of places must not hold up the
  // screen); the main queue hears only that the places were taken, or the failure (which a
  // reply without the places list is too).
  void updateLocations();
  std::optional<ReplyImport> replyImport() override;
  void didImportInfoFromServer() override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  // Presents the sign-in screen over the whole application, ending the visiting mode.
  void bringLoginViewController();
  // The visiting reminder: "Login" (1) brings the sign-in screen, "Continuă" (0) only closes.
  void alertViewClickedButton(fm::ui::AlertView& alert, int buttonIndex) override;

  // The right button always; the left one only outside the visiting mode.
  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();
  std::shared_ptr<fm::drawer::DrawerContainer> menuContainerViewController() const;
  // A drawer container event: 1 did open, 3 did close, 2 will close (refresh before it goes).
  void menuChangesStateTo(int event);
  // A place search from the finder: refresh and close the finder. Other kinds do nothing.
  void mustSearchInViewsFor(int kind) override;

  // The map's reports.
  void idleAtCamera(fm::maps::MapView& map, const fm::maps::Camera& camera) override;
  fm::ui::ViewRef markerInfoWindow(fm::maps::MapView& map, const fm::maps::MarkerRef& marker) override;
  void didTapInfoWindowOf(fm::maps::MapView& map, const fm::maps::MarkerRef& marker) override;

  // Fields.
  const std::shared_ptr<fm::maps::MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<TKLoader>& loaderForHeavyWork() const { return loaderForHeavyWork_; }
  bool isSyncedFirstTime() const { return isSyncedFirstTime_; }
  bool isMenuOpen() const { return isMenuOpen_; }
  const fm::Value& justALittleBitOfInfo() const { return justALittleBitOfInfo_; }
  fm::maps::Coordinate oldNW() const { return oldNW_; }
  fm::maps::Coordinate oldSE() const { return oldSE_; }

  // The marker refresh on the main map, then the corners it saw kept for the next one.
  void refreshMarkers();

 private:
  std::shared_ptr<TKMapViewController> self();
  void refreshMarkersOn(const std::shared_ptr<fm::maps::MapView>& map);
  // Toggles the left (kLeftOpen) or right drawer; the bar buttons are set again when it is done.
  void toggleDrawer(int side);
  void setTabsEnabled(bool enabled);
  void redrawAccountMenu();
  void showVisitingReminder();

  std::shared_ptr<fm::maps::MapView> mapView_;
  std::shared_ptr<TKLoader> loaderForHeavyWork_;
  bool isSyncedFirstTime_ = false;
  bool isMenuOpen_ = false;
  bool toldPlacesTooMany_ = false;
  fm::Value justALittleBitOfInfo_;
  fm::maps::Coordinate oldNW_;
  fm::maps::Coordinate oldSE_;
};

}  // namespace tk
