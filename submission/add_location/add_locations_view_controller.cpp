#include "submission/add_location/add_locations_view_controller.h"

#include <algorithm>

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/net/informations_manager.h"
#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "core/state/zpt_manager.h"
#include "core/util/app_settings.h"
#include "core/widgets/connection_alert.h"
#include "core/widgets/keyboard_lift.h"
#include "map/markers/tk_pin_image.h"
#include "platform/device/sound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/interface_resources.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "submission/add_location/add_location_rules.h"
#include "submission/add_location_form/add_location_step2_cell.h"
#include "submission/add_location_form/add_location_step2_header_view.h"
#include "submission/forms/custom_check_box_view.h"
#include "submission/place_request/add_location_type_ids.h"

namespace tk {

using namespace fm::ui;
namespace maps = fm::maps;

namespace {

constexpr int kOverlayTag = 666;
constexpr int kTypeSection = 1;
constexpr int kDescriptionSection = 3;
using add_place::kCountySection;

// What the member is told when a request is not answered as asked.
constexpr const char* kRefusalTitle = "Eroare";
constexpr const char* kFormNotLoadedMessage = "Formularul tipului de locație nu a putut fi încărcat. Încearcă din nou.";
constexpr const char* kCountiesNotLoadedMessage = "Lista județelor nu a putut fi încărcată. Încearcă din nou.";
constexpr const char* kPlaceNotAddedMessage = "Locația nu a fost adăugată. Verifică datele și încearcă din nou.";
constexpr const char* kNoMemberTitle = "Cont necesar";
constexpr const char* kNoMemberMessage = "Intră în cont pentru a adăuga o locație.";
constexpr const char* kNoPositionTitle = "Adaugă locație";
constexpr const char* kNoPositionMessage =
    "Poziția telefonului nu este cunoscută, așa că pinul nu a fost pus. Ține apăsat pe hartă în locul "
    "locației.";
constexpr double kFormHeaderHeight = 200;
// The titled headers of the other sections; the one of the section on top stays pinned there.
constexpr double kSectionHeaderHeight = 50;
constexpr double kNavigationAndStatusHeight = 64;

std::weak_ptr<TKAddLocationsViewController> currentScreen;

std::string identifierFor(const LocationTypeForm& form, int section) {
  std::string identifier = "Cell";
  if (auto position = form.checkBoxPositionOf(section); position && *position <= 2)
    identifier = "CellBoxView" + std::to_string(*position);
  if (form.pickerTypeOf(section)) identifier = "CellWithPicker";
  if (section == static_cast<int>(form.sectionCount()) - 1)
    identifier = "CellWithFinish";
  else if (section == kDescriptionSection)
    identifier = "CellWithDescription";
  return identifier;
}

bool hasMemberRecord() {
  return !TKAddLocationTypeIDs::memberIdFrom(ZPTManager::sharedManager().infoUser()).isNothing();
}

fm::Value intList(const std::vector<int>& values) {
  fm::Value list = fm::Value::newList();
  for (int v : values) list.append(fm::Value(v));
  return list;
}

}  // namespace

std::shared_ptr<TKAddLocationsViewController> TKAddLocationsViewController::initWithNibName(
    const std::string& nibName) {
  auto screen = std::make_shared<TKAddLocationsViewController>(nibName);
  currentScreen = screen;
  // A draft, a pin and a form belong to the member who made them.
  std::weak_ptr<TKAddLocationsViewController> weak = screen;
  NotificationCenter::defaultCenter().addObserver(screen, kMemberChangedNotification, nullptr,
                                                  [weak](const Notification&) {
                                                    if (auto me = weak.lock()) me->memberChanged();
                                                  });
  registerAddPlaceAutomation();
  return screen;
}

TKAddLocationsViewController::TKAddLocationsViewController(std::string nibName)
    : ViewController(std::move(nibName)) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("AddNewLocationNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("adaugaOLocatieTabBarImage.png"));
}

TKAddLocationsViewController::~TKAddLocationsViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (listener_) listener_->stop();
}

std::shared_ptr<TKAddLocationsViewController> TKAddLocationsViewController::current() { return currentScreen.lock(); }

std::shared_ptr<TKAddLocationsViewController> TKAddLocationsViewController::self() {
  return std::static_pointer_cast<TKAddLocationsViewController>(shared_from_this());
}

std::shared_ptr<TKCheckBoxView> TKAddLocationsViewController::checkBoxView(int position) const {
  switch (position) {
    case 0: return checkBoxView0_;
    case 1: return checkBoxView1_;
    case 2: return checkBoxView2_;
    default: return nullptr;
  }
}

std::optional<int> TKAddLocationsViewController::pendingRequest() const {
  if (!pending_) return std::nullopt;
  return pending_->type;
}

// Building the view -------------------------------------------------------------------------

void TKAddLocationsViewController::loadView() {
  auto& manager = ZPTManager::sharedManager();
  if (auto held = std::static_pointer_cast<maps::MapView>(manager.mapViewAddLocation())) {
    mapView_ = held;
    setView(held);
    return;
  }
  auto made = maps::MapView::create({0, 0, 320, 200}, maps::Camera::at(kDefaultLatitude, kDefaultLongitude, 12));
  if (!made.ok()) {
    // Without the map service nothing can be pinned; the tab shows an empty page.
    fm::log::line("add-place map: " + made.error().message);
    setView(std::make_shared<View>(Rect{0, 0, 320, 200}));
    return;
  }
  mapView_ = *made;
  manager.setMapViewAddLocation(mapView_);
  mapView_->setClipsToBounds(true);
  mapView_->setDelegate(std::weak_ptr<maps::MapViewDelegate>(self()));
  mapView_->setMyLocationEnabled(true);
  mapView_->setMyLocationButton(true);
  setView(mapView_);
  locationManager_.setDistanceFilter(fm::device::kDistanceFilterNone);
  locationManager_.setDesiredAccuracy(fm::device::kLocationAccuracyHundredMeters);
}

void TKAddLocationsViewController::viewDidLoad() {
  addStep1();
  if (mapView_) mapView_->setCamera(maps::Camera::at(kDefaultLatitude, kDefaultLongitude, 5));
}

void TKAddLocationsViewController::viewWillAppear(bool) {
  if (fm::phone::systemVersion() >= 7.0)
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
}

void TKAddLocationsViewController::viewDidAppear(bool) {
  if (hintOnAppear_) {
    hintOnAppear_ = false;
    showHint();
  }
  // Lifted once above the step-one panel; lifting again at every appearance would walk the
  // button off the screen. 50 points, or as far as it takes to stand whole above the panel, which
  // stands at the map's foot. The map may not have its final height yet: the buttons keep their
  // distance from its bottom.
  if (!mapView_ || buttonsLifted_) return;
  buttonsLifted_ = true;
  constexpr double kLift = 50, kAbovePanel = 8;
  const auto& controls = mapView_->controlsView();
  for (const auto& button : controls->subviews()) {
    button->setAutoresizingMask(autoresizing::FlexibleRightMargin | autoresizing::FlexibleTopMargin);
    Rect frame = button->frame();
    double lift = kLift;
    if (addLocationStep1_) {
      double fromBottom = controls->bounds().height() - frame.maxY();
      lift = std::max(lift, addLocationStep1_->frame().height() + kAbovePanel - fromBottom);
    }
    frame.origin.y -= lift;
    button->setFrame(frame);
  }
}

// Step one ----------------------------------------------------------------------------------

void TKAddLocationsViewController::showHint() {
  showAlert("Cum adaugi un pin?", "Ține apăsat pe hartă pentru a adăuga o locație.", 0);
}

void TKAddLocationsViewController::addStep1() {
  if (!hintOnAppear_) showHint();
  entries_.clear();

  declareAddLocationStep1Layout();
  // Started afresh from step one itself, the old panel makes way for the new.
  if (addLocationStep1_) addLocationStep1_->removeFromSuperview();
  // The previous step one's detector goes with it: only the new one may place pins.
  auto previous = listener_;
  listener_.reset();
  auto objects = loadInterface("TKAddLocationStep1", self());
  auto loaded = listener_;
  listener_ = previous;
  if (objects && !objects->empty()) addLocationStep1_ = std::dynamic_pointer_cast<TKAddLocationStep1>(objects->front());
  if (addLocationStep1_) {
    addLocationStep1_->setAddLocationStep1Delegate(std::weak_ptr<TKAddLocationStep1Delegate>(self()));
    Rect frame = addLocationStep1_->frame();
    double screenHeight = Screen::main().bounds().height();
    frame.origin = {0, std::fabs(screenHeight - 568) < 1e-9 ? 390.0 : 300.0};
    addLocationStep1_->setFrame(frame);
    view()->addSubview(addLocationStep1_);
  }
  listenWith(loaded ? loaded : std::make_shared<StepCounterKinda>());
  locationManager_.startUpdatingLocation();
}

void TKAddLocationsViewController::listenWith(std::shared_ptr<StepCounterKinda> detector) {
  if (listener_ && listener_ != detector) listener_->stop();
  listener_ = std::move(detector);
  listener_->setFancyMoveDelegate(std::weak_ptr<TKAddLocationWithFancyMove>(self()));
  listener_->setIsTriggered(false);
  listener_->listen();
}

void TKAddLocationsViewController::didLongPressAt(maps::MapView&, maps::Coordinate coordinate) {
  if (listener_) listener_->setIsTriggered(false);
  maps::Coordinate pin = markerNew_ ? markerNew_->position() : maps::Coordinate{0, 0};
  if (add_place::isTooCloseToPin(coordinate.latitude, coordinate.longitude, pin.latitude, pin.longitude)) return;
  addMarkerToPosition(coordinate, 0);
}

void TKAddLocationsViewController::userTriggeredNewLocationAdd() { addMarkerToCurrentPosition(); }

void TKAddLocationsViewController::addMarkerToCurrentPosition() {
  playSound("addLocationMove", "m4a");
  auto known = locationManager_.location();
  if (!known) {
    // A pin at 0, 0 would lie far out at sea: nothing is placed and the member is told.
    showAlert(kNoPositionTitle, kNoPositionMessage, AddPlaceAlertTag::NoPosition);
    return;
  }
  maps::Coordinate position{known->latitude, known->longitude};
  if (mapView_) mapView_->animateToCamera(maps::Camera::at(position.latitude, position.longitude, 15));
  addMarkerToPosition(position, 0);
}

void TKAddLocationsViewController::addMarkerToPosition(maps::Coordinate coordinate, int withImageIndex) {
  if (listener_ && !listener_->isTriggered()) playSound("addLocationLongGesture", "m4a");
  if (listener_) listener_->setIsTriggered(true);
  if (markerNew_) markerNew_->setMap(nullptr);
  isMarkerOnMap_ = true;
  auto marker = maps::Marker::create(coordinate);
  marker->setAppearAnimation(maps::MarkerAnimation::Pop);
  marker->setIcon(TKPinImage::imageForIndex(withImageIndex));
  marker->setMap(mapView_);
  marker->setDraggable(true);
  markerNew_ = marker;
  if (mapView_) mapView_->setCamera(maps::Camera::at(coordinate.latitude, coordinate.longitude, 13));
}

void TKAddLocationsViewController::idleAtCamera(maps::MapView& map, const maps::Camera&) {
  if (!markerNew_) return;
  maps::Coordinate pin = markerNew_->position();
  if (pin.latitude == 0 || pin.longitude == 0) return;
  maps::VisibleRegion region = map.visibleRegion();
  bool inView = region.farLeft.longitude <= pin.longitude && pin.longitude <= region.nearRight.longitude &&
                region.nearRight.latitude <= pin.latitude && pin.latitude <= region.farLeft.latitude;
  if (!inView) map.animateToCamera(maps::Camera::at(pin.latitude, pin.longitude, 15));
}

void TKAddLocationsViewController::playSound(const std::string& name, const std::string& type) {
  std::string path = fm::phone::pathForResource(name, type);
  if (path.empty() || !fm::files::exists(path)) {
    std::string looked = path.empty() ? fm::phone::bundleDir() + "/" + name + "." + type : path;
    fm::log::line("error, file not found: " + looked);
    return;
  }
  // Held for reuse: the two sounds play again at every pin.
  int& id = sounds_[path];
  if (id == 0) id = fm::device::createSystemSound(path);
  fm::device::playSystemSound(id);
}

void TKAddLocationsViewController::isTimeToLoadFinalStep() {
  if (pending_ || addLocationStep2_) return;
  if (!isMarkerOnMap_) {
    showAlert("Adaugă locație",
              "Pentru a continua trebuie să adaugi o locație nouă. Ține apăsat pe locul unde dorești să adaugi o "
              "locație sau folosește mișcarea specială simulând că arunci lanseta în larg.",
              AddPlaceAlertTag::Notice);
    return;
  }
  currentLocationType_ = 0;
  if (send(RequestType::PlaceTypeFields,
           fm::Value::dict({{"locationID", std::to_string(TKAddLocationTypeIDs::forRequestOfType(0))}})))
    showLoader();
}

// Requests and their answers ------------------------------------------------------------------

bool TKAddLocationsViewController::send(int requestType, fm::Value userInfo, bool changingType, int locationType) {
  // A place needs a member to add it: a phone without a member record (signed out, or a visitor)
  // is told at once, and nothing goes out without a member id.
  if (!hasMemberRecord()) {
    showAlert(kNoMemberTitle, kNoMemberMessage, AddPlaceAlertTag::Notice);
    return false;
  }
  unsigned ticket = ++nextTicket_;
  pending_ = Pending{requestType, ticket, changingType, locationType};
  // The screen hears the answer with the request's type and ticket, and only while it is alive.
  std::weak_ptr<TKAddLocationsViewController> weak = self();
  auto route = std::make_shared<ReplyRoute>(
      [weak, requestType, ticket](const ServerReply& reply) {
        if (auto screen = weak.lock()) screen->didReceiveInfoFromServer(reply, requestType, ticket);
      },
      [weak, requestType, ticket](const fm::Error& error) {
        if (auto screen = weak.lock()) screen->fetchingLocationsFailedWithError(error, requestType, ticket);
      });
  auto pair = TKInformationsManager::pairFor(std::move(route));
  pair.communicator->setUserInfo(std::move(userInfo));
  pair.manager->customRequest(requestType);
  return true;
}

void TKAddLocationsViewController::didReceiveInfoFromServer(const ServerReply& reply, int requestType,
                                                            unsigned ticket) {
  // Only the answer to the request now pending counts: a reply after cancel or restart, or to a
  // request that has already failed, is left alone.
  if (!pending_ || pending_->ticket != ticket || pending_->type != requestType) return;
  Pending answered = *pending_;
  pending_.reset();
  // A reply is taken only when it carries what was asked for; anything else is a refusal, told
  // with the server's words (or ours), and the form stays as it was.
  switch (requestType) {
    case RequestType::NewPlace:
      if (!replyIsValid(reply)) {
        showAlert(kRefusalTitle, refusalMessage(reply, kPlaceNotAddedMessage), AddPlaceAlertTag::Notice);
        break;
      }
      showAlert("Felicitări", "Ai adăugat cu succes o locație.", AddPlaceAlertTag::Added);
      break;
    case RequestType::Districts: {
      fm::Value districts = reply["locationsDistricts"];
      if (!districts.isList() || districts.count() == 0) {
        showAlert(kRefusalTitle, kCountiesNotLoadedMessage, AddPlaceAlertTag::Notice);
        break;
      }
      ZPTManager::sharedManager().setDistrictIDs(districts);
      sendNewPlace();
      break;
    }
    case RequestType::PlaceTypeFields: {
      fm::Value fields = reply["locationsTypeFields"];
      if (!fields.isList()) {
        stopLoader();
        if (answered.changingType) showConfirmedType();
        showAlert(kRefusalTitle, refusalMessage(reply, kFormNotLoadedMessage), AddPlaceAlertTag::Notice);
        break;
      }
      ZPTManager::sharedManager().setLocationsTypeFields(fields);
      if (answered.changingType) {
        applyTypeChange(answered.locationType);
      } else {
        changeTypeOfFormWith(currentLocationType_);
        buildStepTwo();
      }
      break;
    }
    default:
      break;
  }
}

void TKAddLocationsViewController::fetchingLocationsFailedWithError(const fm::Error& error, int requestType,
                                                                    unsigned ticket) {
  fm::log::line(error.message);
  if (!pending_ || pending_->ticket != ticket || pending_->type != requestType) return;
  // A failed request leaves nothing pending, so the member can try again from where they are.
  bool changingType = pending_->changingType;
  pending_.reset();
  stopLoader();
  if (changingType) showConfirmedType();
  showAlert(kConnectionAlertTitle, kConnectionAlertMessage, 0);
}

// A type change that did not come through leaves the type and its form as they were: the type
// row shows that type again.
void TKAddLocationsViewController::showConfirmedType() {
  if (!addLocationStep2_) return;
  if (auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(addLocationStep2_->cellForRow({kTypeSection, 0})))
    cell->setCurrentText(confirmedTextOf(kTypeSection));
}

void TKAddLocationsViewController::applyTypeChange(int locationTypeIndex) {
  // The field being edited ends in the form it was typed in, before that form goes.
  if (addLocationStep2_) addLocationStep2_->endEditing(true);
  if (markerNew_) markerNew_->setIcon(TKPinImage::imageForIndex(locationTypeIndex));
  if (locationTypeIndex == currentLocationType_) {
    // The same type again: its form stays as filled in, ticks included.
    emptyFieldsSections_.clear();
  } else {
    changeTypeOfFormWith(locationTypeIndex);
    currentLocationType_ = locationTypeIndex;
  }
  const auto& names = locationTypeNames();
  if (locationTypeIndex >= 0 && static_cast<std::size_t>(locationTypeIndex) < names.size())
    entries_.set(kTypeSection, fm::Value(names[static_cast<std::size_t>(locationTypeIndex)]));
  stopLoader();
  if (addLocationStep2_) addLocationStep2_->reloadData();
  // The member moved on with the toolbar while the form was loading: the keyboard goes back to
  // where they moved.
  if (currentSection_ > kTypeSection) userTouchedSection(currentSection_);
}

void TKAddLocationsViewController::sendNewPlace() {
  auto info = TKAddLocationTypeIDs::arrayTypeIDFor(entries_.values(), currentLocationType_);
  if (!info.ok()) {
    if (info.error().code == NewLocationError::NoMember) {
      showAlert(kNoMemberTitle, kNoMemberMessage, AddPlaceAlertTag::Notice);
      return;
    }
    // Nothing is sent with a made-up district: the county is flagged as a missing field is.
    if (info.error().code == NewLocationError::NoDistrict) flagSections({kCountySection});
    showAlert("Atenție!", info.error().message, AddPlaceAlertTag::Notice);
    return;
  }
  send(RequestType::NewPlace, *info);
}

void TKAddLocationsViewController::showLoader() {
  stopLoader();
  Rect bounds = Screen::main().bounds();
  auto loader = TKLoader::initWithFrame({0, 0, bounds.width(), bounds.height()});
  if (auto window = Application::shared().keyWindow()) window->addSubview(loader);
  loader->startAnimatingWithFirstStep(true);
  loader->updateLogoInfoWith("Se încarcă formularul corespunzător");
  loaderForHeavyWork_ = loader;
}

void TKAddLocationsViewController::stopLoader() {
  if (!loaderForHeavyWork_) return;
  loaderForHeavyWork_->stopAnimating();
  loaderForHeavyWork_.reset();
}

void TKAddLocationsViewController::showAlert(const std::string& title, const std::string& message, int tag) {
  auto alert = std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(self()), "Ok");
  alert->setTag(tag);
  if (tag != 0) oneAtATimeAlertView_ = alert;
  alert->show();
}

void TKAddLocationsViewController::alertViewClickedButton(AlertView& alert, int) {
  if (alert.tag() == AddPlaceAlertTag::Added) restart();
  // The detector stops after every report; a cast that placed nothing must not leave step one
  // deaf to the next, so a fresh one listens (as a new step one would have it).
  if (alert.tag() == AddPlaceAlertTag::NoPosition && !isMarkerOnMap_ && !addLocationStep2_)
    listenWith(std::make_shared<StepCounterKinda>());
}

// Step two ----------------------------------------------------------------------------------

void TKAddLocationsViewController::changeTypeOfFormWith(int locationTypeIndex) {
  entries_.showForm(TKAddLocationFieldType::cellsFor(locationTypeIndex));
  emptyFieldsSections_.clear();
  for (std::size_t i = 0; i < form().checkBoxTypes.size() && i < 3; ++i) {
    auto group = TKCustomCheckBoxView::viewForType(form().checkBoxTypes[i]);
    (i == 0 ? checkBoxView0_ : i == 1 ? checkBoxView1_ : checkBoxView2_) = group;
  }
}

void TKAddLocationsViewController::buildStepTwo() {
  if (!mapView_) {
    stopLoader();
    return;
  }
  overlay_ = std::make_shared<ImageView>(Rect{0, 148, 320, 52});
  overlay_->setImage(Image::named("addLocationStep2headerMapOverlay"));
  overlay_->setTag(kOverlayTag);
  auto caption = std::make_shared<Label>(Rect{10, 5, 320, 52});
  std::string fontName = TKAppSettings::valueForSettingsKey(0).value_or("Arial-BoldMT");
  caption->setFont(Font::withName(fontName, 15));
  caption->setTextColor(fm::Color::white());
  caption->setBackgroundColor(fm::Color::clear());
  caption->setText("Punctează cu exactitate locația");
  caption->setTag(2);
  overlay_->addSubview(caption);
  mapView_->addSubview(overlay_);

  if (markerNew_) {
    maps::Coordinate pin = markerNew_->position();
    mapView_->setCamera(maps::Camera::at(pin.latitude, pin.longitude, 15));
  }
  if (addLocationStep1_) addLocationStep1_->removeFromSuperview();

  Rect bounds = Screen::main().bounds();
  Rect frame{0, 0, bounds.width(), bounds.height() - kNavigationAndStatusHeight};
  auto table = std::make_shared<TableView>(frame, TableViewStyle::Plain);
  // The form fills its page, which takes the map's place between the navigation bar and the tab
  // bar, so that its end is never under the tab bar.
  table->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  // The field being typed in shows above the keyboard, and every row, the finish and cancel
  // buttons at the end included, can be scrolled there while it is up.
  scrollAboveKeyboard(*table, kSectionHeaderHeight);
  table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
  table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
  table->registerHeaderFooterClass<TKAddLocationStep2HeaderView>(kStep2HeaderIdentifier);
  for (const char* identifier : {"Cell", "CellWithFinish", "CellWithPicker", "CellWithDescription", "CellBoxView0",
                                 "CellBoxView1", "CellBoxView2"})
    table->registerCell(identifier, [](const std::string& id) {
      return TKAddLocationStep2Cell::initWithStyle(CellStyle::Default, id);
    });
  table->setAllowsSelection(false);
  addLocationStep2_ = table;

  // The page takes the map's place in the navigation; the map moves into the table's head.
  auto page = std::make_shared<View>(frame);
  page->setBackgroundColor(fm::Color::white());
  page->addSubview(table);
  setView(page);
  table->reloadData();
  stopLoader();
}

bool TKAddLocationsViewController::isCheckBoxSection(int section) const {
  return std::find(form().checkBoxIndexes.begin(), form().checkBoxIndexes.end(), section) !=
         form().checkBoxIndexes.end();
}

std::string TKAddLocationsViewController::confirmedTextOf(int section) { return entries_.textOf(section); }

void TKAddLocationsViewController::fieldDidEndEditing(int section, const std::string& text) {
  // Only the rows of the form on screen write; the type row's value comes with its form.
  if (!addLocationStep2_) return;
  entries_.fieldEnded(section, text);
}

void TKAddLocationsViewController::updateLocationPinWithIndex(int locationTypeIndex) {
  // No type change while the form is loading, being checked or being sent. The row goes back
  // to the type in force, so that what it shows is the form's type.
  if (pending_ || checking_ || !LocationTypeIndex::isKnown(locationTypeIndex)) {
    showConfirmedType();
    return;
  }
  // The form, its values and the type row change only once the new type's field definitions
  // have come: a change that fails leaves the form as it was.
  if (send(RequestType::PlaceTypeFields,
           fm::Value::dict({{"locationID", std::to_string(TKAddLocationTypeIDs::forRequestOfType(locationTypeIndex))}}),
           true, locationTypeIndex))
    showLoader();
  else
    showConfirmedType();
}

void TKAddLocationsViewController::scrollSectionToTop(int section) {
  addLocationStep2_->scrollToRow({section, 0}, ScrollPosition::Top, false);
  // The section's title floats over the top of the table: the row goes just below it, so that
  // the first boxes of a group are not hidden under their own title.
  if (section == 0) return;
  Point offset = addLocationStep2_->contentOffset();
  double below = std::max(0.0, addLocationStep2_->rectForRow({section, 0}).y() - kSectionHeaderHeight);
  if (offset.y > below) addLocationStep2_->setContentOffset({offset.x, below}, false);
}

void TKAddLocationsViewController::updateSection(int section) {
  if (!addLocationStep2_ || section < 0 || section >= addLocationStep2_->numberOfSections()) return;
  // The row is read where it stands before the scroll, which may hand its cell to another row.
  auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(addLocationStep2_->cellForRow({section, 0}));
  scrollSectionToTop(section);
  if (!cell) cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(addLocationStep2_->cellForRow({section, 0}));
  // The type row's value is the type whose form comes with it (the type change writes it).
  if (cell) entries_.fieldEnded(section, cell->currentText());
}

void TKAddLocationsViewController::userDidTouchDown(int action) {
  currentSection_ = add_place::sectionAfterToolbar(action, currentSection_, lastSection());
  userTouchedSection(currentSection_);
}

void TKAddLocationsViewController::userTouchedSection(int section) {
  if (touchingSection_ || !addLocationStep2_) return;
  if (section < 0 || section >= addLocationStep2_->numberOfSections()) return;
  touchingSection_ = true;
  currentSection_ = section;
  scrollSectionToTop(section);
  if (isCheckBoxSection(section)) {
    view()->endEditing(true);
  } else if (auto cell =
                 std::dynamic_pointer_cast<TKAddLocationStep2Cell>(addLocationStep2_->cellForRow({section, 0}))) {
    cell->makeItFirstResponder();
  }
  touchingSection_ = false;
}

void TKAddLocationsViewController::finishAddingLocationAction() {
  // The field still being typed in counts: tapping finish ends its editing.
  if (addLocationStep2_) addLocationStep2_->endEditing(true);
  // A finish while the last one is still being checked or sent does nothing.
  if (pending_ || checking_ || !addLocationStep2_) return;
  emptyFieldsSections_.clear();
  checking_ = true;
  // The check works on copies: the main queue may confirm fields or draw headers meanwhile.
  // The county is checked with the required sections: without it the place has no district.
  std::vector<int> required = add_place::sectionsToCheck(form().indexFieldsWhichAreAMust);
  std::vector<std::string> values = add_place::checkedTextsOf(entries_.values());
  unsigned generation = generation_;
  std::weak_ptr<TKAddLocationsViewController> weak = self();
  fm::dispatch::async(fm::dispatch::global(), [weak, required, values, generation] {
    auto empty = add_place::emptyRequiredSections(required, values);
    fm::dispatch::async(fm::dispatch::main(), [weak, empty, generation] {
      if (auto screen = weak.lock()) screen->applyCheckResult(empty, generation);
    });
  });
}

void TKAddLocationsViewController::applyCheckResult(const std::vector<int>& empty, unsigned generation) {
  checking_ = false;
  if (generation != generation_ || !addLocationStep2_) return;
  if (!empty.empty()) {
    flagSections(empty);
    showAlert("Atenție!", "Câmpurile semnalate trebuie completate.", AddPlaceAlertTag::Notice);
    return;
  }
  fm::Value selections = fm::Value::newList();
  for (int i = 0; i < 3; ++i) {
    auto group = checkBoxView(i);
    selections.append(group ? group->selectedInfo() : fm::Value::newList());
  }
  if (markerNew_) {
    maps::Coordinate pin = markerNew_->position();
    entries_.set(
        0, fm::Value::dict({{"longitude", fm::Value(pin.longitude)}, {"latitude", fm::Value(pin.latitude)}}));
  }
  usedCheckBoxViews_ = selections;
  for (std::size_t i = 0; i < form().checkBoxIndexes.size() && i < 3; ++i)
    entries_.set(form().checkBoxIndexes[i], selections.at(i));
  send(RequestType::Districts, fm::Value::newDict());
}

void TKAddLocationsViewController::flagSections(const std::vector<int>& sections) {
  if (!addLocationStep2_ || sections.empty()) return;
  emptyFieldsSections_ = sections;
  std::vector<IndexPath> rows;
  for (int section : sections) rows.push_back({section, 0});
  addLocationStep2_->reloadRows(rows, RowAnimation::Fade);
  // Headers already on screen take the warning colours too.
  addLocationStep2_->reloadData();
  userTouchedSection(sections.front());
}

void TKAddLocationsViewController::cancelAction() { restart(); }

void TKAddLocationsViewController::restart() { restartFlow(true); }

void TKAddLocationsViewController::memberChanged() {
  // A screen never shown holds nothing yet; its first step one comes with its view.
  if (!isViewLoaded()) return;
  restartFlow(false);
}

void TKAddLocationsViewController::restartFlow(bool hintNow) {
  hintOnAppear_ = !hintNow;
  // Whatever was asked for the old form is no longer awaited.
  pending_.reset();
  ++generation_;
  checking_ = false;
  stopLoader();
  if (addLocationStep2_) {
    addLocationStep2_->endEditing(true);
    addLocationStep2_->removeFromSuperview();
    addLocationStep2_.reset();
  }
  // In step one the map is the view already (a change of member can come then too).
  if (mapView_ && view() != mapView_) {
    mapView_->removeFromSuperview();
    setView(mapView_);
  }
  addStep1();
  if (mapView_) {
    if (auto overlay = mapView_->viewWithTag(kOverlayTag)) overlay->removeFromSuperview();
    mapView_->setCamera(maps::Camera::at(kDefaultLatitude, kDefaultLongitude, 5));
  }
  overlay_.reset();
  if (markerNew_) markerNew_->setMap(nullptr);
  markerNew_.reset();
  isMarkerOnMap_ = false;
  for (int i = 0; i < 3; ++i)
    if (auto group = checkBoxView(i)) group->cleanIt();
}

// The form table ----------------------------------------------------------------------------

int TKAddLocationsViewController::numberOfSections(TableView&) {
  return static_cast<int>(form().placeHolders.size());
}

int TKAddLocationsViewController::numberOfRows(TableView&, int) { return 1; }

std::optional<double> TKAddLocationsViewController::heightForRow(TableView&, IndexPath indexPath) {
  int section = indexPath.section;
  if (auto position = form().checkBoxPositionOf(section)) {
    auto group = checkBoxView(*position);
    return group ? group->frame().height() : 0.0;
  }
  if (section == lastSection()) return 385.0;
  if (section == kDescriptionSection) return 135.0;
  if (section == 0) return 0.0;
  return 80.0;
}

std::optional<double> TKAddLocationsViewController::heightForHeader(TableView&, int section) {
  return section == 0 ? kFormHeaderHeight : kSectionHeaderHeight;
}

std::optional<double> TKAddLocationsViewController::heightForFooter(TableView&, int) { return 0.1; }

ViewRef TKAddLocationsViewController::viewForHeader(TableView& table, int section) {
  if (section == 0) return mapView_;
  auto header = std::dynamic_pointer_cast<TKAddLocationStep2HeaderView>(
      table.dequeueReusableHeaderFooterView(kStep2HeaderIdentifier));
  if (!header) header = std::make_shared<TKAddLocationStep2HeaderView>(kStep2HeaderIdentifier);
  if (section >= 0 && static_cast<std::size_t>(section) < form().sectionsTitles.size())
    header->sectionHeaderText()->setText(form().sectionsTitles[static_cast<std::size_t>(section)]);
  bool flagged = std::find(emptyFieldsSections_.begin(), emptyFieldsSections_.end(), section) !=
                 emptyFieldsSections_.end();
  if (flagged)
    header->redrawAsEmptyRequired();
  else
    header->redrawItDefault();
  return header;
}

ViewRef TKAddLocationsViewController::viewForFooter(TableView&, int) { return std::make_shared<View>(); }

TableViewCellRef TKAddLocationsViewController::cellForRow(TableView& table, IndexPath indexPath) {
  int section = indexPath.section;
  std::string identifier = identifierFor(form(), section);
  auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(table.dequeueReusableCell(identifier));
  if (!cell) cell = TKAddLocationStep2Cell::initWithStyle(CellStyle::Default, identifier);
  cell->setClipsToBounds(true);
  if (section == 0) return cell;

  if (auto position = form().checkBoxPositionOf(section)) {
    for (const auto& sub : cell->contentView()->subviews())
      if (std::dynamic_pointer_cast<TKCheckBoxView>(sub)) sub->removeFromSuperview();
    if (cell->textFieldInput()) cell->textFieldInput()->setHidden(true);
    if (auto group = checkBoxView(*position)) cell->contentView()->addSubview(group);
    return cell;
  }

  cell->setKeyboardDelegate(std::weak_ptr<TKAddLocationStep2Delegate>(self()));
  cell->setIndexPathSection(section);
  if (auto field = cell->textFieldInput()) {
    if (static_cast<std::size_t>(section) < form().placeHolders.size())
      field->setPlaceholder(form().placeHolders[static_cast<std::size_t>(section)]);
  }
  if (section == kDescriptionSection && section != lastSection()) cell->makeItSuitableForADescriptionTextField();
  cell->setCurrentText(entries_.textOf(section));
  if (form().pickerTypeOf(section)) {
    cell->setPickerIndexes(form().pickerIndexes);
    cell->setPickerTypes(form().pickerTypes);
    cell->addPickerStuff();
  }
  if (section == lastSection()) cell->addFinishButton();
  return cell;
}

void TKAddLocationsViewController::willDisplayCell(TableView&, TableViewCell& cell, IndexPath indexPath) {
  if (!form().pickerTypeOf(indexPath.section)) return;
  if (auto* row = dynamic_cast<TKAddLocationStep2Cell*>(&cell)) {
    row->setPickerIndexes(form().pickerIndexes);
    row->setPickerTypes(form().pickerTypes);
    row->addPickerStuff();
  }
}

// What scripts read -------------------------------------------------------------------------

fm::Value TKAddLocationsViewController::stateValue() const {
  fm::Value state = fm::Value::newDict();
  state.set("step", fm::Value(addLocationStep2_ ? 2 : 1));
  state.set("isMarkerOnMap", fm::Value(isMarkerOnMap_));
  if (markerNew_) {
    state.set("pin", fm::Value::dict({{"latitude", fm::Value(markerNew_->position().latitude)},
                                      {"longitude", fm::Value(markerNew_->position().longitude)}}));
  }
  state.set("currentLocationType", fm::Value(currentLocationType_));
  state.set("currentSection", fm::Value(currentSection_));
  state.set("pendingRequest", pending_ ? fm::Value(pending_->type) : fm::Value::null());
  state.set("sectionsInfos", entries_.values().deepCopy());
  state.set("sectionCount", fm::Value(static_cast<int>(form().placeHolders.size())));
  state.set("form", form().toValue());
  state.set("emptyFieldsSections", intList(emptyFieldsSections_));
  if (listener_)
    state.set("detector", fm::Value::dict({{"isTriggered", fm::Value(listener_->isTriggered())},
                                           {"listening", fm::Value(listener_->isListening())}}));
  if (mapView_) {
    auto camera = mapView_->camera();
    state.set("camera", fm::Value::dict({{"latitude", fm::Value(camera.target.latitude)},
                                         {"longitude", fm::Value(camera.target.longitude)},
                                         {"zoom", fm::Value(camera.zoom)}}));
  }
  return state;
}

}  // namespace tk
