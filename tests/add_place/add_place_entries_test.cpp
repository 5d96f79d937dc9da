// What a member types or chooses in the add-place form reaches the server as the rows show it,
// however the member leaves a field, and belongs to the member who typed it. Each scenario runs
// through the booted application against the reference server and reads back what it stored.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/state/zpt_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"
#include "submission/add_location_form/add_location_step2_cell.h"
#include "submission/forms/location_type_form.h"
#include "submission/place_request/add_location_type_ids.h"
#include "tests/add_place/add_place_fixture.h"

namespace tk::testing {
namespace {

// The route that lists every stored place. Both lookups below post to it with the same parameter
// and read the reply's "locations" list.
constexpr const char* kPlacesPath = "/mobileApi/locations/getAllLocations";
// The type-specific value the server keeps the county under (not a field of the form's own).
constexpr const char* kCountyKey = "Judet";

// Scenarios that read back what the reference server stored after a finished add-place form.
// Stored names and descriptions are compared in their ASCII-folded form.
class AddPlaceEntriesTest : public AddPlaceTest {
 protected:
  // The place of that name as the server now keeps it (nothing when it keeps none).
  fm::Value storedPlace(const std::string& name) {
    // A fresh request on every call, so a lookup made after finish sees the place that was just
    // sent.
    fm::Value places = post(kPlacesPath, {{"date", "20000101"}})["locations"];
    // A linear scan that answers the first place whose stored name equals the folded name. A name
    // typed with diacritics still matches the server's ASCII copy.
    for (std::size_t i = 0; i < places.count(); ++i)
      if (places.at(i)["name"].text() == fm::text::foldToAscii(name)) return places.at(i);
    // An empty value, which the scenarios reject with isRecord().
    return fm::Value();
  }

  // How many stored places carry that text in their name or description.
  int storedPlacesMentioning(const std::string& text) {
    // The same listing as storedPlace, searched for raw substrings with no folding.
    fm::Value places = post(kPlacesPath, {{"date", "20000101"}})["locations"];
    int found = 0;
    for (std::size_t i = 0; i < places.count(); ++i) {
      std::string name(places.at(i)["name"].text()), about(places.at(i)["informatii_generale"].text());
      // A place counts once even when the text is in both its name and its description.
      if (name.find(text) != std::string::npos || about.find(text) != std::string::npos) ++found;
    }
    return found;
  }

  // The type's own values of a stored place, sorted, the county left out.
  static std::vector<std::string> specificValues(const fm::Value& place) {
    std::vector<std::string> values;
    fm::Value specific = place["informatii_specifice"];
    // When the specific values are not a dictionary, no values are collected and the result is
    // empty.
    if (const fm::Dict* dict = specific.dictRef())
      for (const auto& key : dict->keys())
        if (key != kCountyKey) values.emplace_back(specific[key].text());
    // Sorting makes the comparison independent of the order in which the server lists its keys.
    std::sort(values.begin(), values.end());
    return values;
  }

  // The step-two cell of a section's first row, without scrolling it into view as rowText does.
  // The result is null when there is no form or when the row is not a step-two cell.
  TKAddLocationStep2Cell* rowCell(int section) {
    auto table = screen()->addLocationStep2();
    return table ? dynamic_cast<TKAddLocationStep2Cell*>(table->cellForRow({section, 0}).get()) : nullptr;
  }

  // Signs out through the account menu and signs in as another member through the sign-in screen.
  void signOutAndInAs(const std::string& email) {
    RUN("toolbar done");
    RUN("drawer right");
    RUN("wait 1");
    RUN("tap @logoutFromAccountBtn");
    RUN("wait 1");
    RUN("tap #212");
    RUN("type \"" + email + "\"");
    RUN("toolbar next");
    RUN("type \"" + std::string(kSeedPassword) + "\"");
    RUN("toolbar done");
    RUN("tap Autentificare");
    RUN("idle");
    RUN("wait 1");
    // The expected id is fixed at 5, whatever email is passed, so this helper only fits the seeded
    // member with that id.
    ASSERT_EQ(ZPTManager::sharedManager().infoUser().last()["id"].intValue(), 5) << "Mihai is signed in";
  }
};

TEST_F(AddPlaceEntriesTest, TheLastFieldTypedCountsWhenFinishIsTappedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Ghizi pentru pescari"));
  ASSERT_NO_FATAL_FAILURE(fillRequired("Ghid Vasile", "Tulcea"));
  // The last section of this type's form. The assertion below confirms that it is the website
  // field before anything is typed.
  const int website = static_cast<int>(screen()->form().sectionCount()) - 1;
  ASSERT_EQ(screen()->form().placeHolders[static_cast<std::size_t>(website)], "Introdu website-ul");
  // Focus is put on the website row directly, and finish is tapped with the keyboard still up. The
  // field is therefore never left by next.
  screen()->userTouchedSection(website);
  RUN("type www.ghidvasile.ro");
  RUN("tap Finalizează");
  RUN("wait 1");
  RUN("expect Felicitări");
  auto fields = fm::json::parse(lastSent(kAddPlaceRoute, "locationFields"));
  ASSERT_TRUE(fields.ok());
  // The value sent under this key must be the text typed just before finish.
  EXPECT_EQ((*fields)["159"].text(), "www.ghidvasile.ro");
  fm::Value place = storedPlace("Ghid Vasile");
  ASSERT_TRUE(place.isRecord());
  std::vector<std::string> values = specificValues(place);
  EXPECT_NE(std::find(values.begin(), values.end(), "www.ghidvasile.ro"), values.end())
      << "the website is kept";
}

TEST_F(AddPlaceEntriesTest, AFieldLeftByATapOnAnotherFieldKeepsItsValue) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Ghizi pentru pescari"));
  RUN("tap Introdu numele locației");
  RUN("type Ghid Ion");
  // Each placeholder tap is preceded by a scroll to that section's row, so its cell is on screen.
  RUN("scroll 4 0");
  RUN("tap Introdu județul");
  RUN("picker Tulcea");
  RUN("toolbar done");
  // section() reads the form's stored values, while rowText() reads what the row's cell shows.
  EXPECT_EQ(section(2), "Ghid Ion");
  EXPECT_EQ(section(4), "Tulcea");
  // rowText scrolls back to row 2, so this checks that the reused cell shows the name again.
  EXPECT_EQ(rowText(2), "Ghid Ion") << "scrolled back, the name is still there";
  // The description and the locality, each left by a tap on the next field.
  screen()->userTouchedSection(3);
  RUN("type Pe Dunare cu barca.");
  RUN("scroll 5 0");
  RUN("tap Introdu localitatea");
  RUN("type Isaccea");
  RUN("scroll 6 0");
  // This tap leaves the locality; no further field is typed before the checks and finish.
  RUN("tap Introdu telefonul");
  EXPECT_EQ(section(3), "Pe Dunare cu barca.");
  EXPECT_EQ(section(5), "Isaccea");
  finish();
  RUN("expect Felicitări");
  fm::Value place = storedPlace("Ghid Ion");
  ASSERT_TRUE(place.isRecord());
  EXPECT_EQ(place["informatii_generale"].text(), "Pe Dunare cu barca.");
  EXPECT_EQ(place["informatii_specifice"][kCountyKey].text(), "Tulcea");
  EXPECT_EQ(place["informatii_specifice"]["Localitate"].text(), "Isaccea");
}

TEST_F(AddPlaceEntriesTest, PickersPassedOverStayEmptyAndOnlyAChoiceIsSent) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  ASSERT_NO_FATAL_FAILURE(fillRequired("Balta Alegerilor", "Tulcea"));
  // Water, fishing rule, fee and access road, passed over with the toolbar.
  struct Picker {
    int section;
    std::string field;
  };
  const std::vector<Picker> pickers = {{8, "37"}, {9, "38"}, {11, "31"}};
  screen()->userTouchedSection(8);
  // Each next passes over one row without turning its wheel.
  for (int step = 0; step < 4; ++step) RUN("toolbar next");
  for (const auto& p : pickers) {
    // Both the stored value and the row's visible text must stay empty for a picker that was only
    // passed over.
    EXPECT_EQ(section(p.section), "") << "section " << p.section;
    EXPECT_EQ(rowText(p.section), "") << "section " << p.section;
  }
  // The fishing rule chosen, then put back to no choice with the wheel's empty row; the water
  // chosen by turning the wheel and confirming with done.
  screen()->userTouchedSection(9);
  auto* rule = rowCell(9);
  ASSERT_NE(rule, nullptr);
  // At least three rows are needed because the third one, index 2, is chosen below.
  ASSERT_GE(rule->infos().size(), 3u);
  EXPECT_EQ(rule->infos().front(), "") << "an empty first row";
  RUN("picker " + rule->infos()[2]);
  // Leaving the rule row with previous must keep the wheel's choice.
  RUN("toolbar previous");
  EXPECT_EQ(section(9), rule->infos()[2]);
  auto* water = rowCell(8);
  ASSERT_NE(water, nullptr);
  // at() throws if the water wheel has fewer than three rows, which fails the test.
  const std::string chosenWater = water->infos().at(2);
  RUN("picker " + chosenWater);
  RUN("toolbar next");
  // The second choice of the rule is made on the same wheel after next returns to it. The checks
  // below expect it to end as no choice.
  RUN("picker —");
  RUN("toolbar done");
  EXPECT_EQ(section(8), chosenWater);
  EXPECT_EQ(section(9), "");
  finish();
  RUN("expect Felicitări");
  auto fields = fm::json::parse(lastSent(kAddPlaceRoute, "locationFields"));
  ASSERT_TRUE(fields.ok());
  // What is sent is the ASCII-folded form of the visible title.
  EXPECT_EQ((*fields)["37"].text(), fm::text::foldToAscii(chosenWater));
  // Unchosen pickers are still sent, but with an empty string.
  EXPECT_EQ((*fields)["38"].text(), "");
  EXPECT_EQ((*fields)["31"].text(), "");
  fm::Value place = storedPlace("Balta Alegerilor");
  ASSERT_TRUE(place.isRecord());
  fm::Value specific = place["informatii_specifice"];
  EXPECT_EQ(specific["Apa"].text(), fm::text::foldToAscii(chosenWater));
  // On the server, the unchosen ones are absent as keys, not stored as empty values.
  for (const char* never : {"Regim de pescuit", "Drum de acces", "Taxa"})
    EXPECT_TRUE(specific[never].isAbsent()) << never << " was never chosen";
}

TEST_F(AddPlaceEntriesTest, TheNextMemberFindsNoneOfThePreviousMembersDraft) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Cluburi și asociații"));
  // After pickType the focus is on the name row, so these texts go into sections 2 and 3 without a
  // tap.
  RUN("type Clubul lui Ion - secret");
  RUN("toolbar next");
  RUN("type Doar pentru Ion.");
  RUN("toolbar next");
  ASSERT_EQ(section(2), "Clubul lui Ion - secret");

  ASSERT_NO_FATAL_FAILURE(signOutAndInAs("mihai.georgescu@example.com"));
  // Back on the add-place tab, which starts again from its hint.
  RUN("expect Cum adaugi un pin?");
  RUN("alert Ok");
  RUN("drawer close");
  RUN("wait 1");
  RUN("tab 2");
  RUN("wait 0.5");
  // No step-two table means the tab is back at step one. Together with the marker and description
  // checks, this shows that the draft was discarded.
  EXPECT_EQ(screen()->addLocationStep2(), nullptr) << "step one";
  EXPECT_FALSE(screen()->isMarkerOnMap());
  EXPECT_EQ(screen()->markerNew(), nullptr);
  for (std::size_t i = 0; i < screen()->sectionsInfos().count(); ++i)
    EXPECT_EQ(screen()->sectionsInfos().at(i).description(), "") << "section " << i;
  // The alert answered here comes before toForm places a new pin.
  RUN("tap Pasul următor");
  RUN("expect Adaugă locație");
  RUN("alert Ok");

  // Mihai's own place: only his text, under his name.
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Cluburi și asociații"));
  // The rows of the new form must show none of the previous member's text.
  EXPECT_EQ(rowText(2), "");
  EXPECT_EQ(rowText(3), "");
  // fillRequired starts typing at once, so focus is put on the name row first.
  screen()->userTouchedSection(2);
  ASSERT_NO_FATAL_FAILURE(fillRequired("Clubul lui Mihai", "Tulcea"));
  finish();
  RUN("expect Felicitări");
  fm::Value place = storedPlace("Clubul lui Mihai");
  ASSERT_TRUE(place.isRecord());
  // fillRequired typed this description, and the server keeps it ASCII-folded.
  EXPECT_EQ(place["informatii_generale"].text(), "Un loc linistit.");
  // Raw substring searches over every stored place, so nothing of the first member's draft may
  // have been sent by the second.
  EXPECT_EQ(storedPlacesMentioning("Ion - secret"), 0);
  EXPECT_EQ(storedPlacesMentioning("Doar pentru Ion"), 0);
  // Ownership is checked through the server's log, not through the stored place.
  auto log = serverLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("adăugată de membrul 5.") != std::string::npos;
  })) << "Mihai (5) owns it";
}

TEST_F(AddPlaceEntriesTest, ACastAfterACastWithoutAPositionPinsThePhonesPosition) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  // With no simulated position, the first cast must fail with the alert, and the detector must be
  // listening again afterwards.
  RUN("location off");
  RUN("cast");
  RUN("wait 1");
  RUN("expect Poziția telefonului nu este cunoscută");
  RUN("alert Ok");
  EXPECT_TRUE(screen()->listener()->isListening()) << "the detector listens again";
  RUN("location 45.18 28.79");
  // The second cast uses the position set just before it, and a pin appears at its latitude.
  RUN("cast");
  RUN("wait 1");
  ASSERT_TRUE(screen()->isMarkerOnMap());
  EXPECT_DOUBLE_EQ(screen()->markerNew()->position().latitude, 45.18);
  // There is no toForm here: the cast placed the pin, so next leads straight to the form.
  RUN("tap Pasul următor");
  RUN("wait 3");
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  ASSERT_NO_FATAL_FAILURE(fillRequired("Balta de la lanseta", "Tulcea"));
  finish();
  RUN("expect Felicitări");
  fm::Value place = storedPlace("Balta de la lanseta");
  ASSERT_TRUE(place.isRecord());
  // The stored coordinates are text. std::stod throws on non-numeric text, which fails the test.
  EXPECT_NEAR(std::stod(std::string(place["gps_lat"].text())), 45.18, 1e-6);
  EXPECT_NEAR(std::stod(std::string(place["gps_long"].text())), 28.79, 1e-6);
}

TEST_F(AddPlaceEntriesTest, AnotherTypeKeepsWhatEveryFormAsksFor) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[0]));
  ASSERT_NO_FATAL_FAILURE(fillRequired("Balta Schimbata", "Tulcea"));
  screen()->userTouchedSection(10);  // the fee: type 0's own
  RUN("type 20 lei");
  RUN("toolbar next");
  // Through the poachers' form, which asks for the locality one section later, to the guides'.
  struct Step {
    int type;
    int locality;
  };
  // Type 14 keeps the locality in section 6 and type 2 keeps it in section 5. The kept values must
  // follow the locality to its new section.
  for (const Step& step : {Step{14, 6}, Step{2, 5}}) {
    SCOPED_TRACE(step.type);
    // Section 1 is the type row; its picker choice and done reload the form.
    screen()->userTouchedSection(1);
    RUN("picker " + locationTypeNames()[static_cast<std::size_t>(step.type)]);
    RUN("toolbar done");
    RUN("wait 3");
    ASSERT_EQ(screen()->currentLocationType(), step.type);
    EXPECT_EQ(section(2), "Balta Schimbata");
    // The form keeps the description as typed; only the server's copy is folded.
    EXPECT_EQ(section(3), "Un loc liniștit.");
    EXPECT_EQ(section(4), "Tulcea");
    EXPECT_EQ(section(step.locality), "Techirghiol");
    EXPECT_EQ(rowText(2), "Balta Schimbata");
    EXPECT_EQ(rowText(step.locality), "Techirghiol");
    // Every other section from 5 on must start empty, including whatever now sits where the fee
    // was typed under type 0.
    for (int other = 5; other < static_cast<int>(screen()->form().sectionCount()); ++other)
      if (other != step.locality) {
        EXPECT_EQ(section(other), "") << "section " << other << " starts empty";
      }
  }
  finish();
  RUN("expect Felicitări");
  fm::Value place = storedPlace("Balta Schimbata");
  ASSERT_TRUE(place.isRecord());
  EXPECT_EQ(place["type_name"].text(), "Ghizi pentru pescari");
  EXPECT_EQ(place["informatii_generale"].text(), "Un loc linistit.");
  EXPECT_EQ(place["informatii_specifice"][kCountyKey].text(), "Tulcea");
  // The county is left out by specificValues, so the locality must be the only specific value kept
  // after the two changes of type.
  EXPECT_EQ(specificValues(place), (std::vector<std::string>{"Techirghiol"})) << "nothing of the fee";
}

TEST_F(AddPlaceEntriesTest, AnEventShowsOnlyTheRowsItSends) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  ASSERT_NO_FATAL_FAILURE(toForm());
  ASSERT_NO_FATAL_FAILURE(pickType("Evenimente"));
  const auto& placeholders = screen()->form().placeHolders;
  // This type's form has no website row.
  EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), "Introdu website-ul"), 0);
  ASSERT_NO_FATAL_FAILURE(fillRequired("Concursul de primavara", "Tulcea"));
  std::vector<std::string> typed;
  // Section 5 is the locality filled by fillRequired, so typing starts at 6.
  for (int s = 6; s < static_cast<int>(screen()->form().sectionCount()); ++s) {
    typed.push_back("Evenimentul " + std::to_string(s));
    screen()->userTouchedSection(s);
    RUN("type " + typed.back());
    RUN("toolbar next");
  }
  for (int s = 5; s < static_cast<int>(screen()->form().sectionCount()); ++s)
    EXPECT_NE(rowText(s), "") << "section " << s;
  finish();
  RUN("expect Felicitări");
  // The locality typed by fillRequired is also sent, so it joins the expected values before both
  // lists are sorted.
  typed.push_back("Techirghiol");
  std::sort(typed.begin(), typed.end());
  fm::Value place = storedPlace("Concursul de primavara");
  ASSERT_TRUE(place.isRecord());
  EXPECT_EQ(specificValues(place), typed) << "every row shown is kept, and nothing else";
}

// Every type's form filled in, each field left in another way, then what the server keeps
// compared with what the rows showed before finish.
TEST_F(AddPlaceEntriesTest, EveryTypesPlaceIsStoredAsItsRowsShowedItHoweverItsFieldsWereLeft) {
  ASSERT_NO_FATAL_FAILURE(bootToAddPlace());
  // Count is only a bound for cycling through the ways of leaving a field.
  enum class Leave { Toolbar, TapOnNext, KeyboardClosed, ScreenAway, Count };
  // The counter runs across every section of every type. Successive fields are left in different
  // ways, and the pattern shifts from one type to the next.
  int way = 0;
  for (int type = 0; type < LocationTypeIndex::Count; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    ASSERT_NO_FATAL_FAILURE(toForm());
    ASSERT_NO_FATAL_FAILURE(pickType(locationTypeNames()[static_cast<std::size_t>(type)]));
    ASSERT_EQ(screen()->currentLocationType(), type);
    // A copy of the form taken before filling, so the loop reads one fixed layout.
    const LocationTypeForm form = screen()->form();
    const int last = static_cast<int>(form.sectionCount()) - 1;
    const std::string name = "Locul " + std::to_string(type) + " al formularului";
    for (int s = 2; s <= last; ++s) {
      SCOPED_TRACE("section " + std::to_string(s));
      screen()->userTouchedSection(s);
      // A group of boxes has its first title ticked and skips the leaving step. The counter for
      // ways of leaving does not advance for it.
      if (auto position = form.checkBoxPositionOf(s)) {
        auto group = screen()->checkBoxView(*position);
        ASSERT_NE(group, nullptr);
        if (!group->infos().empty()) RUN("tick " + group->infos().front());
        continue;
      }
      if (form.pickerTypeOf(s)) {
        auto* cell = rowCell(s);
        ASSERT_NE(cell, nullptr);
        // Section 4 is the county and gets a fixed choice. Other pickers take their second row,
        // since earlier scenarios show that a wheel's first row can be empty. A wheel with a
        // single row gets no choice.
        if (s == 4)
          RUN("picker Tulcea");
        else if (cell->infos().size() > 1)
          RUN("picker " + cell->infos()[1]);
      } else {
        // The name is the unique text the place is looked up by. Every other text field gets a
        // text made of its type and section.
        RUN("type \"" + (s == 2 ? name : "T" + std::to_string(type) + " S" + std::to_string(s)) + "\"");
      }
      // The last field is left only by the tap on finish below.
      if (s == last) break;  // left by the tap on finish
      auto leave = static_cast<Leave>(way++ % static_cast<int>(Leave::Count));
      // The description shows no placeholder to tap.
      const bool nextIsField = !form.checkBoxPositionOf(s + 1) && s + 1 != 3;
      // When the next row is the description or a group of boxes, a tap on next is replaced by the
      // toolbar's next in the final branch.
      if (leave == Leave::TapOnNext && nextIsField) {
        RUN("scroll " + std::to_string(s + 1) + " 0");
        RUN("tap " + form.placeHolders[static_cast<std::size_t>(s + 1)]);
      } else if (leave == Leave::KeyboardClosed) {
        RUN("toolbar done");
      } else if (leave == Leave::ScreenAway) {
        // Another tab taken while the keyboard is up (the driver's tab bar is under it).
        rootTabs()->setSelectedIndex(1);
        RUN("idle");
        rootTabs()->setSelectedIndex(2);
        RUN("idle");
      } else {
        RUN("toolbar next");
      }
    }
    // finish() is not used, since the last section already has the focus.
    RUN("tap Finalizează");
    RUN("wait 1");

    // What the rows show now, as the member reads them before the answer comes.
    std::vector<std::string> shown;
    // Rows are read before the success alert is answered, since the form then returns to step one
    // (see the second alert below).
    for (int s = 5; s <= last; ++s) {
      if (auto position = form.checkBoxPositionOf(s)) {
        // Ticked titles are folded to match the server's ASCII copy.
        for (const auto& title : tickedOnScreen(*position)) shown.push_back(fm::text::foldToAscii(title));
      } else if (std::string text = rowText(s); !text.empty()) {
        shown.push_back(fm::text::foldToAscii(text));
      }
    }
    std::sort(shown.begin(), shown.end());
    const std::string shownName = rowText(2), shownAbout = rowText(3), shownCounty = rowText(4);
    RUN("expect Felicitări");
    RUN("alert Ok");
    RUN("alert Ok");  // the hint of the new step one

    fm::Value place = storedPlace(name);
    ASSERT_TRUE(place.isRecord());
    EXPECT_EQ(shownName, name);
    EXPECT_EQ(place["informatii_generale"].text(), fm::text::foldToAscii(shownAbout));
    // The county is compared as the row shows it, without folding.
    EXPECT_EQ(place["informatii_specifice"][kCountyKey].text(), shownCounty);
    // Both lists are sorted folded texts, so every value shown from section 5 on must be stored,
    // and nothing more.
    EXPECT_EQ(specificValues(place), shown);
  }
}

}  // namespace
}  // namespace tk::testing
