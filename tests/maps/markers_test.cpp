#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "core/state/codes.h"
#include "map/markers/tk_location_info.h"
#include "map/markers/tk_pin_image.h"
#include "tests/maps/markers_fixture.h"

namespace markers_test {
namespace {

using fm::maps::MapView;

// Camera at longitude 22.5, zoom 8: the view's left and right edges fall exactly on
// 21.62109375 and 23.37890625, numbers a single-precision coordinate can hold.
constexpr double kEdgeCameraLat = 45, kEdgeCameraLon = 22.5;
constexpr float kEdgeZoom = 8;

TEST_F(MarkersTest, ZoomIsTruncatedAndPlacesFollowTheirZoomLevel) {
  places().append(
      {place(1, "45.01", "25.01", 8), place(2, "45.02", "25.02", 9), place(3, "45.03", "25.03", Value("7"))});
  struct Step {
    float zoom;
    std::vector<long long> ids;
  } steps[] = {
      {8.9f, {1, 3}},                        // 8.9 counts as 8
      {9.0f, {1, 3, 2}},                     // the zoom-9 place comes at 9.0, after the ones already shown
      {8.99f, {1, 3}},                       // and goes again just below
      {6.5f, {}},        {9.5f, {1, 2, 3}},  // after all went, list order again
  };
  for (const auto& s : steps) {
    setCamera(45, 25, s.zoom);
    refresh();
    EXPECT_EQ(markerIds(), s.ids) << "zoom " << s.zoom;
    EXPECT_EQ(map->markerCount(), s.ids.size()) << "zoom " << s.zoom;
  }
}

TEST_F(MarkersTest, TheRegionsEdgesAreInclusive) {
  map->setCamera(Camera::at(kEdgeCameraLat, kEdgeCameraLon, kEdgeZoom));
  auto r = map->visibleRegion();
  ASSERT_EQ(r.farLeft.longitude, 21.62109375);
  ASSERT_EQ(r.nearRight.longitude, 23.37890625);
  // Alone, and among many places out of view (then only the places near the view are looked at).
  for (int others : {0, 3000}) {
    SetUp();
    map->setCamera(Camera::at(kEdgeCameraLat, kEdgeCameraLon, kEdgeZoom));
    places().append({place(1, "45", "21.62109375", 5), place(2, "45", "23.37890625", 5),
                     place(3, "45", "21.621092", 5), place(4, "45", "23.378909", 5)});
    for (int i = 0; i < others; ++i) {
      places().append(
          place(100 + i, std::to_string(47 + (i % 100) * 0.01), std::to_string(26 + (i / 100) * 0.1), 5));
    }
    refresh();
    EXPECT_EQ(markerIds(), (std::vector<long long>{1, 2})) << others;
    // A marker exactly on the edge also survives the removal pass.
    refresh();
    EXPECT_EQ(markerIds(), (std::vector<long long>{1, 2})) << others;
    setCamera(kEdgeCameraLat, kEdgeCameraLon + 0.001, kEdgeZoom);
    refresh();
    EXPECT_EQ(markerIds(), (std::vector<long long>{2, 4})) << others;
  }
}

TEST_F(MarkersTest, MarkersThatStillQualifyAreKeptNotMadeAgain) {
  places().append({place(1, "45.01", "25.01", 5), place(2, "45.3", "25.3", 5)});
  setCamera(45, 25, 10);
  refresh();
  auto first = markers();
  ASSERT_EQ(first.size(), 1u);
  setCamera(45.2, 25.2, 9);  // a pan and zoom-out that keeps place 1 in view
  refresh();
  auto second = markers();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(map->markersAdded(), 2u);
  EXPECT_EQ(map->markersRemoved(), 0u);
  // The marker carries the record itself, and stands where the record's text put it then.
  EXPECT_EQ(second[0]->userData().dictRef(), places().at(0).dictRef());
  EXPECT_EQ(second[0]->position(), (Coordinate{static_cast<double>(45.01f), static_cast<double>(25.01f)}));
}

TEST_F(MarkersTest, OnePositionHasOneMarkerOwnedByThePlaceMetFirst) {
  places().append({place(1, "45.1", "25.1", 5, "Restaurante"),
                   place(2, "45.1", "25.1", 5, "Locuri de pescuit"),
                   place(3, "45.1000000001", "25.1", 5)});  // the same position in single precision
  refresh();
  EXPECT_EQ(markerIds(), (std::vector<long long>{1}));

  // The type filter drops the owner: its marker goes and the next place takes the spot at once.
  selectTypes({"Locuri de pescuit"});
  refresh();
  EXPECT_EQ(markerIds(), (std::vector<long long>{2}));
  // With the filter gone, the existing marker keeps the spot.
  selectTypes({});
  refresh();
  EXPECT_EQ(markerIds(), (std::vector<long long>{2}));
}

TEST_F(MarkersTest, TheMapsTextSearchLooksIntoEveryKeyIgnoringCase) {
  places().append(
      {place(1, "45.01", "25.01", 5, "Locuri de pescuit", {{"localitate", Value("Lacul Roșu")}}),
       place(2, "45.02", "25.02", 5, "Locuri de pescuit", {{"name", Value::null()}}),
       place(3, "45.03", "25.03", 5, "Restaurante", {{"name", Value("Pensiunea Lacului")}}),
       place(4, "45.04", "25.04", 5, "Restaurante", {{"tipCazare", Value(5)}, {"telefon", Value("lac")}})});
  struct Case {
    const char* text;
    std::vector<long long> ids;
  } cases[] = {
      {"lac", {1, 3}},
      {"LAC", {1, 3}},
      {"ROȘU", {1}},
      {"rosu", {}},             // diacritics are not folded
      {"restaurante", {3, 4}},  // "type_name" is searched too
      {"5", {}},                // a number is not text
      {"", {1, 2, 3, 4}},       // an empty text is no text
  };
  for (const auto& c : cases) {
    search(c.text);
    refresh();
    auto ids = markerIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

TEST_F(MarkersTest, PlacesWithoutZoomLevelOrCoordinatesNeverGetAMarker) {
  places().append({place(1, "45.01", "25.01", Value()), place(2, "45.02", "25.02", Value::null()),
                   Value::dict({{"id", 3}, {"gps_long", "25.03"}, {"zoom_level", 5}}), Value("not a place"),
                   place(5, "45.05", "25.05", 5)});
  refresh();
  EXPECT_EQ(markerIds(), (std::vector<long long>{5}));
}

TEST_F(MarkersTest, AMarkerWhosePinNamesNoImageUsesTheDefaultLook) {
  places().append(place(1, "45.01", "25.01", 5, "Locuri de pescuit", {{"pin", Value("no_such_pin")}}));
  refresh();
  ASSERT_EQ(markers().size(), 1u);
  EXPECT_EQ(markers()[0]->icon(), nullptr);
  EXPECT_EQ(markers()[0]->appearAnimation(), fm::maps::MarkerAnimation::Pop);
  EXPECT_EQ(markers()[0]->map(), map);
}

// A stored record: the store changes it in place when a place update arrives.
class MutableRecord : public fm::Object {
 public:
  explicit MutableRecord(Value dict) : dict_(std::move(dict)) {}
  Value valueForKey(std::string_view key) const override { return dict_.valueForKey(key); }
  std::vector<std::string> keys() const override { return dict_.dictRef()->keys(); }
  void set(const std::string& key, Value v) { dict_.set(key, std::move(v)); }

 private:
  Value dict_;
};

TEST_F(MarkersTest, AnImportOfPlacesIsReadAtTheNextRefresh) {
  auto record = std::make_shared<MutableRecord>(place(1, "45.01", "25.01", 5));
  places().append(Value(record));
  refresh();
  ASSERT_EQ(markerIds(), (std::vector<long long>{1}));

  // An update changes the stored place's type and moves it; the import ends by setting the
  // places' date.
  record->set("type_name", Value("Restaurante"));
  record->set("gps_lat", Value("45.05"));
  zpt().changeUpdateDateFor(tk::UpdateKind::Places, fm::Date{1000});
  selectTypes({"Restaurante"});
  refresh();
  auto now = markers();
  ASSERT_EQ(now.size(), 2u) << "the old marker passes the type test now, and the moved place gets one";
  EXPECT_EQ(now[1]->position().latitude, static_cast<double>(45.05f));

  selectTypes({"Locuri de pescuit"});
  refresh();
  EXPECT_TRUE(markers().empty());
}

TEST_F(MarkersTest, AFreshlyLoadedListIsReadAgain) {
  places().append({place(1, "45.01", "25.01", 5), place(2, "45.02", "25.02", 5)});
  refresh();
  places().removeAll();
  places().append({place(7, "45.01", "25.01", 5, "Restaurante"), place(8, "45.03", "25.03", 20)});
  selectTypes({"Restaurante"});
  refresh();
  // The marker at place 1's position now belongs to a place that is no longer listed: it goes by
  // its own record's type, and place 7 takes the spot.
  EXPECT_EQ(markerIds(), (std::vector<long long>{7}));
}

TEST_F(MarkersTest, TheSinglePlaceModeShowsOnePlaceWhateverTheCamera) {
  places().append({place(1, "45.01", "25.01", 5), place(2, "45.02", "25.02", 12),
                   place(3, "45.03", "25.03", 5), place(3, "46.5", "27", 5)});
  refresh();
  ASSERT_EQ(markerIds(), (std::vector<long long>{1, 3}));
  auto before = markers();

  struct Case {
    const char* name;
    Value id;
    bool applies;
  } asked[] = {{"no such id", Value(99), false},
               {"two places share the id", Value(3), false},
               {"no id at all", Value(), false},
               {"exactly one place", Value(2), true}};
  for (const auto& c : asked) {
    zpt().setIsForSeeOnMapPin(true);
    zpt().setIsAlreadyFilteredMapForSeePinOnMap(false);
    zpt().setDetailPinForMapID(c.id);
    refresh();
    EXPECT_EQ(zpt().isAlreadyFilteredMapForSeePinOnMap(), c.applies) << c.name;
    EXPECT_TRUE(zpt().isForSeeOnMapPin()) << c.name;
    if (!c.applies) {
      EXPECT_EQ(markers(), before) << c.name;
    }
  }
  // Applied: the one place, although its zoom level is above the camera's.
  EXPECT_EQ(markerIds(), (std::vector<long long>{2}));
  EXPECT_EQ(map->markerCount(), 1u);
  auto single = markers()[0];

  // Panning far away and zooming out keep it.
  setCamera(47, 22, 4.5f);
  refresh();
  EXPECT_EQ(markers(), std::vector<MarkerRef>{single});

  // Switched off: the next refresh restores the normal markers; the single one stays when it passes.
  zpt().setIsForSeeOnMapPin(false);
  zpt().setIsAlreadyFilteredMapForSeePinOnMap(false);
  setCamera(45, 25, 12);
  refresh();
  auto ids = markerIds();
  EXPECT_EQ(ids, (std::vector<long long>{2, 1, 3}));
  EXPECT_EQ(markers()[0], single);
  EXPECT_EQ(map->markerCount(), 3u);
}

TEST_F(MarkersTest, AMapOfNothingChangesNothing) {
  places().append(place(1, "45.01", "25.01", 5));
  refresh();
  tk::TKMapMarker::addMarkersToMap(nullptr, {}, {});
  EXPECT_EQ(markerIds(), (std::vector<long long>{1}));
}

TEST(PinImage, FinderRowsAndTypeIndexesGiveTheirPins) {
  const int rows[] = {1, 17, 7, 10, 22, 18, 3, 25, 12, 13, 16, 21, 11, 19, 20, 4, 23, 24};
  for (int row = 0; row < 18; ++row) EXPECT_EQ(tk::TKPinImage::pinNumberForRow(row), rows[row]) << row;
  const int indexes[] = {1, 17, 7, 10, 22, 18, 3, 12, 13, 16, 21, 11, 19, 4, 24};
  for (int index = 0; index < 15; ++index)
    EXPECT_EQ(tk::TKPinImage::pinNumberForIndex(index), indexes[index]) << index;
  // Each type index shares the pin of the finder row of the same type.
  const int rowOfIndex[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17};
  for (int index = 0; index < 15; ++index) {
    EXPECT_EQ(tk::TKPinImage::pinNumberForIndex(index), tk::TKPinImage::pinNumberForRow(rowOfIndex[index]))
        << index;
  }
  struct Case {
    int n;
    int row, index;
  } cases[] = {{7, 25, 12}, {18, 0, 0}, {-1, 0, 0}, {15, 4, 0}, {14, 20, 24}, {INT_MIN, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(tk::TKPinImage::pinNumberForRow(c.n), c.row) << c.n;
    EXPECT_EQ(tk::TKPinImage::pinNumberForIndex(c.n), c.index) << c.n;
  }
  EXPECT_EQ(tk::TKPinImage::pinName(25), "pin_25");
}

TEST(LocationInfo, KeysAreANewListOfTheSearchableKeysInOrder) {
  Value keys = tk::TKLocationInfo::keys();
  ASSERT_EQ(keys.count(), 53u);
  EXPECT_EQ(keys.at(0).text(), "name");
  EXPECT_EQ(keys.at(29).text(), "localitate");
  EXPECT_EQ(keys.at(52).text(), "zonaAcoperita");
  for (const char* notSearched : {"gps_lat", "gps_long", "id", "informatii_specifice", "pin", "views",
                                  "zoom_level", "telefon", "nrStele"}) {
    for (std::size_t i = 0; i < keys.count(); ++i) EXPECT_NE(keys.at(i).text(), notSearched);
  }
  keys.append(Value("extra"));
  EXPECT_EQ(tk::TKLocationInfo::keys().count(), 53u) << "the list handed out is shared";
}

}  // namespace
}  // namespace markers_test
