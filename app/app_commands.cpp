#include "app/app_commands.h"

#include <cmath>

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "platform/automation/driver.h"
#include "platform/automation/registry.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/json.h"
#include "platform/maps/map_view.h"
#include "platform/media/image_picker.h"
#include "platform/media/movie_player.h"

namespace fm::host {
namespace {

using automation::Command;

Value dateValue(Date d) { return Value(calendar::format(d, "yyyy-MM-dd HH:mm:ss")); }

// Where the main map looks: its centre (to a millionth of a degree, about 10 cm, as a script
// compares it) and its zoom; null before the map tab has made its map.
Value mainMapCamera() {
  auto map = std::static_pointer_cast<maps::MapView>(tk::ZPTManager::sharedManager().mapView());
  if (!map) return Value::null();
  maps::Camera camera = map->camera();
  auto degrees = [](double v) { return std::round(v * 1e6) / 1e6; };
  return Value::dict({{"latitude", degrees(camera.target.latitude)},
                      {"longitude", degrees(camera.target.longitude)},
                      {"zoom", static_cast<double>(camera.zoom)}});
}

// Every property of the application state and the sizes of the shared lists, as one object.
Result<std::string> state(const Command& c) {
  if (!c.args.empty()) return Error{"command", 4, "usage: state"};
  tk::ZPTManager& m = tk::ZPTManager::sharedManager();
  using Lists = tk::TKLocationsMutableArray;
  Value searchText = Lists::searchString().isEmpty()
                         ? Value::null()
                         : Lists::searchString().at(Lists::searchString().count() - 1);
  Value selectedTypes = Value::newList();
  for (const Value& name : Lists::locationsType().snapshot()) selectedTypes.append(name);
  Value s = Value::dict({
      {"appStatus", m.appStatus()},
      {"loginStatus", m.loginStatus()},
      {"infoUser", m.infoUser().isAbsent() ? Value::null() : m.infoUser()},
      {"locationsUpdate", dateValue(m.locationsUpdate())},
      {"friendsUpdate", dateValue(m.friendsUpdate())},
      {"notificationsUpdate", dateValue(m.notificationsUpdate())},
      {"visitingStartDay", m.visitingStartDay() ? dateValue(*m.visitingStartDay()) : Value::null()},
      {"isJustVisiting", m.isJustVisiting()},
      {"isTimeToSendToApp", m.isTimeToSendToApp()},
      {"mapMarkers", static_cast<long long>(m.mapMarkers().size())},
      {"hasMapView", m.mapView() != nullptr},
      {"mapCamera", mainMapCamera()},
      {"hasMapViewAddLocation", m.mapViewAddLocation() != nullptr},
      {"hasMainTabMenu", m.mainTabMenu() != nullptr},
      {"hasAccountPage", m.accountPage() != nullptr},
      {"locationsTypeFields", static_cast<long long>(m.locationsTypeFields().count())},
      {"districtIDs", static_cast<long long>(m.districtIDs().count())},
      {"isFromRightSideMenu", m.isFromRightSideMenu()},
      {"isTimeToCloseRightMenuViewController", m.isTimeToCloseRightMenuViewController()},
      {"isForSeeOnMapPin", m.isForSeeOnMapPin()},
      {"isAlreadyFilteredMapForSeePinOnMap", m.isAlreadyFilteredMapForSeePinOnMap()},
      {"detailPinForMapID", m.detailPinForMapID().isAbsent() ? Value::null() : m.detailPinForMapID()},
      {"isStartingLoggedIn", m.isStartingLoggedIn()},
      {"isRegisteringViaSocial", m.isRegisteringViaSocial()},
      {"locationsArray", static_cast<long long>(Lists::locationsArray().count())},
      {"friendsArray", static_cast<long long>(Lists::friendsArray().count())},
      {"locationsType", static_cast<long long>(Lists::locationsType().count())},
      {"selectedTypes", selectedTypes},
      {"searchString", searchText},
      {"coordinateToZoomTo", static_cast<long long>(Lists::coordinateToZoomTo().count())},
  });
  // What the screens keep (registered by their modules).
  automation::addRegisteredState(s);
  return json::write(s);
}

Result<std::string> pickPhoto(const Command& c) {
  if (c.rest.empty()) return Error{"command", 4, "usage: pick-photo <png file>|cancel"};
  if (c.rest == "cancel") {
    if (!media::simulation::cancelPick()) return Error{"command", 5, "no image picker is on screen"};
    return std::string();
  }
  if (!media::simulation::visiblePicker()) return Error{"command", 5, "no image picker is on screen"};
  if (!media::simulation::pickPhotoFromFile(c.rest))
    return Error{"command", 5, "\"" + c.rest + "\" is not there or is no image"};
  return std::string();
}

Result<std::string> movieEnd(const Command& c) {
  if (!c.args.empty()) return Error{"command", 4, "usage: movie-end"};
  if (!media::simulation::finishPlayback()) return Error{"command", 5, "no movie is playing"};
  return std::string();
}

}  // namespace

void registerApplicationCommands() {
  // "drawer left|right" presses these when the screen on view shows them.
  automation::setDrawerButtonImages(tk::kLeftMenuButtonImage, tk::kRightMenuButtonImage);
  automation::registerCommand("state", state, "state", "the application state as one JSON object");
  automation::registerCommand("pick-photo", pickPhoto, "pick-photo <png file>|cancel",
                              "what the person picks in the image picker on screen");
  automation::registerCommand("movie-end", movieEnd, "movie-end", "the playing movie comes to its end");
}

}  // namespace fm::host
