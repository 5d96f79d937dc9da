#pragma once

// The add-place flow as a member drives it through the booted application against the reference
// server: the shared set-up and the steps the scenarios are made of.

#include <algorithm>
#include <string>
#include <vector>

#include "core/state/zpt_manager.h"
#include "platform/device/location.h"
#include "platform/ui/table_view.h"
#include "submission/add_location/add_locations_view_controller.h"
#include "submission/add_location_form/add_location_step2_cell.h"
#include "submission/forms/location_type_form.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {

inline constexpr const char* kAddPlacePath = "/index.php";
inline constexpr const char* kDistrictsPath = "/mobileApi/locations/getAllLocationDistricts";
inline constexpr const char* kTypeFieldsPath = "/mobileApi/locations/getAllLocationTypeFields";
// The route the add-place request reaches (its forms and stubs go by it).
inline constexpr const char* kAddPlaceRoute = "/mobileApi/locations/addLocation";
inline constexpr const char* kConnectionMessage = "Probleme cu conexiunea la internet.";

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

  // From the name on, every required section and the county, each confirmed with next.
  void fillRequired(const std::string& name = "Balta de test", const std::string& county = "Constanța") {
    RUN("type \"" + name + "\"");
    RUN("toolbar next");
    RUN("type Un loc liniștit.");
    RUN("toolbar next");
    RUN("picker " + county);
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

  // What the row of a section shows, scrolled into view: its field's (or description's) text.
  std::string rowText(int n) {
    auto table = screen()->addLocationStep2();
    if (!table) return "<no form>";
    table->scrollToRow({n, 0}, fm::ui::ScrollPosition::Top, false);
    auto cell = std::dynamic_pointer_cast<TKAddLocationStep2Cell>(table->cellForRow({n, 0}));
    return cell ? cell->currentText() : "<no row>";
  }

  // The titles of the ticked boxes of a group, as its boxes show them, sorted.
  std::vector<std::string> tickedOnScreen(int position) {
    std::vector<std::string> titles;
    if (auto group = screen()->checkBoxView(position))
      for (const auto& box : group->checkButtons())
        if (box->button() && box->button()->state() == 0 && box->labelTitle())
          titles.push_back(box->labelTitle()->text());
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  // The last value a request to `path` carried under `key`.
  std::string lastSent(const std::string& path, const std::string& key) {
    auto forms = formsSentTo(path);
    if (forms.empty()) return "<nothing sent>";
    for (const auto& [k, v] : forms.back())
      if (k == key) return v;
    return "<no " + key + ">";
  }

  // The id of a county as the server's districts list has it.
  std::string districtIdOf(const std::string& county) {
    fm::Value member = ZPTManager::sharedManager().infoUser().last()["id"];
    fm::Value reply = post(kDistrictsPath, {{"userId", fm::Value(member).description()}, {"date", "20000101"}});
    fm::Value districts = reply["locationsDistricts"];
    for (std::size_t i = 0; i < districts.count(); ++i)
      if (districts.at(i)["name"].text() == county) return districts.at(i)["id"].description();
    return "<no district " + county + ">";
  }

  // Moves the focus one row on in a direction ("next" or "previous"), as a member does: with the
  // toolbar from a field, by touching the neighbouring row from a group of boxes (which has no
  // keyboard). A type confirmed on the way is waited for.
  void moveOn(const std::string& direction) {
    int current = screen()->currentSection();
    if (screen()->form().checkBoxPositionOf(current)) {
      int last = static_cast<int>(screen()->form().sectionCount()) - 1;
      screen()->userTouchedSection(direction == "next" ? (current >= last ? 1 : current + 1)
                                                       : (current <= 1 ? last : current - 1));
    } else {
      RUN("toolbar " + direction);
    }
    if (current == 1) RUN("wait 3");  // the type's form comes again, under the loader
  }
};

}  // namespace tk::testing
