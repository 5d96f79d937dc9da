// New places of every type, built from the reference server's own field definitions and
// districts (the shipped seed) and posted with the application's request client, as the
// add-place flow will: form fields (11), districts (12), the new place (10), then the places
// update (2) that brings it back.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/net/request_type.h"
#include "core/state/zpt_manager.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "submission/forms/custom_check_box_view.h"
#include "submission/forms/location_type_form.h"
#include "submission/forms/picker_view_data.h"
#include "submission/place_request/add_location_type_ids.h"
#include "tests/net/recording_screen.h"
#include "tests/net/run_loop_wait.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

// The shared scenario set-up (fresh home, the build's bundle, the shipped seed on an in-process
// server), without booting the screens: the requests go out as the add-place flow sends them.
class NewPlaceEndToEndTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fm::overrideServerHost(serverAddress().substr(std::string("http://").size()));
  }
  void TearDown() override {
    // Let go of the client's kept-alive connections first: the server waits for them to close.
    fm::net::setDefaultClient(nullptr);
    ScenarioTest::TearDown();
  }

  // One request through a fresh manager and communicator, as a screen sends it; its reply.
  fm::Value ask(int type, fm::Value userInfo = fm::Value()) {
    auto screen = std::make_shared<fm::testing::RecordingScreen>();
    fm::testing::startRequest(screen, type, std::move(userInfo));
    EXPECT_TRUE(fm::testing::runUntil([&] { return screen->journal().answers() > 0; }))
        << "request " << type << " got no answer";
    EXPECT_TRUE(screen->journal().failures.empty())
        << "request " << type << ": "
        << (screen->journal().failures.empty() ? "" : screen->journal().failures[0].description());
    return screen->journal().replies.empty() ? fm::Value() : screen->journal().replies.front();
  }

  void signIn() {
    const fm::Value reply =
        ask(RequestType::EmailSignIn, fm::Value::dict({{"email", kSeedEmail}, {"password", kSeedPassword}}));
    ASSERT_TRUE(reply["valid"].boolValue());
    ZPTManager::sharedManager().changeLogedInUserInfoTo(reply["user"]);
  }
};

// The form of a type filled in by a member: a first pick in every picker (the county picked by
// name), the first two boxes of every group ticked, every text section typed.
struct FilledForm {
  fm::Value sectionsInfos = fm::Value::newList();
  std::vector<std::shared_ptr<tk::TKCheckBoxView>> groups;
};

FilledForm fillIn(int type, const std::string& county, int n) {
  const tk::LocationTypeForm form = tk::TKAddLocationFieldType::cellsFor(type);
  FilledForm filled;
  for (int i = 0; i < 18; ++i) filled.sectionsInfos.append("");
  auto set = [&](int section, fm::Value v) { filled.sectionsInfos.mutableList()->set(std::size_t(section), std::move(v)); };
  for (int type : form.checkBoxTypes) filled.groups.push_back(tk::TKCustomCheckBoxView::viewForType(type));

  for (int s = 1; s < int(form.sectionCount()); ++s) {
    if (auto picker = form.pickerTypeOf(s)) {
      const auto rows = tk::TKPickerViewData::dataFor(*picker);
      EXPECT_FALSE(rows.empty() || rows.front().empty()) << "type " << type << " section " << s << " has no rows";
      if (*picker == tk::PickerType::LocationType) set(s, rows.at(std::size_t(type)));
      else if (*picker == tk::PickerType::County) set(s, county);
      else if (!rows.empty()) set(s, rows.front());
    } else if (auto position = form.checkBoxPositionOf(s)) {
      auto& group = filled.groups.at(std::size_t(*position));
      EXPECT_GE(group->checkButtons().size(), 2u) << "type " << type << " section " << s;
      for (std::size_t b = 0; b < 2 && b < group->checkButtons().size(); ++b)
        group->touchedButton(*group->checkButtons()[b]->button());
      set(s, group->selectedInfo());
    } else if (s == 2) {
      set(s, "Locul nou " + std::to_string(n) + " - Tăul Mare");
    } else if (s == 10 && type == 0) {
      // the fee, left empty: optional sections still travel, as empty texts
    } else {
      set(s, "Secțiunea " + std::to_string(s) + " & 100% „adevărat”");
    }
  }
  set(0, fm::Value::dict({{"longitude", 28.60 + 0.01 * n}, {"latitude", 44.20}}));
  return filled;
}

TEST_F(NewPlaceEndToEndTest, PlacesOfEveryTypeBuiltFromTheServersDefinitionsArriveInTheNextUpdate) {
  auto& state = ZPTManager::sharedManager();
  ASSERT_NO_FATAL_FAILURE(signIn());

  std::map<std::string, int> sentTypeOfName;
  for (int type = 0; type < tk::LocationTypeIndex::Count; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    // The form fields of the type, then the form built from them.
    const fm::Value fieldsReply = ask(tk::RequestType::PlaceTypeFields,
                                      fm::Value::dict({{"locationID", std::to_string(
                                                                          tk::TKAddLocationTypeIDs::forRequestOfType(type))}}));
    state.setLocationsTypeFields(fieldsReply["locationsTypeFields"]);
    ASSERT_GT(state.locationsTypeFields().count(), 0u);
    const auto counties = tk::TKPickerViewData::dataFor(tk::PickerType::County);
    EXPECT_EQ(counties.size(), 42u);
    const std::string county = counties.at(std::size_t(type) % counties.size());
    FilledForm filled = fillIn(type, county, type);

    // The member finishes: the districts, then the new place.
    state.setDistrictIDs(ask(tk::RequestType::Districts)["locationsDistricts"]);
    auto info = tk::TKAddLocationTypeIDs::arrayTypeIDFor(filled.sectionsInfos, type);
    ASSERT_TRUE(info.ok()) << info.error().description();
    if (type == 0) {
      EXPECT_EQ((*info)["locationFields"]["8"], fm::Value("")) << "the empty fee travels";
    }
    const fm::Value added = ask(tk::RequestType::NewPlace, *info);
    ASSERT_TRUE(added["valid"].boolValue()) << added["errormessage"].text();
    const fm::Value place = added["locations"].at(0);
    EXPECT_EQ(place["informatii_specifice"]["Judet"].text(), county) << "the county travels as its id";
    sentTypeOfName[std::string(place["name"].text())] = type;
  }
  ASSERT_EQ(sentTypeOfName.size(), 15u);

  // The next places update brings every one of them back, with what the member chose.
  state.setLocationsUpdate(fm::Date::now());
  const fm::Value update = ask(tk::RequestType::PlacesUpdate);
  std::map<std::string, fm::Value> arrived;
  for (std::size_t i = 0; i < update["locations"].count(); ++i)
    arrived[std::string(update["locations"].at(i)["name"].text())] = update["locations"].at(i);
  for (const auto& [name, type] : sentTypeOfName) EXPECT_EQ(arrived.count(name), 1u) << name;

  const fm::Value fishing = arrived["Locul nou 0 - Taul Mare"];
  ASSERT_TRUE(fishing.isRecord());
  const fm::Value specific = fishing["informatii_specifice"];
  EXPECT_EQ(specific["Judet"].text(), "Alba");
  EXPECT_EQ(specific["Pesti"].text(), "Crap, Caras") << "the first two boxes ticked";
  EXPECT_TRUE(specific["Taxa"].isAbsent()) << "an empty fee names nothing";
  EXPECT_EQ(specific["Localitate"].text(), "Sectiunea 5 & 100% ?adevarat?");
  EXPECT_EQ(specific["Apa"].text(), "Lac natural");
  EXPECT_EQ(fishing["type_name"].text(), "Locuri de pescuit");

  const fm::Value poaching = arrived["Locul nou 14 - Taul Mare"];
  ASSERT_TRUE(poaching.isRecord());
  EXPECT_EQ(poaching["informatii_specifice"]["Tip braconaj"].text(), "Plase, Curent electric");
  EXPECT_EQ(poaching["informatii_specifice"]["Localitate"].text(), "Sectiunea 6 & 100% ?adevarat?");
}

TEST_F(NewPlaceEndToEndTest, ACountyTheServerDoesNotKnowBuildsNoRequest) {
  auto& state = ZPTManager::sharedManager();
  ASSERT_NO_FATAL_FAILURE(signIn());
  state.setLocationsTypeFields(ask(tk::RequestType::PlaceTypeFields, fm::Value::dict({{"locationID", "2"}}))["locationsTypeFields"]);
  state.setDistrictIDs(ask(tk::RequestType::Districts)["locationsDistricts"]);
  ASSERT_EQ(state.districtIDs().count(), 42u);
  for (const char* county : {"Constanta", "constanța", "", "Județul Nou"}) {
    auto info = tk::TKAddLocationTypeIDs::arrayTypeIDFor(fillIn(0, county, 0).sectionsInfos, 0);
    ASSERT_FALSE(info.ok()) << county;
    EXPECT_EQ(info.error().code, tk::NewLocationError::NoDistrict) << county;
  }
  EXPECT_TRUE(tk::TKAddLocationTypeIDs::arrayTypeIDFor(fillIn(0, "Constanța", 0).sectionsInfos, 0).ok());
}

}  // namespace
}  // namespace tk::testing
