#pragma once

// A fresh application state for marker tests: an empty home, empty process-wide lists, a new
// ZPTManager, a main map of 320 x 568 points and the manual clock.

#include <gtest/gtest.h>

#include <string>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "map/markers/tk_map_marker.h"
#include "platform/dispatch/dispatch.h"
#include "platform/maps/map_view.h"
#include "platform/maps/service.h"
#include "tests/foundation/temp_home.h"

namespace markers_test {

using fm::Value;
using fm::maps::Camera;
using fm::maps::Coordinate;
using fm::maps::MarkerRef;
using tk::TKLocationsMutableArray;
using tk::ZPTManager;

// A place as the store's import makes it: coordinates as decimal text.
inline Value place(long long id, const std::string& lat, const std::string& lon, Value zoom,
                   const std::string& type = "Locuri de pescuit",
                   std::initializer_list<std::pair<std::string, Value>> more = {}) {
  Value v = Value::dict({{"id", Value(id)},
                         {"name", Value("Loc " + std::to_string(id))},
                         {"gps_lat", Value(lat)},
                         {"gps_long", Value(lon)},
                         {"zoom_level", zoom},
                         {"type_name", Value(type)},
                         {"pin", Value("pin_1")}});
  for (const auto& [k, x] : more) v.set(k, x);
  return v;
}

class MarkersTest : public testing::Test {
 protected:
  void SetUp() override {
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::dispatch::runloop::reset();
    ZPTManager::resetForTests();
    tk::TKMapMarker::resetForTesting();
    for (auto* list : {&places(), &TKLocationsMutableArray::locationsType(),
                       &TKLocationsMutableArray::searchString(), &TKLocationsMutableArray::friendsArray()}) {
      list->removeAll();
    }
    fm::maps::resetServiceForTesting();
    fm::maps::provideServiceKey("test");
    map = *fm::maps::MapView::create({0, 0, 320, 568}, Camera::at(45, 25, 10));
  }
  void TearDown() override {
    for (auto* list :
         {&places(), &TKLocationsMutableArray::locationsType(), &TKLocationsMutableArray::searchString()}) {
      list->removeAll();
    }
    fm::dispatch::runloop::reset();
  }

  static tk::SharedList& places() { return TKLocationsMutableArray::locationsArray(); }
  static ZPTManager& zpt() { return ZPTManager::sharedManager(); }

  void refresh() { tk::TKMapMarker::addMarkersToMap(map, {}, {}); }
  void setCamera(double lat, double lon, float zoom) { map->setCamera(Camera::at(lat, lon, zoom)); }
  void search(const std::string& text) { TKLocationsMutableArray::searchString().replaceLast(Value(text)); }
  void selectTypes(std::initializer_list<const char*> types) {
    TKLocationsMutableArray::locationsType().removeAll();
    for (const char* t : types) TKLocationsMutableArray::locationsType().append(Value(t));
  }

  std::vector<MarkerRef> markers() const { return tk::TKMapMarker::currentMarkers(); }
  // The "id" of the place behind each marker, in list order.
  std::vector<long long> markerIds() const {
    std::vector<long long> ids;
    for (const auto& m : markers()) ids.push_back(m->userData()["id"].intValue());
    return ids;
  }

  fishmap_test::TempHome home_;
  std::shared_ptr<fm::maps::MapView> map;
};

}  // namespace markers_test
