// The places list against the reference server: a member opens the list, pulls it, and sees a
// place that was added on the server since the last update.

#include <gtest/gtest.h>

#include <iterator>

#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "map/place_cell/locations_cell.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "map/places_list/locations_table_view_controller.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/calendar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

class PlacesListScenario : public ScenarioTest {
 protected:
  void bootWithPlacesLoaded() {
    presetSignedIn();
    boot();
    RUN("idle");
    RUN("wait 3");  // the overlay of the map's first synchronisation has gone
    // The map's first synchronisation loads the store into the places list; a run that has not
    // done it yet loads it here the same way.
    if (TKLocationsMutableArray::locationsArray().isEmpty()) TKCoreData::bringLocations();
    placesBefore = static_cast<long long>(TKLocationsMutableArray::locationsArray().count());
    ASSERT_GT(placesBefore, 200);
  }

  // The list in the second tab of the root.
  std::shared_ptr<TKLocationsTableViewController> placesList() {
    auto container = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
    auto tabs = std::dynamic_pointer_cast<fm::ui::TabBarController>(container->centre());
    auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs->viewControllers().at(1));
    return std::dynamic_pointer_cast<TKLocationsTableViewController>(navigation->viewControllers().front());
  }

  // A place added on the server by the signed-in member, as another phone would add it; whether
  // the server took it.
  bool addPlaceOnServer(const std::string& name) {
    const long long member = ZPTManager::sharedManager().infoUser().last()["id"].intValue();
    return post("/index.php?/mobileApi/locations/addLocation", {{"userId", std::to_string(member)},
                                                                {"locationName", name},
                                                                {"locationDescription", "Mal curat"},
                                                                {"locationGpsLat", "46.5"},
                                                                {"locationGpsLong", "24.5"},
                                                                {"locationTypeId", "2"},
                                                                {"locationDistrictId", "2"},
                                                                {"locationZoomLevel", "14"},
                                                                {"locationRequireDate", "none"},
                                                                {"locationStopDate", "none"},
                                                                {"locationFields", "{}"}})["valid"]
        .boolValue();
  }

  long long placesBefore = 0;
};

TEST_F(PlacesListScenario, APullImportsAPlaceAddedOnTheServerAndTheListShowsIt) {
  bootWithPlacesLoaded();
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places, fm::Date::now());
  long long member = ZPTManager::sharedManager().infoUser().last()["id"].intValue();
  fm::Value added = post("/index.php?/mobileApi/locations/addLocation",
                         {{"userId", std::to_string(member)},
                          {"locationName", "Balta de la Moară"},
                          {"locationDescription", "Apă limpede, mal curat"},
                          {"locationGpsLat", "45.12345"},
                          {"locationGpsLong", "28.5"},
                          {"locationTypeId", "2"},
                          {"locationDistrictId", "2"},
                          {"locationZoomLevel", "14"},
                          {"locationRequireDate", "none"},
                          {"locationStopDate", "none"},
                          {"locationFields", R"({"9": 2, "10": "Maliuc"})"}});
  ASSERT_TRUE(added["valid"].boolValue());

  RUN("tab 1");
  RUN("expect vizualizari");
  int before = requestsTo("/mobileApi/locations/getAllLocations");
  RUN("pull");
  auto refresh = placesList()->refreshControl();
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title().rfind("Ultimul update  ", 0), 0u) << refresh->title();
  RUN("wait 1");
  EXPECT_EQ(requestsTo("/mobileApi/locations/getAllLocations"), before + 1);
  RUN("expect-state locationsArray " + std::to_string(placesBefore + 1));

  // The new place is the last row: appended to the shared list, which the list shows itself.
  RUN("scroll 0 " + std::to_string(placesBefore));
  RUN("expect Balta de la Moară");
  RUN("expect 0 vizualizari");
  RUN("row 0 " + std::to_string(placesBefore));
  RUN("wait 1");
  auto detail = std::dynamic_pointer_cast<TKLocationDetailViewController>(
      placesList()->navigationController()->topViewController());
  ASSERT_TRUE(detail) << "the row opens the place";
  EXPECT_EQ(detail->info()["name"].text(), "Balta de la Moară");
}

TEST_F(PlacesListScenario, ASearchInTheFinderClosesTheDrawerAndNarrowsTheList) {
  bootWithPlacesLoaded();
  RUN("tab 1");
  RUN("expect-state placesListRows " + std::to_string(placesBefore));
  RUN("drawer left");
  RUN("wait 0.5");
  RUN("tap Caută o locație");
  RUN("type Lacul");
  RUN("toolbar Caută");
  RUN("wait 0.5");
  auto list = placesList();
  auto container = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
  EXPECT_EQ(container->state(), fm::drawer::kClosed);
  int rows = list->tableView()->numberOfRows(0);
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, placesBefore);
  for (int row = 0; row < rows; ++row) {
    fm::Value place = list->locationsArray().at(static_cast<std::size_t>(row));
    bool matches = place["name"].text().find("Lacul") != std::string::npos ||
                   place["informatii_generale"].text().find("Lacul") != std::string::npos;
    EXPECT_TRUE(matches) << place["name"].text();
  }
  RUN("expect Lacul");
}

TEST_F(PlacesListScenario, APullThatFailsLeavesTheListAsItWas) {
  bootWithPlacesLoaded();
  RUN("tab 1");
  fm::Date lastUpdate = ZPTManager::sharedManager().locationsUpdate();
  stopServer();
  RUN("pull");
  RUN("wait 31");
  EXPECT_FALSE(placesList()->refreshControl()->isRefreshing());
  RUN("expect-state locationsArray " + std::to_string(placesBefore));
  EXPECT_EQ(ZPTManager::sharedManager().locationsUpdate(), lastUpdate);
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");
  RUN("pull");  // the control ended: a member can pull again
  RUN("wait 31");
  RUN("alert Ok");
}

// A pulled update whose reply carries no places list has failed, whatever its status: the pull
// ends, the list and the places date stay, and the next pull asks from the old date, so the
// place added meanwhile still comes.
TEST_F(PlacesListScenario, APullRefusedByTheServerMovesNoDateAndTheNextPullAsksAgain) {
  bootWithPlacesLoaded();
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places, fm::Date{fm::Date::now().seconds - 3 * 86400});
  const fm::Date before = ZPTManager::sharedManager().locationsUpdate();
  const std::string beforeText = fm::calendar::format(before, "yyyyMMdd");
  ASSERT_TRUE(addPlaceOnServer("Iazul de la Pod"));
  const std::string path = "/mobileApi/locations/getAllLocations";
  RUN("tab 1");
  const std::size_t sentBefore = formsSentTo(path).size();
  const std::pair<int, const char*> refusals[] = {
      {401, R"({"valid":false,"errormessage":"Cheia de acces nu este valida."})"},
      {200, R"({"valid":true,"locations":"nicio locatie"})"},
  };
  for (const auto& [status, body] : refusals) {
    stubReply(path, status, body);
    RUN("pull");
    RUN("wait 1");
    RUN("idle");
    EXPECT_FALSE(placesList()->refreshControl()->isRefreshing()) << body;
    EXPECT_EQ(ZPTManager::sharedManager().locationsUpdate(), before) << body;
    RUN("expect-state locationsArray " + std::to_string(placesBefore));
    RUN("expect Eroare");
    RUN("alert Ok");
  }

  clearStub(path);
  const fm::Date pulled = fm::Date::now();
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  const auto forms = formsSentTo(path);
  ASSERT_EQ(forms.size(), sentBefore + 3);
  for (std::size_t i = sentBefore; i < forms.size(); ++i)
    EXPECT_EQ(formField(forms[i], "date"), beforeText) << "every pull asks from the date of the last update that took";
  RUN("expect-state locationsArray " + std::to_string(placesBefore + 1));
  EXPECT_GE(ZPTManager::sharedManager().locationsUpdate(), pulled);
  EXPECT_FALSE(placesList()->refreshControl()->isRefreshing());
}

// The map's own periodic update appends to the shared places list while the list is off screen:
// the list shows those places as soon as it is back, without a pull.
TEST_F(PlacesListScenario, PlacesTheMapsUpdateBroughtShowWhenTheListComesBack) {
  bootWithPlacesLoaded();
  RUN("tab 1");
  RUN("expect-state placesListRows " + std::to_string(placesBefore));
  ASSERT_TRUE(addPlaceOnServer("Iazul Mare"));
  // The last update is old enough for the map to ask for the places again when it appears.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places,
                                                  fm::Date{fm::Date::now().seconds - 7 * 3600});
  const int asked = requestsTo("/mobileApi/locations/getAllLocations");
  RUN("tab 0");
  RUN("wait 1");
  RUN("idle");
  ASSERT_EQ(requestsTo("/mobileApi/locations/getAllLocations"), asked + 1) << "the map updated by itself";
  RUN("expect-state locationsArray " + std::to_string(placesBefore + 1));

  RUN("tab 1");
  RUN("expect-state placesListRows " + std::to_string(placesBefore + 1));
  RUN("scroll 0 " + std::to_string(placesBefore));
  RUN("expect Iazul Mare");
}

// However large or odd the view count a server sends, the row and the place's page show the same
// count, and never a negative one.
TEST_F(PlacesListScenario, AViewCountBeyondTheIntegerRangeShowsTheSameNonNegativeCountEverywhere) {
  const struct {
    const char* views;  // as the reply carries it
    const char* shown;
  } cases[] = {
      {"1e300", "2147483647"},
      {"9223372036854775807", "2147483647"},
      {"4294967297", "2147483647"},
      {"2147483648", "2147483647"},
      {"-1e300", "0"},
      {"-5", "0"},
      {"\"123\"", "123"},
      {"42", "42"},
  };
  bootWithPlacesLoaded();
  std::string places;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (!places.empty()) places += ",";
    places +=
        R"({"id": )" + std::to_string(990001 + i) + R"(, "name": "Balta )" + std::to_string(i) +
        R"(", "gps_lat": "45.5", "gps_long": "25.5", "type_name": "Lac", "pin": "pin2.png", "views": )" +
        cases[i].views + "}";
  }
  const std::string path = "/mobileApi/locations/getAllLocations";
  stubReply(path, 200, R"({"valid": true, "locations": [)" + places + "]}");
  RUN("tab 1");
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  RUN("expect-state locationsArray " +
      std::to_string(placesBefore + static_cast<long long>(std::size(cases))));

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].views);
    const long long row = placesBefore + static_cast<long long>(i);
    RUN("scroll 0 " + std::to_string(row));
    auto cell = std::dynamic_pointer_cast<TKLocationsCell>(
        placesList()->tableView()->cellForRow({0, static_cast<int>(row)}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->views()->text(), std::string(cases[i].shown) + " vizualizari");

    RUN("row 0 " + std::to_string(row));
    RUN("wait 1");
    auto detail = std::dynamic_pointer_cast<TKLocationDetailViewController>(
        placesList()->navigationController()->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->locationViews());
    EXPECT_EQ(detail->locationViews()->text(), std::string(cases[i].shown) + " vizualizări");
    RUN("back");
    RUN("wait 1");
  }
}

// Before system 7 the platform's bars are opaque and the list leaves them as they are; from 7 on
// it makes its bar opaque itself. Either way the first row starts below the navigation bar and
// the last visible one ends above the tab bar.
TEST_F(PlacesListScenario, TheFirstRowStandsBelowTheNavigationBarOnEverySystem) {
  for (double version : {7.0, 6.1}) {
    SCOPED_TRACE(version);
    options.systemVersion = version;
    if (version == 7.0) {
      bootWithPlacesLoaded();
    } else {
      relaunch();
      RUN("wait 3");
    }
    RUN("tab 1");
    RUN("wait 1");
    auto list = placesList();
    auto row0 = list->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(row0);
    auto& bar = list->navigationController()->navigationBar();
    EXPECT_GE(row0->frameInWindow().minY(), bar.frameInWindow().maxY());
    auto tabs = list->tabBarController();
    ASSERT_TRUE(tabs);
    EXPECT_LE(list->tableView()->frameInWindow().maxY(), tabs->tabBar().frameInWindow().minY());
  }
}

}  // namespace
}  // namespace tk::testing
