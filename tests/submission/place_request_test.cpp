// The add-place request's values: the fixed keys, the member's id, the district found from the
// county text, and each form section under its field number.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/state/zpt_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "submission/forms/custom_check_box_view.h"
#include "submission/forms/location_type_form.h"
#include "submission/forms/picker_view_data.h"
#include "submission/place_request/add_location_type_ids.h"

namespace {

using tk::TKAddLocationTypeIDs;
namespace Error = tk::NewLocationError;

fm::Value districtList() {
  return fm::Value::list({
      fm::Value::dict({{"id", 3}, {"name", "Argeș"}}),
      fm::Value::dict({{"id", 14}, {"name", "Cluj"}}),
      fm::Value::dict({{"id", 15}, {"name", "Constanța"}}),
      fm::Value::dict({{"id", 25}, {"name", "Iași"}}),
      fm::Value::dict({{"id", 31}, {"name", "Olt"}}),
      fm::Value::dict({{"id", 33}, {"name", "Satu Mare"}}),
      fm::Value::dict({{"id", "40"}, {"name", "Vaslui"}}),
  });
}

class PlaceRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    auto& state = tk::ZPTManager::sharedManager();
    // A sign-in reply's "user": the member's dictionary is the list's last element.
    state.setInfoUser(fm::Value::list({fm::Value::dict({{"id", 1}}), fm::Value::dict({{"id", 42}, {"nume", "Ion"}})}));
    state.setDistrictIDs(districtList());
    state.setLocationsTypeFields(fm::Value());
  }
  void TearDown() override {
    auto& state = tk::ZPTManager::sharedManager();
    state.setInfoUser(fm::Value());
    state.setDistrictIDs(fm::Value());
    state.setLocationsTypeFields(fm::Value());
  }

  // The 18 form values as the flow keeps them: empty texts, the pin at 0, the given sections.
  static fm::Value form(std::initializer_list<std::pair<int, fm::Value>> sections) {
    fm::Value infos = fm::Value::newList();
    for (int i = 0; i < 18; ++i) infos.append("");
    infos.mutableList()->set(0, fm::Value::dict({{"longitude", 28.6348}, {"latitude", 44.1734}}));
    for (const auto& [section, value] : sections) infos.mutableList()->set(std::size_t(section), value);
    return infos;
  }
};

TEST_F(PlaceRequestTest, EachTypeHasItsServerNumber) {
  const int expected[] = {2, 3, 4, 5, 8, 9, 10, 12, 13, 14, 17, 18, 19, 21, 23};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(TKAddLocationTypeIDs::forRequestOfType(i), expected[i]) << i;
  for (int i : {15, 99, -1}) EXPECT_EQ(TKAddLocationTypeIDs::forRequestOfType(i), 2) << i;
}

TEST_F(PlaceRequestTest, AFishingPlaceSendsThirteenFieldsWithTheDistrictForTheCounty) {
  const fm::Value fish = fm::Value::list({"Șalău", "Crap"});
  const fm::Value infos = form({{1, "Locuri de pescuit"},
                                {2, "Balta Tăul"},
                                {3, "Apă limpede, mal curat."},
                                {4, "Constanța"},
                                {5, "Ovidiu"},
                                {6, fish},
                                {7, fm::Value::newList()},  // nothing ticked
                                {8, "Baltă"},
                                {9, "Prinde și eliberează"},
                                {11, "Asfaltat"},
                                {12, fm::Value::list({"Parcare"})},
                                {14, "0722 000 000"}});
  auto built = TKAddLocationTypeIDs::arrayTypeIDFor(infos, 0);
  ASSERT_TRUE(built.ok()) << built.error().description();
  const fm::Value& info = *built;
  EXPECT_EQ(info.dictRef()->keys(),
            (std::vector<std::string>{"userId", "locationName", "locationDescription", "locationGpsLat",
                                      "locationGpsLong", "locationTypeId", "locationDistrictId", "locationZoomLevel",
                                      "locationRequireDate", "locationStopDate", "locationFields"}));
  EXPECT_EQ(info["userId"], fm::Value(42));
  EXPECT_EQ(info["locationName"].text(), "Balta Tăul");
  EXPECT_EQ(info["locationDescription"].text(), "Apă limpede, mal curat.");
  EXPECT_TRUE(info["locationGpsLat"].isDouble());
  EXPECT_DOUBLE_EQ(info["locationGpsLat"].doubleValue(), 44.1734);
  EXPECT_TRUE(info["locationGpsLong"].isDouble());
  EXPECT_DOUBLE_EQ(info["locationGpsLong"].doubleValue(), 28.6348);
  EXPECT_EQ(info["locationTypeId"], fm::Value("2"));
  EXPECT_EQ(info["locationDistrictId"], fm::Value(15));
  EXPECT_EQ(info["locationZoomLevel"], fm::Value("14"));
  EXPECT_EQ(info["locationRequireDate"], fm::Value("none"));
  EXPECT_EQ(info["locationStopDate"], fm::Value("none"));

  const fm::Value expected = fm::Value::dict({
      {"9", 15},  // the county travels only as its district's id
      {"10", "Ovidiu"},
      {"11", fm::Value::list({"Șalău", "Crap"})},
      {"183", fm::Value::newList()},
      {"37", "Baltă"},
      {"38", "Prinde și eliberează"},
      {"8", ""},  // optional sections left empty still travel
      {"31", "Asfaltat"},
      {"12", fm::Value::list({"Parcare"})},
      {"13", ""},
      {"14", "0722 000 000"},
      {"157", ""},
      {"69", ""},
  });
  EXPECT_EQ(info["locationFields"], expected);
  EXPECT_EQ(info["locationFields"].count(), 13u);

  fish.append("Biban");  // a tick after the request was built does not reach it
  EXPECT_EQ(info["locationFields"]["11"].count(), 2u);
}

TEST_F(PlaceRequestTest, APoachingPlaceSendsThreeFieldsUnderTheNumbersItShares) {
  const fm::Value infos = form({{2, "Cot"}, {3, "Plase la mal"}, {4, "Olt"}, {5, fm::Value::list({"Plase"})}, {6, "Slatina"}});
  auto built = TKAddLocationTypeIDs::arrayTypeIDFor(infos, 14);
  ASSERT_TRUE(built.ok()) << built.error().description();
  EXPECT_EQ((*built)["locationTypeId"], fm::Value("23"));
  EXPECT_EQ((*built)["locationDistrictId"], fm::Value(31));
  EXPECT_EQ((*built)["locationFields"],
            fm::Value::dict({{"151", 31}, {"152", fm::Value::list({"Plase"})}, {"167", "Slatina"}}));
}

TEST_F(PlaceRequestTest, EveryTypeSendsItsSectionsFromFiveOnUnderTheTablesNumbers) {
  struct Case {
    int type;
    int countyField;
    std::size_t entries;
  } cases[] = {{0, 9, 13},   {1, 16, 8},  {2, 19, 6},  {3, 21, 6},   {4, 53, 9},
               {5, 57, 10},  {6, 67, 7},  {7, 82, 6},  {8, 90, 7},   {9, 99, 6},
               {10, 113, 12}, {11, 120, 8}, {12, 127, 7}, {13, 151, 6}, {14, 151, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const tk::LocationTypeForm shape = tk::TKAddLocationFieldType::cellsFor(c.type);
    // Each section holds a value naming it, so the test sees which section went where.
    fm::Value infos = form({{4, "Iași"}});
    for (std::size_t s = 1; s < 18; ++s)
      if (s != 4) infos.mutableList()->set(s, "secțiunea " + std::to_string(s));
    auto built = TKAddLocationTypeIDs::arrayTypeIDFor(infos, c.type);
    ASSERT_TRUE(built.ok()) << built.error().description();
    const fm::Value fields = (*built)["locationFields"];
    EXPECT_EQ(fields.count(), c.entries);
    EXPECT_EQ(TKAddLocationTypeIDs::fieldTableFor(c.type).countyField, c.countyField);
    EXPECT_EQ(fields[std::to_string(c.countyField)], fm::Value(25));
    EXPECT_EQ((*built)["locationDistrictId"], fm::Value(25));
    EXPECT_EQ((*built)["locationName"].text(), "secțiunea 2");
    EXPECT_EQ((*built)["locationDescription"].text(), "secțiunea 3");

    std::set<int> sent;
    for (const auto& [section, field] : TKAddLocationTypeIDs::fieldTableFor(c.type).sectionFields) {
      EXPECT_EQ(fields[std::to_string(field)].text(), "secțiunea " + std::to_string(section));
      sent.insert(section);
    }
    // Sections 0 to 4 travel under keys of their own; every later section of the form is sent,
    // except the events' website, which has no field number.
    std::set<int> formSections;
    for (int s = 5; s < int(shape.sectionCount()); ++s)
      if (!(c.type == 9 && s == 10)) formSections.insert(s);
    EXPECT_EQ(sent, formSections);
  }
}

// A picker or check-box section travels under the field whose options it shows, with two kept
// exceptions: the fly-fishing access road (picker rows from 54/162, sent under 72) and the
// poaching kinds (titles from 182, sent under 152).
TEST_F(PlaceRequestTest, ChoicesTravelUnderTheFieldTheirOptionsCameFrom) {
  auto& state = tk::ZPTManager::sharedManager();
  for (int type = 0; type < 15; ++type) {
    const tk::LocationTypeForm shape = tk::TKAddLocationFieldType::cellsFor(type);
    for (const auto& [section, field] : TKAddLocationTypeIDs::fieldTableFor(type).sectionFields) {
      SCOPED_TRACE("type " + std::to_string(type) + " section " + std::to_string(section));
      const bool kept = (type == 6 && section == 9) || (type == 14 && section == 5);
      state.setLocationsTypeFields(fm::Value::list({fm::Value::dict({{"id", field}, {"options", "sonda"}})}));
      if (auto picker = shape.pickerTypeOf(section)) {
        if (*picker == tk::PickerType::Lodging) continue;  // compiled in, read from no field
        const bool fromField = tk::TKPickerViewData::dataFor(*picker) == std::vector<std::string>{"sonda"};
        EXPECT_NE(fromField, kept);
      } else if (auto position = shape.checkBoxPositionOf(section)) {
        auto group = tk::TKCustomCheckBoxView::viewForType(shape.checkBoxTypes[std::size_t(*position)]);
        EXPECT_NE(group->infos() == std::vector<std::string>{"sonda"}, kept);
      }
    }
  }
}

TEST_F(PlaceRequestTest, TheCountyIsMatchedAsAPatternAndTheLastMatchWins) {
  struct Case {
    const char* county;
    fm::Value id;  // absent: no district
  } cases[] = {
      {"Constanța", 15},
      {"Cluj", 14},
      {"C*", 15},          // Cluj and Constanța: the later one
      {"*", "40"},         // every district: the last, its id as the server gave it
      {"Ia?i", 25},        // "?" is one letter, "ș" included
      {"?l?", 31},
      {"Satu*", 33},
      {"*a*", "40"},
      {"constanța", {}},   // letter case counts
      {"Constanta", {}},   // so do diacritics
      {"CONSTANȚA", {}},
      {"Iasi", {}},
      {"Cons", {}},
      {"Const.nța", {}},   // a dot is a dot
      {"", {}},
      {" Olt", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TKAddLocationTypeIDs::districtIdFor(districtList(), c.county), c.id) << c.county;
    auto built = TKAddLocationTypeIDs::arrayTypeIDFor(form({{4, c.county}}), 2);
    ASSERT_EQ(built.ok(), !c.id.isAbsent()) << c.county;
    if (built.ok()) {
      EXPECT_EQ((*built)["locationDistrictId"], c.id) << c.county;
      EXPECT_EQ((*built)["locationFields"]["19"], c.id) << c.county;
    } else {
      EXPECT_EQ(built.error().domain, Error::kDomain);
      EXPECT_EQ(built.error().code, Error::NoDistrict) << c.county;
    }
  }
}

TEST_F(PlaceRequestTest, WithoutAMemberADistrictOrAPinNothingIsBuilt) {
  auto& state = tk::ZPTManager::sharedManager();
  const fm::Value filled = form({{2, "Nume"}, {3, "Descriere"}, {4, "Olt"}, {5, "Slatina"}});
  struct Case {
    const char* what;
    fm::Value infoUser;
    fm::Value districts;
    fm::Value infos;
    int code;
  } cases[] = {
      {"no member record", fm::Value(), districtList(), filled, Error::NoMember},
      {"an empty member record", fm::Value::newList(), districtList(), filled, Error::NoMember},
      {"a member without an id", fm::Value::list({fm::Value::dict({{"nume", "Ion"}})}), districtList(), filled,
       Error::NoMember},
      {"a member with a null id", fm::Value::list({fm::Value::dict({{"id", fm::Value::null()}})}), districtList(),
       filled, Error::NoMember},
      {"no districts received", fm::Value::list({fm::Value::dict({{"id", 42}})}), fm::Value(), filled,
       Error::NoDistrict},
      {"a district without an id",
       fm::Value::list({fm::Value::dict({{"id", 42}})}),
       fm::Value::list({fm::Value::dict({{"id", 31}, {"name", "Olt"}}), fm::Value::dict({{"name", "Olt"}})}),
       filled, Error::NoDistrict},
      {"county left empty", fm::Value::list({fm::Value::dict({{"id", 42}})}), districtList(),
       form({{2, "Nume"}, {3, "Descriere"}, {5, "Slatina"}}), Error::NoDistrict},
      {"no pin position", fm::Value::list({fm::Value::dict({{"id", 42}})}), districtList(),
       [&] {
         fm::Value v = filled.deepCopy();
         v.mutableList()->set(0, "");
         return v;
       }(),
       Error::NoPinPosition},
  };
  for (const auto& c : cases) {
    state.setInfoUser(c.infoUser);
    state.setDistrictIDs(c.districts);
    auto built = TKAddLocationTypeIDs::arrayTypeIDFor(c.infos, 0);
    ASSERT_FALSE(built.ok()) << c.what;
    EXPECT_EQ(built.error().domain, Error::kDomain) << c.what;
    EXPECT_EQ(built.error().code, c.code) << c.what;
    EXPECT_FALSE(built.error().message.empty()) << c.what;
  }
  state.setInfoUser(fm::Value::list({fm::Value::dict({{"id", 42}})}));
  state.setDistrictIDs(districtList());
  for (int type : {15, -1}) {
    auto built = TKAddLocationTypeIDs::arrayTypeIDFor(filled, type);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().code, Error::UnknownType);
  }
  EXPECT_TRUE(TKAddLocationTypeIDs::arrayTypeIDFor(filled, 0).ok());
}

}  // namespace
