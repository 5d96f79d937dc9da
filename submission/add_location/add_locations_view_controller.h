#pragma once

// The add-place tab: the third tab of the root, made once at start-up inside a navigation
// controller. Step one is a full-screen map where the member drops a pin (long press or the
// rod-cast motion) and taps next; step two asks the server for the type's field definitions
// and shows the type's form under the map; finish checks the required sections, asks for the
// districts and sends the new place.
//
// Replies are routed by the request they answer: each request carries a ticket, only the
// answer to the request now pending is taken, and a restart forgets the pending one. A reply
// that does not carry what was asked for is a refusal: the member is told (the server's
// "errormessage" or our words) and the form stays as it was; so does a type change that fails.
// A phone without a member record sends nothing and says so.
//
// What the member enters lives in an AddPlaceForm, written when a field's editing ends; a change
// of who is signed in starts the flow afresh, so no draft, pin or form passes to the next member.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/informations_manager_delegate.h"
#include "core/widgets/loader.h"
#include "platform/device/location.h"
#include "platform/foundation/value.h"
#include "platform/maps/map_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "submission/add_location/add_place_form.h"
#include "submission/add_location_form/add_location_step2_delegate.h"
#include "submission/add_location_step1/add_location_step1.h"
#include "submission/check_box/check_box_view.h"
#include "submission/forms/location_type_form.h"
#include "submission/rod_cast/step_counter_kinda.h"

namespace tk {

// The screen's alert tags.
namespace AddPlaceAlertTag {
inline constexpr int Notice = 2;
inline constexpr int Added = 3;
// A cast that placed no pin for want of a position: once answered, the next cast is heard.
inline constexpr int NoPosition = 4;
}  // namespace AddPlaceAlertTag

class TKAddLocationsViewController : public fm::ui::ViewController,
                                     public fm::maps::MapViewDelegate,
                                     public TKAddLocationWithFancyMove,
                                     public TKAddLocationStep1Delegate,
                                     public TKAddLocationStep2Delegate,
                                     public fm::ui::TableViewDataSource,
                                     public fm::ui::TableViewDelegate,
                                     public fm::ui::AlertViewDelegate {
 public:
  static constexpr double kDefaultLatitude = 45.4233;
  static constexpr double kDefaultLongitude = 28.0425;

  // The title view, title and tab image are set here.
  static std::shared_ptr<TKAddLocationsViewController> initWithNibName(const std::string& nibName);
  explicit TKAddLocationsViewController(std::string nibName);
  ~TKAddLocationsViewController() override;

  std::string kind() const override { return "TKAddLocationsViewController"; }

  // The platform.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The map.
  void idleAtCamera(fm::maps::MapView& map, const fm::maps::Camera& camera) override;
  void didLongPressAt(fm::maps::MapView& map, fm::maps::Coordinate coordinate) override;

  // The detector and the step-one panel.
  void userTriggeredNewLocationAdd() override;
  void isTimeToLoadFinalStep() override;

  // The answers of the screen's requests (called by the request's route with its ticket).
  void didReceiveInfoFromServer(const ServerReply& reply, int requestType, unsigned ticket);
  void fetchingLocationsFailedWithError(const fm::Error& error, int requestType, unsigned ticket);

  // Alerts.
  void alertViewClickedButton(fm::ui::AlertView& alert, int buttonIndex) override;

  // The form's rows.
  void userDidTouchDown(int action) override;
  void userTouchedSection(int section) override;
  void finishAddingLocationAction() override;
  void cancelAction() override;
  void updateSection(int section) override;
  void updateLocationPinWithIndex(int locationTypeIndex) override;
  std::string confirmedTextOf(int section) override;
  void fieldDidEndEditing(int section, const std::string& text) override;

  // The form table.
  int numberOfSections(fm::ui::TableView&) override;
  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeader(fm::ui::TableView&, int section) override;
  std::optional<double> heightForFooter(fm::ui::TableView&, int section) override;
  fm::ui::ViewRef viewForHeader(fm::ui::TableView&, int section) override;
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;
  void willDisplayCell(fm::ui::TableView&, fm::ui::TableViewCell& cell, fm::ui::IndexPath indexPath) override;

  // The screen's own operations.
  void addStep1();
  void restart();
  // Someone else uses the phone now: the flow starts afresh, and the hint waits for the screen.
  void memberChanged();
  void addMarkerToCurrentPosition();
  void addMarkerToPosition(fm::maps::Coordinate coordinate, int withImageIndex);
  void playSound(const std::string& name, const std::string& type);
  void changeTypeOfFormWith(int locationTypeIndex);

  // What scripts and tests read.
  const std::shared_ptr<fm::maps::MapView>& mapView() const { return mapView_; }
  const fm::maps::MarkerRef& markerNew() const { return markerNew_; }
  bool isMarkerOnMap() const { return isMarkerOnMap_; }
  int currentLocationType() const { return currentLocationType_; }
  int currentSection() const { return currentSection_; }
  const fm::Value& sectionsInfos() const { return entries_.values(); }
  const LocationTypeForm& form() const { return entries_.form(); }
  const std::vector<int>& emptyFieldsSections() const { return emptyFieldsSections_; }
  const std::shared_ptr<StepCounterKinda>& listener() const { return listener_; }
  const std::shared_ptr<TKAddLocationStep1>& addLocationStep1() const { return addLocationStep1_; }
  const std::shared_ptr<fm::ui::TableView>& addLocationStep2() const { return addLocationStep2_; }
  std::shared_ptr<TKCheckBoxView> checkBoxView(int position) const;
  // The RequestType now awaited, if any.
  std::optional<int> pendingRequest() const;
  bool isChangingType() const { return pending_ && pending_->type == 11 && pending_->changingType; }
  bool isDistrictIDTime() const { return pending_ && pending_->type == 12; }
  bool isFinishedAddingLocation() const { return pending_ && pending_->type == 10; }
  // The screen's state as `state` shows it under "addPlace".
  fm::Value stateValue() const;
  // The screen made last (what the host's state key reads).
  static std::shared_ptr<TKAddLocationsViewController> current();

  // Interface-resource outlets.
  void setListener(std::shared_ptr<StepCounterKinda> listener) { listener_ = std::move(listener); }

 private:
  struct Pending {
    int type = 0;
    unsigned ticket = 0;
    bool changingType = false;
    int locationType = 0;  // the type a type change asks for
  };

  std::shared_ptr<TKAddLocationsViewController> self();
  // Sends a request of the screen; false (and the member told) when the phone has no member.
  bool send(int requestType, fm::Value userInfo, bool changingType = false, int locationType = 0);
  void showLoader();
  void stopLoader();
  void showAlert(const std::string& title, const std::string& message, int tag);
  void showHint();
  void restartFlow(bool hintNow);
  // A new detector for this step one, heard by this screen (the previous one stops).
  void listenWith(std::shared_ptr<StepCounterKinda> detector);
  void buildStepTwo();
  void sendNewPlace();
  void applyTypeChange(int locationTypeIndex);
  void showConfirmedType();
  // Marks the sections as missing, redraws them and focuses the first.
  void flagSections(const std::vector<int>& sections);
  void applyCheckResult(const std::vector<int>& empty, unsigned generation);
  void scrollSectionToTop(int section);
  bool isCheckBoxSection(int section) const;
  int lastSection() const { return static_cast<int>(form().placeHolders.size()) - 1; }

  std::shared_ptr<fm::maps::MapView> mapView_;
  fm::device::LocationManager locationManager_;
  std::shared_ptr<StepCounterKinda> listener_;
  std::shared_ptr<TKAddLocationStep1> addLocationStep1_;
  std::shared_ptr<fm::ui::TableView> addLocationStep2_;
  std::shared_ptr<fm::ui::ImageView> overlay_;
  fm::maps::MarkerRef markerNew_;
  bool isMarkerOnMap_ = false;
  int currentLocationType_ = 0;
  // The form shown and what the member entered in it.
  AddPlaceForm entries_;
  std::shared_ptr<TKCheckBoxView> checkBoxView0_, checkBoxView1_, checkBoxView2_;
  fm::Value usedCheckBoxViews_ = fm::Value::newList();
  std::vector<int> emptyFieldsSections_;
  int currentSection_ = 0;
  std::shared_ptr<TKLoader> loaderForHeavyWork_;
  std::shared_ptr<fm::ui::AlertView> oneAtATimeAlertView_;

  std::optional<Pending> pending_;
  unsigned nextTicket_ = 0;
  // Moves on at every restart, so that a check still running for the old form is dropped.
  unsigned generation_ = 0;
  bool checking_ = false;
  bool buttonsLifted_ = false;
  bool touchingSection_ = false;
  bool hintOnAppear_ = false;
  std::map<std::string, int> sounds_;
};

// Declares the interface resource "TKAddLocationStep1" (once).
void declareAddLocationStep1Layout();
// Registers the host's "addPlace" state key (once).
void registerAddPlaceAutomation();

}  // namespace tk
