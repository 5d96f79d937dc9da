// The add-place flow driven as a member drives it, against the reference server: pins by long
// press and by rod-cast, the form of a type, ticks, finish, the server's answers and failures.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/state/zpt_manager.h"
#include "map/markers/tk_pin_image.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"
#include "platform/dispatch/dispatch.h"
#include "platform/device/location.h"
#include "platform/ui/table_view.h"
#include "submission/add_location/add_locations_view_controller.h"
#include "submission/add_location_form/add_location_step2_cell.h"
#include "submission/add_location_form/add_location_step2_header_view.h"
#include "submission/forms/location_type_form.h"
#include "submission/place_request/add_location_type_ids.h"
#include "tests/add_place/add_place_fixture.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

// Runs the flow twice, for the types at positions 0 and 10 of the type list, whose forms each have
// three box groups. Each time the pin is dragged, the required fields are filled and the first box
// of every group is ticked. Finish must then end in the congratulations alert and a fresh step
// one. The two add-place requests and the place's presence in the server's full list are checked
// after the loop.
TEST_F(AddPlaceTest, WholeFlowForTypesWithThreeGroupsReachesTheServerAndRestarts) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  // With no pin on the map yet, the next-step button only raises the add-place alert and opens no
  // form; the same check closes the test.
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
  RUN("alert Ok");
  for (int type : {0, 10}) {
    SCOPED_TRACE(type);
    ASSERT_NO_FATAL_FAILURE(toForm());
    // The drag moves the pin while the form is open; its latitude is read back from section 0
    // further down, within 1e-6.
    RUN("map drag 44.06 28.63");
    ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[static_cast<std::size_t>(type)]));
    EXPECT_EQ(screen()->currentLocationType(), type);
    fillRequired();
    // Holds the title ticked in each group, in group order; the checks below need exactly three.
    auto titles = tickFirstOfEveryGroup();
    ASSERT_EQ(titles.size(), 3u);
    finish();
    RUN("expect Felicitări");
    const auto& groups = screen()->form().checkBoxIndexes;
    // checkBoxIndexes gives each group's section, whose stored value is a JSON array of ticked
    // titles: a single tick of title T must read ["T"].
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(section(groups[i]), "[\"" + titles[i] + "\"]") << "group " << i << " reaches its own section";
    EXPECT_NEAR(screen()->sectionsInfos().at(0)["latitude"].doubleValue(), 44.06, 1e-6);
    RUN("alert Ok");
    RUN("expect Cum adaugi un pin?");
    RUN("alert Ok");
    // After both alerts step one starts afresh: no form, no pin, and the camera back at zoom 5.
    EXPECT_EQ(screen()->addLocationStep2(), nullptr);
    EXPECT_FALSE(screen()->isMarkerOnMap());
    EXPECT_FLOAT_EQ(screen()->mapView()->camera().zoom, 5.0f);
  }
  // One add-place request per pass of the loop.
  EXPECT_EQ(requestsTo(kAddPlacePath), 2);
  auto places = post("/mobileApi/locations/getAllLocations", {{"date", "20140501"}});
  EXPECT_NE(fm::Value(places).description().find("Balta de test"), std::string::npos);
  // The reset left no pin, so the next-step button again answers only with the alert.
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
}

// A place sent in this run joins the places list only when a refresh brings it. Its row then shows
// its locality like any place read from the server.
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
  // The list holds 271 rows before the pull and 272 after it. Row 271, the 272nd, is then scrolled
  // to.
  RUN("expect-state placesListRows 271");
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  RUN("expect-state placesListRows 272");
  RUN("scroll 0 271");
  RUN("expect Balta de test");
  // Techirghiol is the locality fillRequired leaves in section 5, as the form checks in the
  // refusal test show.
  RUN("expect Localitate:Techirghiol");
}

// The name in section 2 belongs to every type's form, while section 10 belongs to type 0.
// Switching to type 3 must keep the first and empty the second.
TEST_F(AddPlaceTest, ChangingTheTypeEmptiesTheSectionsOfTheFormLeft) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  RUN("type Balta de test");
  RUN("toolbar next");
  EXPECT_EQ(section(2), "Balta de test");
  // Focuses section 10 directly instead of stepping to it with the toolbar.
  screen()->userTouchedSection(10);  // type 0's fee
  RUN("type 20 lei");
  RUN("toolbar next");
  EXPECT_EQ(section(10), "20 lei");
  screen()->userTouchedSection(1);
  RUN("picker " + locationTypeNames()[3]);
  // Done on the type picker commits the new type; the wait lets its field definitions arrive.
  RUN("toolbar done");
  RUN("wait 3");
  EXPECT_EQ(screen()->currentLocationType(), 3);
  EXPECT_EQ(section(1), locationTypeNames()[3]);
  EXPECT_EQ(section(2), "Balta de test") << "the name stands in every form";
  EXPECT_EQ(section(10), "");
  // Three field requests in all: one when the form opened, one for type 0 and one for type 3.
  EXPECT_EQ(requestsTo(kTypeFieldsPath), 3);
}

// Text typed and rubbed out counts as empty. Finish therefore flags the name along with the
// untouched required sections and stops before any request goes out.
TEST_F(AddPlaceTest, EmptyRequiredFieldsAreFlaggedAndRedrawnEmpty) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  // The name typed, then rubbed out again, and left for the last row without the toolbar.
  RUN("type Nu");
  RUN("key delete");
  RUN("key delete");
  finish();
  RUN("expect Atenție!");
  RUN("expect Câmpurile semnalate trebuie completate.");
  // Section 1 holds the picked type, so of the required sections 1 to 5 only 2 to 5 are empty.
  EXPECT_EQ(screen()->emptyFieldsSections(), (std::vector<int>{2, 3, 4, 5}));
  // The empty-field check runs first and fails, so the districts are never asked for.
  EXPECT_EQ(requestsTo(kDistrictsPath), 0);
  auto table = screen()->addLocationStep2();
  auto header = std::dynamic_pointer_cast<TKAddLocationStep2HeaderView>(table->headerViewForSection(2));
  ASSERT_NE(header, nullptr);
  // The flagged section's header is drawn in its empty-required style, and its cell shows an empty
  // text rather than the deleted one.
  EXPECT_TRUE(header->isDrawnAsEmptyRequired());
  auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(table->cellForRow({2, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->currentText(), "");
  // Focus goes to the first flagged section.
  EXPECT_EQ(screen()->currentSection(), 2);
  RUN("alert Ok");
}

// Section 0 holds the pin's position and is never reached by the toolbar. Next from the last
// section therefore lands on 1, and previous from 1 lands on the last.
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

// With a known phone position, a cast pins exactly that position. It plays the movement sound
// before the pin sound and stops the motion listener.
TEST_F(AddPlaceTest, ARodCastPinsThePhonesPosition) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("location 44.1 28.6");
  RUN("log");
  RUN("cast");
  RUN("wait 1");
  ASSERT_NE(screen()->markerNew(), nullptr);
  EXPECT_DOUBLE_EQ(screen()->markerNew()->position().latitude, 44.1);
  EXPECT_DOUBLE_EQ(screen()->markerNew()->position().longitude, 28.6);
  auto log = run("log");
  ASSERT_TRUE(log.ok());
  // Both sounds must be in the log, with the movement sound first.
  auto move = log->find("(sound addLocationMove");
  auto gesture = log->find("(sound addLocationLongGesture");
  EXPECT_NE(move, std::string::npos);
  EXPECT_NE(gesture, std::string::npos);
  EXPECT_LT(move, gesture);
  EXPECT_FALSE(screen()->listener()->isListening());
}

// Without a position the cast is still heard, but it places no pin and plays no pin sound. Step
// one stays usable, so the next-step alert and a long press still work.
TEST_F(AddPlaceTest, ARodCastWithoutAKnownPositionPlacesNoPinAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("location off");
  RUN("log");
  RUN("cast");
  RUN("wait 1");
  RUN("expect Poziția telefonului nu este cunoscută");
  EXPECT_EQ(screen()->markerNew(), nullptr);
  EXPECT_FALSE(screen()->isMarkerOnMap());
  auto log = run("log");
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("(sound addLocationMove"), std::string::npos) << "the motion was heard";
  EXPECT_EQ(log->find("(sound addLocationLongGesture"), std::string::npos) << "no pin, no pin sound";
  RUN("alert Ok");
  // Nothing to go on with yet; a long press still pins.
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
  RUN("alert Ok");
  RUN("map longpress 45.9 24.9");
  EXPECT_TRUE(screen()->isMarkerOnMap());
}

// The motion listener works while another tab is shown: the cast still pins the position on the
// add-place map.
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

// A long-press pin stops the listener, so a later cast must leave the pin at 45.9.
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

// Pressing finish again and again while its requests are out must add no requests: one districts
// request and one add-place request in all.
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
  // Bounds the loop at 20 seconds in case no pending request is ever observed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Runs one turn of the main queue so replies can arrive between tries.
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

// A type picked while finish's check is running must not replace the type being sent.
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
  // Selects row 5 of the type picker through the cell's own selection handler; the next line
  // confirms that row is Restaurante.
  row->didSelectRow(*row->picker(), 5, 0);
  ASSERT_EQ(row->currentText(), "Restaurante");
  // Acts as the keyboard toolbar's done key on that row.
  row->userDidTouchDown(KeyboardToolbarAction::Done);
  // The form stays that of the type it is sent as, and says so.
  EXPECT_EQ(screen()->currentLocationType(), 0);
  EXPECT_EQ(section(1), "Locuri de pescuit");
  EXPECT_EQ(row->currentText(), "Locuri de pescuit");
  RUN("wait 1");
  RUN("expect Felicitări");
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

// A stopped server at either step ends in the connection alert with no request left pending. Once
// the server is back, the same step can be retried.
TEST_F(AddPlaceTest, FailedRequestsLeaveTheScreenUsable) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("map longpress 44.05 28.62");
  stopServer();
  RUN("tap Pasul următor");
  RUN("wait 3");
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");
  // Nothing stays pending, which is what lets the next tap try again.
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  // The form never opened.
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
  // Only the finish made after the restart counts as an add-place request.
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

// An unconfirmed county counts as empty: it is flagged and focused like any missing field. Nothing
// is sent until a county is picked and confirmed.
TEST_F(AddPlaceTest, AnEmptyCountyIsFlaggedAndFocusedLikeAMissingRequiredField) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  RUN("type Balta de test");
  RUN("toolbar next");
  RUN("type Un loc liniștit.");
  RUN("toolbar next");
  // The county picker opens at its first title, but the member goes on without confirming it.
  RUN("tap Introdu localitatea");
  RUN("type Techirghiol");
  RUN("toolbar next");
  // The stored section value is empty as well as the row text.
  EXPECT_EQ(section(4), "");
  EXPECT_EQ(rowText(4), "") << "an unconfirmed county is not shown as chosen";
  finish();
  RUN("expect Câmpurile semnalate trebuie completate.");
  // Only the county is flagged; the other required sections hold text.
  EXPECT_EQ(screen()->emptyFieldsSections(), (std::vector<int>{4}));
  EXPECT_EQ(screen()->currentSection(), 4);
  auto header = std::dynamic_pointer_cast<TKAddLocationStep2HeaderView>(
      screen()->addLocationStep2()->headerViewForSection(4));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->isDrawnAsEmptyRequired());
  // The check stops before both requests and leaves none pending.
  EXPECT_EQ(requestsTo(kDistrictsPath), 0);
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  RUN("alert Ok");
  // The county focused, picked and confirmed: the place goes.
  RUN("picker Tulcea");
  // Done confirms the county picked after the alert.
  RUN("toolbar done");
  finish();
  RUN("expect Felicitări");
  // The id sent is the one districtIdOf gives for Tulcea.
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationDistrictId"), districtIdOf("Tulcea"));
}

// Cancel during the districts request restarts step one. The late districts reply must then lead
// to no add-place request.
TEST_F(AddPlaceTest, CancelRestartsStepOneAndALateReplyIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  screen()->finishAddingLocationAction();
  screen()->cancelAction();  // the districts request is still on its way
  RUN("wait 3");
  // Step one's hint appears, as it does after a successful finish.
  RUN("expect Cum adaugi un pin?");
  RUN("alert Ok");
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  EXPECT_FALSE(screen()->isMarkerOnMap());
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
}

// A picker row passed through with the toolbar keeps its value. A title scrolled to and left by
// tapping another row counts as chosen.
TEST_F(AddPlaceTest, MovingThroughAPickerRowKeepsItsValue) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  ASSERT_NO_FATAL_FAILURE(fillRequired("Balta de test", "Tulcea"));
  ASSERT_EQ(section(4), "Tulcea");
  // Back through the county and on again: it opens at Tulcea and stays Tulcea.
  screen()->userTouchedSection(5);
  RUN("toolbar previous");
  // Entering the row shows Tulcea, not the picker's first title.
  EXPECT_EQ(rowText(4), "Tulcea");
  RUN("toolbar next");
  EXPECT_EQ(section(4), "Tulcea");
  // A title picked and left by a tap on another row is chosen: the row opens at it next time.
  RUN("toolbar previous");
  RUN("picker Constanța");
  // Taps the locality row, found by its text, instead of confirming the picker.
  RUN("tap Techirghiol");
  EXPECT_EQ(section(4), "Constanța");
  RUN("toolbar previous");
  EXPECT_EQ(rowText(4), "Constanța");
  RUN("toolbar next");
  EXPECT_EQ(section(4), "Constanța");
  finish();
  RUN("expect Felicitări");
  // The district sent follows the last choice.
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationDistrictId"), districtIdOf("Constanța"));
}

// Confirming the type already chosen asks the server for its fields again. It leaves the 14
// sections and the type's text as they were.
TEST_F(AddPlaceTest, ConfirmingTheTypeAgainAsksForThatTypeAndKeepsItsForm) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  RUN("tap Introdu tipul locației");
  RUN("picker Restaurante");
  RUN("toolbar done");
  RUN("wait 3");
  ASSERT_EQ(screen()->currentLocationType(), 5);
  RUN("tap Restaurante");
  RUN("toolbar done");
  RUN("wait 3");
  EXPECT_EQ(screen()->currentLocationType(), 5);
  EXPECT_EQ(screen()->form().sectionCount(), 14u);
  EXPECT_EQ(section(1), "Restaurante");
  EXPECT_EQ(rowText(1), "Restaurante");
  // Three requests: the form opening, the first choice and the repeat. The last one carries typeId
  // "9".
  EXPECT_EQ(requestsTo(kTypeFieldsPath), 3);
  EXPECT_EQ(lastSent(kTypeFieldsPath, "typeId"), "9");
}

// Stepping back into the type row and on again reconfirms the type. Its fields are requested again
// with the same typeId, and the name typed is kept.
TEST_F(AddPlaceTest, MovingThroughTheTypeRowKeepsTheTypeAndWhatWasTyped) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Hoteluri și pensiuni"));
  RUN("type Vila Pelican");
  RUN("toolbar previous");
  RUN("toolbar next");
  RUN("wait 3");
  // Type 10 keeps its 16-section form.
  EXPECT_EQ(screen()->currentLocationType(), 10);
  EXPECT_EQ(screen()->form().sectionCount(), 16u);
  EXPECT_EQ(section(1), "Hoteluri și pensiuni");
  EXPECT_EQ(section(2), "Vila Pelican");
  EXPECT_EQ(rowText(1), "Hoteluri și pensiuni");
  EXPECT_EQ(rowText(2), "Vila Pelican");
  auto asked = formsSentTo(kTypeFieldsPath);
  ASSERT_EQ(asked.size(), 3u);
  // The pick and its repeat carry the same typeId, 17.
  EXPECT_EQ(asked[1], (FormFields{{"typeId", "17"}}));
  EXPECT_EQ(asked[2], (FormFields{{"typeId", "17"}})) << "the same type, asked again";
}

// Fills every kind of row in type 10's 16-section form and tours it with the toolbar. It then
// checks the request body field by field against what the rows show.
TEST_F(AddPlaceTest, TheNewPlaceCarriesWhatTheRowsShow) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  const std::string typeName = "Hoteluri și pensiuni";
  ASSERT_NO_FATAL_FAILURE(pickType(typeName));
  ASSERT_EQ(screen()->form().sectionCount(), 16u);
  // Every field, every picker (at a title other than its first) and boxes of every group.
  RUN("type Pensiunea Delta");
  RUN("toolbar next");
  RUN("type Camere lângă apă.");
  RUN("toolbar next");
  RUN("picker Tulcea");
  RUN("toolbar next");
  RUN("type Crișan");
  RUN("toolbar next");
  RUN("picker Vilă");
  RUN("toolbar next");
  RUN("picker 3");
  RUN("toolbar next");
  RUN("type Strada Canalului 7");
  RUN("toolbar next");
  RUN("picker Cablu");
  RUN("toolbar next");
  // After the seven filled rows, focus sits on section 10, whose boxes form group 0.
  ASSERT_EQ(screen()->currentSection(), 10);
  RUN("tick Ponton propriu");
  RUN("tick Ghid");
  // Groups 1 and 2 sit at sections 11 and 12 and are reached by touching them.
  screen()->userTouchedSection(11);
  RUN("tick Saună");
  screen()->userTouchedSection(12);
  RUN("tick Mic dejun");
  RUN("tick Parcare");
  screen()->userTouchedSection(13);
  RUN("type 0740111222");
  RUN("toolbar next");
  RUN("type delta@exemplu.ro");
  RUN("toolbar next");
  RUN("type www.exemplu.ro");
  RUN("toolbar next");
  // Next from the last section, 15, wraps round to 1.
  ASSERT_EQ(screen()->currentSection(), 1);
  // Round the whole form twice each way.
  const int rows = static_cast<int>(screen()->form().sectionCount()) - 1;
  for (const char* direction : {"next", "previous", "next", "previous"}) {
    SCOPED_TRACE(direction);
    for (int step = 0; step < rows; ++step) ASSERT_NO_FATAL_FAILURE(moveOn(direction));
    ASSERT_EQ(screen()->currentSection(), 1);
  }
  RUN("toolbar done");
  RUN("wait 3");

  // Each pair is a section and the text its row must still show after the tour; the picker rows
  // keep the titles chosen, not their first ones.
  const std::vector<std::pair<int, std::string>> picked = {
      {1, typeName}, {2, "Pensiunea Delta"}, {4, "Tulcea"}, {6, "Vilă"}, {7, "3"}, {9, "Cablu"}, {15, "www.exemplu.ro"}};
  for (const auto& [n, text] : picked) EXPECT_EQ(rowText(n), text) << "section " << n;
  EXPECT_EQ(tickedOnScreen(0), (std::vector<std::string>{"Ghid", "Ponton propriu"}));
  EXPECT_EQ(tickedOnScreen(1), (std::vector<std::string>{"Saună"}));
  EXPECT_EQ(tickedOnScreen(2), (std::vector<std::string>{"Mic dejun", "Parcare"}));

  finish();
  RUN("expect Felicitări");
  // Bodies travel reduced to ASCII.
  auto sent = [](const std::string& text) { return fm::text::foldToAscii(text); };
  // The type is found from where the type row's text stands in the type list, here Hoteluri și
  // pensiuni.
  const int type = static_cast<int>(std::find(locationTypeNames().begin(), locationTypeNames().end(), rowText(1)) -
                                    locationTypeNames().begin());
  // forRequestOfType maps that position to the id the request carries.
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationTypeId"), std::to_string(TKAddLocationTypeIDs::forRequestOfType(type)));
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationName"), sent(rowText(2)));
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationDescription"), sent(rowText(3)));
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationDistrictId"), districtIdOf(rowText(4)));
  auto fields = fm::json::parse(lastSent(kAddPlaceRoute, "locationFields"));
  ASSERT_TRUE(fields.ok());
  // fieldTableFor gives the county's field number and, for each section sent, its field number
  // inside locationFields.
  const auto& table = TKAddLocationTypeIDs::fieldTableFor(type);
  // The county field carries the district id as well as locationDistrictId.
  EXPECT_EQ((*fields)[std::to_string(table.countyField)].description(), districtIdOf(rowText(4)));
  for (const auto& [n, field] : table.sectionFields) {
    SCOPED_TRACE("section " + std::to_string(n) + ", field " + std::to_string(field));
    fm::Value value = (*fields)[std::to_string(field)];
    // checkBoxPositionOf yields a group's position only for box sections. Their value is a list,
    // and both sides are sorted so that tick order plays no part.
    if (auto position = screen()->form().checkBoxPositionOf(n)) {
      std::vector<std::string> titles;
      for (std::size_t i = 0; i < value.count(); ++i) titles.emplace_back(value.at(i).text());
      std::sort(titles.begin(), titles.end());
      std::vector<std::string> shown;
      for (const auto& title : tickedOnScreen(*position)) shown.push_back(sent(title));
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(titles, shown);
    } else {
      // Every other section's field equals its row text folded to ASCII.
      EXPECT_EQ(value.text(), sent(rowText(n)));
    }
  }
}

// Each broken districts reply ends in the counties-not-loaded alert, never the choose-county one.
// Nothing is left pending and the form's values are kept. Once the stub is cleared, the same form
// goes through.
TEST_F(AddPlaceTest, ARefusedOrMalformedDistrictsReplySaysTheCountiesCouldNotBeLoaded) {
  struct Case {
    const char* name;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"a refusal", 400, R"({"valid":false,"errormessage":"Identificatorul membrului nu este valid."})"},
      {"no districts", 200, R"({"valid":true})"},
      {"districts of the wrong kind", 200, R"({"valid":true,"locationsDistricts":"Tulcea"})"},
      {"an empty list", 200, R"({"valid":true,"locationsDistricts":[]})"},
  };
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the districts reply is replaced; the add-place route is never reached.
    stubReply(kDistrictsPath, c.status, c.body);
    finish();
    RUN("expect Lista județelor nu a putut fi încărcată.");
    EXPECT_FALSE(run("expect Alege județul locației din listă.").ok());
    RUN("alert Ok");
    EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
    EXPECT_EQ(section(2), "Balta de test");
    EXPECT_EQ(section(4), "Constanța");
  }
  // None of the four cases got as far as the add-place request.
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
  clearStub(kDistrictsPath);
  finish();
  RUN("expect Felicitări");
  EXPECT_EQ(requestsTo(kAddPlacePath), 1);
}

// The server's refusals of the place, whatever their shape, are shown and leave the form as
// filled, so finish can be tried again.
TEST_F(AddPlaceTest, ARefusedPlaceIsToldAndTheFormStaysForAnotherFinish) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  // A name of blanks passes the form's check, not the server's.
  ASSERT_NO_FATAL_FAILURE(fillRequired("   "));
  // Checks that no success followed, nothing is pending and the four required texts stay; only the
  // expected name differs between calls.
  auto formStays = [&](const std::string& name) {
    EXPECT_FALSE(run("expect Felicitări").ok());
    EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
    ASSERT_NE(screen()->addLocationStep2(), nullptr);
    EXPECT_EQ(section(2), name);
    EXPECT_EQ(section(3), "Un loc liniștit.");
    EXPECT_EQ(section(4), "Constanța");
    EXPECT_EQ(section(5), "Techirghiol");
  };
  finish();
  RUN("expect Numele locației este obligatoriu");
  formStays("   ");
  RUN("alert Ok");
  // Three deletes rub out the three blanks before the real name is typed.
  screen()->userTouchedSection(2);
  RUN("key delete");
  RUN("key delete");
  RUN("key delete");
  RUN("type Balta de test");
  RUN("toolbar done");

  // A pin outside Romania: the server refuses it, the pin moved back goes.
  RUN("scroll 0 0");
  // The server answers a pin dragged here with its outside-Romania refusal.
  RUN("map drag 48.85 2.35");
  finish();
  RUN("expect Coordonatele locației nu sunt în România.");
  formStays("Balta de test");
  RUN("alert Ok");
  EXPECT_FALSE(run("toolbar done").ok()) << "finish ended the editing: the keyboard is down";
  RUN("scroll 0 0");
  // The pin goes back to a position the server accepted in the whole-flow test.
  RUN("map drag 44.06 28.63");

  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* contentType;
    const char* told;
  };
  // A refusal's own message is shown when it has one. A refusal without one, or a reply of unknown
  // shape, gets the generic not-added message. A non-JSON error page counts as a connection
  // failure.
  const Case cases[] = {
      {"a refusal in the server's words", 200, R"({"valid":false,"errormessage":"Locația există deja."})",
       "application/json", "Locația există deja."},
      {"a refusal without words", 400, R"({"valid":false})", "application/json", "Locația nu a fost adăugată."},
      {"a reply of the wrong shape", 200, R"({"locations":[]})", "application/json", "Locația nu a fost adăugată."},
      {"a page that is no reply", 502, "<html>Bad gateway</html>", "text/html", kConnectionMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stubReply(kAddPlaceRoute, c.status, c.body, c.contentType);
    finish();
    RUN(std::string("expect ") + c.told);
    formStays("Balta de test");
    RUN("alert Ok");
  }
  // With the stub cleared, the reference server accepts the place.
  clearStub(kAddPlaceRoute);
  finish();
  RUN("expect Felicitări");
  auto places = post("/mobileApi/locations/getAllLocations", {{"date", "20140501"}});
  EXPECT_NE(fm::Value(places).description().find("Balta de test"), std::string::npos);
}

// A failed type change keeps type 0 with its 17 sections, its texts, its tick, the pin's icon and
// the county rows. The failure may be a stopped server, a refusal or a reply without field
// definitions. The place then goes as type 0.
TEST_F(AddPlaceTest, AFailedTypeChangeKeepsTheTypeAndItsForm) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  RUN("tick Crap");
  const auto pin = screen()->markerNew()->icon();
  // Touching section 4 moves focus there, so each call also changes the current section.
  const auto countyRows = [&] {
    screen()->userTouchedSection(4);
    auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(screen()->addLocationStep2()->cellForRow({4, 0}));
    // Counts the county titles the picker cell holds, or 0 when no cell comes back.
    return cell ? cell->infos().size() : 0u;
  };
  const std::size_t counties = countyRows();
  ASSERT_GT(counties, 0u);

  enum class Failure { ServerDown, Refusal, WrongShape };
  struct Case {
    const char* name;
    Failure failure;
    const char* told;
  };
  const Case cases[] = {
      {"the server down", Failure::ServerDown, kConnectionMessage},
      {"a refusal", Failure::Refusal, "Tipul de locație nu este disponibil."},
      {"a reply without field definitions", Failure::WrongShape, "Formularul tipului de locație nu a putut fi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets up exactly one of the three failures and undoes it at its end.
    if (c.failure == Failure::ServerDown) stopServer();
    if (c.failure == Failure::Refusal)
      stubReply(kTypeFieldsPath, 400, R"({"valid":false,"errormessage":"Tipul de locație nu este disponibil."})");
    if (c.failure == Failure::WrongShape) stubReply(kTypeFieldsPath, 200, R"({"valid":true})");
    screen()->userTouchedSection(1);
    RUN("picker Restaurante");
    RUN("toolbar done");
    RUN("wait 3");
    RUN(std::string("expect ") + c.told);
    RUN("alert Ok");
    EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
    EXPECT_EQ(screen()->currentLocationType(), 0);
    EXPECT_EQ(screen()->form().sectionCount(), 17u);
    EXPECT_EQ(section(1), "Locuri de pescuit");
    EXPECT_EQ(rowText(1), "Locuri de pescuit");
    EXPECT_EQ(section(2), "Balta de test");
    EXPECT_EQ(section(4), "Constanța");
    EXPECT_EQ(tickedOnScreen(0), (std::vector<std::string>{"Crap"}));
    // Compares the icon with the one taken before any change was tried.
    EXPECT_EQ(screen()->markerNew()->icon(), pin);
    EXPECT_EQ(countyRows(), counties) << "the pickers keep their rows";
    if (c.failure == Failure::ServerDown)
      restartServer();
    else
      clearStub(kTypeFieldsPath);
  }
  finish();
  RUN("expect Felicitări");
  // Sent as type 0: typeId "2", and the Crap tick in field 11 as a one-title list.
  EXPECT_EQ(lastSent(kAddPlaceRoute, "locationTypeId"), "2");
  auto fields = fm::json::parse(lastSent(kAddPlaceRoute, "locationFields"));
  ASSERT_TRUE(fields.ok());
  EXPECT_EQ((*fields)["11"].description(), fm::Value::list({"Crap"}).description());
}

// A refused form request at step one shows the server's message, keeps the pin and opens no form.
// Once the stub is cleared, the next tap opens the form.
TEST_F(AddPlaceTest, ARefusedFormIsToldAndStepOneStays) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  RUN("map longpress 44.05 28.62");
  stubReply(kTypeFieldsPath, 400, R"({"valid":false,"errormessage":"Tipul de locație nu este valid."})");
  RUN("tap Pasul următor");
  RUN("wait 3");
  RUN("expect Tipul de locație nu este valid.");
  RUN("alert Ok");
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  EXPECT_TRUE(screen()->isMarkerOnMap());
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  clearStub(kTypeFieldsPath);
  RUN("tap Pasul următor");
  RUN("wait 3");
  EXPECT_NE(screen()->addLocationStep2(), nullptr);
}

// Without a member record, step one refuses to go on and sends nothing. If the record goes while
// the form is open, the form, the pin and the texts go too.
TEST_F(AddPlaceTest, APhoneWithoutAMemberIsToldAtTheFirstStepAndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  auto& state = ZPTManager::sharedManager();
  // A copy of the member record, put back further down.
  const fm::Value member = state.infoUser();
  // What a sign-out, or a visitor, leaves: no member record (and step one afresh).
  state.changeLogedInUserInfoTo(fm::Value());
  // Runs pending work so the screen sees the change before the press.
  RUN("idle");
  RUN("map longpress 44.05 28.62");
  RUN("tap Pasul următor");
  RUN("expect Cont necesar");
  RUN("expect Intră în cont pentru a adăuga o locație.");
  RUN("alert Ok");
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  EXPECT_EQ(screen()->pendingRequest(), std::nullopt);
  // The refused step made no field request.
  EXPECT_EQ(requestsTo(kTypeFieldsPath), 0);

  // The record gone while the form is open: the form goes with it, and nothing is sent.
  state.changeLogedInUserInfoTo(member);
  RUN("idle");
  RUN("map longpress 44.05 28.62");
  RUN("tap Pasul următor");
  RUN("wait 3");
  ASSERT_NE(screen()->addLocationStep2(), nullptr);
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  fillRequired();
  state.changeLogedInUserInfoTo(fm::Value());
  RUN("idle");
  EXPECT_EQ(screen()->addLocationStep2(), nullptr);
  EXPECT_FALSE(screen()->isMarkerOnMap());
  EXPECT_EQ(section(2), "");
  // The two field requests come from the second opening and the type pick; the refused attempt
  // made none.
  EXPECT_EQ(requestsTo(kTypeFieldsPath), 2);
  EXPECT_EQ(requestsTo(kDistrictsPath), 0);
  EXPECT_EQ(requestsTo(kAddPlacePath), 0);
}

}  // namespace
}  // namespace tk::testing
