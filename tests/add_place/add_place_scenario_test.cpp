// The add-place flow driven as a member drives it, against the reference server: pins by long
// press and by rod-cast, the form of a type, ticks, finish, the server's answers and failures.

#include <chrono>
#include <string>
#include <thread>

#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/device/location.h"
#include "platform/ui/table_view.h"
#include "submission/add_location/add_locations_view_controller.h"
#include "submission/add_location_form/add_location_step2_cell.h"
#include "submission/add_location_form/add_location_step2_header_view.h"
#include "submission/forms/location_type_form.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr const char* kAddPlacePath = "/index.php";
constexpr const char* kDistrictsPath = "/mobileApi/locations/getAllLocationDistricts";
constexpr const char* kTypeFieldsPath = "/mobileApi/locations/getAllLocationTypeFields";

class AddPlaceTest : public ScenarioTest {
 protected:
  void TearDown() override {
    fm::device::simulation::clearLocation();
    ScenarioTest::TearDown();
  }

  std::shared_ptr<TKAddLocationsViewController> screen() { return TKAddLocationsViewController::current(); }

  // Signed in, on the add-place tab, the hint answered.
  void bootToAddPlace() {
    presetSignedIn();
    boot();
    RUN("idle");
    RUN("wait 3");  // the overlay of the map's first synchronisation has gone
    RUN("tab 2");
    RUN("wait 0.5");
    RUN("expect Cum adaugi un pin?");
    RUN("alert Ok");
    ASSERT_NE(screen(), nullptr);
  }

  // A pin, then next: the form of type 0.
  void toForm() {
    RUN("map longpress 44.05 28.62");
    RUN("tap Pasul următor");
    RUN("wait 3");
    ASSERT_NE(screen()->addLocationStep2(), nullptr);
  }

  void pickType(const std::string& name) {
    RUN("tap Introdu tipul locației");
    RUN("picker " + name);
    RUN("toolbar next");
    RUN("wait 3");
  }

  void fillRequired() {
    RUN("type Balta de test");
    RUN("toolbar next");
    RUN("type Un loc liniștit.");
    RUN("toolbar next");
    RUN("picker Constanța");
    RUN("toolbar next");
    RUN("type Techirghiol");
    RUN("toolbar next");
  }

  // Ticks the first box of every group of the form; answers the titles, in group order.
  std::vector<std::string> tickFirstOfEveryGroup() {
    std::vector<std::string> titles;
    const auto& sections = screen()->form().checkBoxIndexes;
    for (std::size_t i = 0; i < sections.size() && i < 3; ++i) {
      screen()->userTouchedSection(sections[i]);
      auto group = screen()->checkBoxView(static_cast<int>(i));
      EXPECT_NE(group, nullptr);
      if (!group || group->infos().empty()) continue;
      std::string title = group->infos().front();
      auto ticked = run("tick " + title);
      EXPECT_TRUE(ticked.ok()) << title << ": " << (ticked.ok() ? "" : ticked.error().description());
      titles.push_back(title);
    }
    return titles;
  }

  void finish() {
    screen()->userTouchedSection(static_cast<int>(screen()->form().sectionCount()) - 1);
    RUN("tap Finalizează");
    RUN("wait 1");
  }

  std::string section(int n) { return screen()->sectionsInfos().at(static_cast<std::size_t>(n)).description(); }
};

TEST_F(AddPlaceTest, WholeFlowForTypesWithThreeGroupsReachesTheServerAndRestarts) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
  RUN("alert Ok");
  for (int type : {0, 10}) {
    SCOPED_TRACE(type);
    ASSERT_NO_FATAL_FAILURE(toForm());
    RUN("map drag 44.06 28.63");
    ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[static_cast<std::size_t>(type)]));
    EXPECT_EQ(screen()->currentLocationType(), type);
    fillRequired();
    auto titles = tickFirstOfEveryGroup();
    ASSERT_EQ(titles.size(), 3u);
    finish();
    RUN("expect Felicitări");
    const auto& groups = screen()->form().checkBoxIndexes;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(section(groups[i]), "[\"" + titles[i] + "\"]") << "group " << i << " reaches its own section";
    EXPECT_NEAR(screen()->sectionsInfos().at(0)["latitude"].doubleValue(), 44.06, 1e-6);
    RUN("alert Ok");
    RUN("expect Cum adaugi un pin?");
    RUN("alert Ok");
    EXPECT_EQ(screen()->addLocationStep2(), nullptr);
    EXPECT_FALSE(screen()->isMarkerOnMap());
    EXPECT_FLOAT_EQ(screen()->mapView()->camera().zoom, 5.0f);
  }
  EXPECT_EQ(requestsTo(kAddPlacePath), 2);
  auto places = post("/mobileApi/locations/getAllLocations", {{"date", "20140501"}});
  EXPECT_NE(fm::Value(places).description().find("Balta de test"), std::string::npos);
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
}

TEST_F(AddPlaceTest, APlaceAddedInThisRunShowsItsLocalityOnceItArrives) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  finish();
  RUN("expect Felicitări");
  RUN("alert Ok");
  RUN("alert Ok");  // the hint of the new step one
  // The next places update brings the place into the list, read as any other place is.
  RUN("tab 1");
  RUN("wait 0.5");
  RUN("expect-state placesListRows 271");
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  RUN("expect-state placesListRows 272");
  RUN("scroll 0 271");
  RUN("expect Balta de test");
  RUN("expect Localitate:Techirghiol");
}

TEST_F(AddPlaceTest, ChangingTheTypeEmptiesTheLaterSections) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  RUN("type Balta de test");
  RUN("toolbar next");
  EXPECT_EQ(section(2), "Balta de test");
  screen()->userTouchedSection(1);
  RUN("picker " + locationTypeNames()[3]);
  RUN("toolbar done");
  RUN("wait 3");
  EXPECT_EQ(screen()->currentLocationType(), 3);
  EXPECT_EQ(section(1), locationTypeNames()[3]);
  EXPECT_EQ(section(2), "");
  EXPECT_EQ(requestsTo(kTypeFieldsPath), 3);
}

TEST_F(AddPlaceTest, ATypedButUnconfirmedRequiredFieldIsFlaggedAndRedrawnEmpty) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  RUN("type Numai tastat");  // the name, never confirmed with the toolbar
  finish();
  RUN("expect Atenție!");
  RUN("expect Câmpurile semnalate trebuie completate.");
  EXPECT_EQ(screen()->emptyFieldsSections(), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(requestsTo(kDistrictsPath), 0);
  auto table = screen()->addLocationStep2();
  auto header = std::dynamic_pointer_cast<TKAddLocationStep2HeaderView>(table->headerViewForSection(2));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->isDrawnAsEmptyRequired());
  auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(table->cellForRow({2, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->currentText(), "");
  EXPECT_EQ(screen()->currentSection(), 2);
  RUN("alert Ok");
}

TEST_F(AddPlaceTest, NextAndPreviousWrapRoundTheForm) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  int last = static_cast<int>(screen()->form().sectionCount()) - 1;
  screen()->userTouchedSection(last);
  RUN("toolbar next");
  EXPECT_EQ(screen()->currentSection(), 1);
  RUN("toolbar previous");
  EXPECT_EQ(screen()->currentSection(), last);
}

TEST_F(AddPlaceTest, ARodCastPinsThePositionOrZeroWithoutOne) {
  struct Case {
    const char* name;
    bool known;
    double latitude, longitude;
  };
  const Case cases[] = {{"a known position", true, 44.1, 28.6}, {"no position", false, 0, 0}};
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RUN(c.known ? "location 44.1 28.6" : "location off");
    RUN("log");
    RUN("cast");
    RUN("wait 1");
    ASSERT_NE(screen()->markerNew(), nullptr);
    EXPECT_DOUBLE_EQ(screen()->markerNew()->position().latitude, c.latitude);
    EXPECT_DOUBLE_EQ(screen()->markerNew()->position().longitude, c.longitude);
    auto log = run("log");
    ASSERT_TRUE(log.ok());
    auto move = log->find("(sound addLocationMove");
    auto gesture = log->find("(sound addLocationLongGesture");
    EXPECT_NE(move, std::string::npos);
    EXPECT_NE(gesture, std::string::npos);
    EXPECT_LT(move, gesture);
    EXPECT_FALSE(screen()->listener()->isListening());
    // A new step one brings a new detector.
    screen()->restart();
    RUN("alert Ok");
  }
}

TEST_F(AddPlaceTest, ACastWhileAnotherTabShowsPinsOnTheAddPlaceMap) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("tab 1");
  RUN("location 45.2 27.9");
  RUN("cast");
  RUN("wait 1");
  EXPECT_TRUE(screen()->isMarkerOnMap());
  ASSERT_NE(screen()->markerNew(), nullptr);
  EXPECT_DOUBLE_EQ(screen()->markerNew()->position().latitude, 45.2);
}

TEST_F(AddPlaceTest, ALongPressPinStopsTheDetector) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("map longpress 45.9 24.9");
  RUN("wait 0.5");
  EXPECT_FALSE(screen()->listener()->isListening());
  RUN("location 44.1 28.6");
  RUN("cast");
  RUN("wait 1");
  EXPECT_NEAR(screen()->markerNew()->position().latitude, 45.9, 1e-9);
  // Near the pin in one coordinate only: ignored; far in both: moved.
  RUN("map longpress 45.9005 25.9");
  EXPECT_NEAR(screen()->markerNew()->position().latitude, 45.9, 1e-9);
  RUN("map longpress 45.92 24.92");
  EXPECT_NEAR(screen()->markerNew()->position().latitude, 45.92, 1e-6);
}

TEST_F(AddPlaceTest, ASecondFinishWhileOneIsPendingSendsNothingMore) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  screen()->finishAddingLocationAction();
  screen()->finishAddingLocationAction();  // while the check runs
  // Again at every turn of the main queue while the districts or the add-place request is on its
  // way (the loop ends when nothing is pending any more). On a fast loopback both answers may come
  // within one turn, so how many of these tries land is not fixed; none may send anything.
  int triedWhilePending = 0;
  bool seen = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    fm::dispatch::runloop::runOnce();
    if (screen()->pendingRequest()) {
      seen = true;
      screen()->finishAddingLocationAction();
      ++triedWhilePending;
    } else if (seen) {
      break;
    }
    std::this_thread::yield();
  }
  (void)triedWhilePending;
  RUN("wait 1");
  RUN("expect Felicitări");
  EXPECT_EQ(requestsTo(kDistrictsPath), 1);
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

TEST_F(AddPlaceTest, ATypePickedWhileTheFormIsCheckedIsNotRecorded) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  screen()->finishAddingLocationAction();
  // While the check runs the member picks another type in the type row and taps done.
  screen()->userTouchedSection(1);
  auto row = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(screen()->addLocationStep2()->cellForRow({1, 0}));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->picker(), nullptr);
  row->didSelectRow(*row->picker(), 5, 0);
  ASSERT_EQ(row->currentText(), "Restaurante");
  row->userDidTouchDown(KeyboardToolbarAction::Done);
  // The form stays that of the type it is sent as, and says so.
  EXPECT_EQ(screen()->currentLocationType(), 0);
  EXPECT_EQ(section(1), "Locuri de pescuit");
  EXPECT_EQ(row->currentText(), "Locuri de pescuit");
  RUN("wait 1");
  RUN("expect Felicitări");
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

TEST_F(AddPlaceTest, FailedRequestsLeaveTheScreenUsable) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("map longpress 44.05 28.62");
  stopServer();
  RUN("tap Pasul următor");
  RUN("wait 3");
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  restartServer();
  RUN("tap Pasul următor");
  RUN("wait 3");
  ASSERT_NE(screen()->addLocationStep2(), nullptr);
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  stopServer();
  finish();
  RUN("wait 3");
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  restartServer();
  finish();
  RUN("expect Felicitări");
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

TEST_F(AddPlaceTest, AnEmptyCountyIsToldAndNothingIsSent) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  RUN("type Balta de test");
  RUN("toolbar next");
  RUN("type Un loc liniștit.");
  RUN("toolbar next");
  // The county picker shows its first title, but the member goes on without confirming it.
  RUN("tap Introdu localitatea");
  RUN("type Techirghiol");
  RUN("toolbar next");
  EXPECT_EQ(section(4), "");
  finish();
  RUN("expect Atenție!");
  EXPECT_EQ(requestsTo(kDistrictsPath), 1);
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
}

TEST_F(AddPlaceTest, CancelRestartsStepOneAndALateReplyIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  screen()->finishAddingLocationAction();
  screen()->cancelAction();  // the districts request is still on its way
  RUN("wait 3");
  RUN("expect Cum adaugi un pin?");
  RUN("alert Ok");
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  EXPECT_FALSE(screen()->isMarkerOnMap());
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
}

}  // namespace
}  // namespace tk::testing
