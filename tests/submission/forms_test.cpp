// The per-type form tables, the pickers' rows and the check-box groups made from the server's
// field definitions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/zpt_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/ui/image.h"
#include "submission/forms/custom_check_box_view.h"
#include "submission/forms/field_options.h"
#include "submission/forms/location_type_form.h"
#include "submission/forms/picker_view_data.h"

namespace {

using tk::LocationTypeForm;
using tk::TKAddLocationFieldType;
using tk::TKPickerViewData;
using Texts = std::vector<std::string>;
using Numbers = std::vector<int>;

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::ui::Image::clearCache();
    tk::ZPTManager::sharedManager().setLocationsTypeFields(fm::Value());
  }
  void TearDown() override { tk::ZPTManager::sharedManager().setLocationsTypeFields(fm::Value()); }

  static void setDefinitions(fm::Value definitions) {
    tk::ZPTManager::sharedManager().setLocationsTypeFields(std::move(definitions));
  }
  static fm::Value field(fm::Value id, fm::Value options) {
    fm::Value d = fm::Value::dict({{"id", id}, {"name", "Câmp"}});
    if (!options.isAbsent()) d.set("options", options);
    return d;
  }
  static bool logged(const std::string& line) {
    for (const auto& l : fm::log::captured())
      if (l == line) return true;
    return false;
  }
};

TEST_F(FormsTest, EachTypeHasItsSectionsRequiredSectionsPickersAndGroups) {
  struct Case {
    int type;
    std::size_t sections;
    Numbers required, pickers, pickerTypes, boxes, boxTypes;
  } cases[] = {
      {0, 17, {1, 2, 3, 5}, {1, 4, 8, 9, 11}, {0, 1, 11, 12, 2}, {6, 7, 12}, {0, 1, 2}},
      {1, 12, {1, 2, 3, 5}, {1, 4, 8}, {0, 1, 10}, {}, {}},
      {2, 10, {1, 2, 3, 5}, {1, 4}, {0, 1}, {}, {}},
      {3, 10, {1, 2, 3, 5}, {1, 4}, {0, 1}, {}, {}},
      {4, 13, {1, 2, 3, 5}, {1, 4, 7, 8, 9}, {0, 1, 3, 4, 5}, {}, {}},
      {5, 14, {1, 2, 3, 5}, {1, 4, 8}, {0, 1, 6}, {9, 10}, {3, 4}},
      {6, 11, {1, 2, 3, 5}, {1, 4, 8, 9}, {0, 1, 13, 3}, {6}, {5}},
      {7, 10, {1, 2, 3, 5}, {1, 4}, {0, 1}, {6}, {6}},
      {8, 11, {1, 2, 3, 5}, {1, 4}, {0, 1}, {}, {}},
      {9, 10, {1, 2, 3, 5}, {1, 4}, {0, 1}, {}, {}},
      {10, 16, {1, 2, 3, 5}, {1, 4, 6, 7, 9}, {0, 1, 7, 8, 9}, {10, 11, 12}, {7, 8, 9}},
      {11, 12, {1, 2, 3, 5}, {1, 4}, {0, 1}, {7}, {10}},
      {12, 11, {1, 2, 3, 5}, {1, 4, 7}, {0, 1, 4}, {}, {}},
      {13, 10, {1, 2, 3, 5}, {1, 4}, {0, 1}, {}, {}},
      {14, 7, {1, 2, 3, 6}, {1, 4}, {0, 1}, {5}, {11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const LocationTypeForm form = TKAddLocationFieldType::cellsFor(c.type);
    EXPECT_EQ(form.sectionCount(), c.sections);
    EXPECT_EQ(form.placeHolders.size(), c.sections);
    EXPECT_EQ(form.indexFieldsWhichAreAMust, c.required);
    EXPECT_EQ(form.pickerIndexes, c.pickers);
    EXPECT_EQ(form.pickerTypes, c.pickerTypes);
    EXPECT_EQ(form.checkBoxIndexes, c.boxes);
    EXPECT_EQ(form.checkBoxTypes, c.boxTypes);
    for (std::size_t i = 0; i < c.pickers.size(); ++i)
      EXPECT_EQ(form.pickerTypeOf(c.pickers[i]), c.pickerTypes[i]);
    for (std::size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(form.checkBoxPositionOf(c.boxes[i]), int(i));
    EXPECT_FALSE(form.pickerTypeOf(2).has_value());
    EXPECT_FALSE(form.checkBoxPositionOf(2).has_value());
    EXPECT_TRUE(form.isRequired(1));
    EXPECT_FALSE(form.isRequired(4)) << "the county is never required";
  }
  EXPECT_EQ(TKAddLocationFieldType::cellsFor(15).sectionCount(), 0u);
  EXPECT_EQ(TKAddLocationFieldType::cellsFor(-1).sectionCount(), 0u);
}

TEST_F(FormsTest, TitlesAndPlaceholdersLetterForLetter) {
  const Texts headTitles = {"Dummy", "Tip locație", "Nume locație", "Descriere locație", "Județ"};
  const Texts headHolders = {"Dummy info", "Introdu tipul locației", "Introdu numele locației",
                             "Introdu o descriere a locației", "Introdu județul"};
  const Texts locality = {"Localitate", "Introdu localitatea"};
  const Texts contact = {"Telefon", "Introdu telefonul", "Email", "Introdu email-ul", "Website", "Introdu website-ul"};
  auto join = [](std::initializer_list<Texts> parts) {
    Texts out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // From section 5 on: title, placeholder, title, placeholder...
  struct Case {
    int type;
    Texts tail;
  } cases[] = {
      {0, join({locality,
                {"Pești", "Introdu peștii", "Momeli recomandate", "Introdu momelile recomandate", "Apă",
                 "Introdu tipul de apă", "Regim de pescuit", "Introdu regimul de pescuit", "Taxă",
                 "Introdu tipul de taxă", "Drum de acces", "Introdu drumul de acces", "Facilități oferite",
                 "Introdu facilitățile oferite", "Contact", "Introdu contactul", "Telefon", "Introdu telefonul",
                 "Email", "Introdu emailul", "Website", "Introdu websiteul"}})},
      {1, join({locality,
                {"Adresă", "Introdu adresa", "Program", "Introdu programul", "Momeală vie",
                 "Introdu tipul de momeală vie"},
                contact})},
      {2, join({locality, {"Zonă acoperită", "Introdu zona acoperită"}, contact})},
      {3, join({locality, {"Adresă", "Introdu adresa"}, contact})},
      {4, join({locality,
                {"Adresă", "Introdu adresa", "Drum acces", "Introdu drumul de acces", "Taxă", "Introdu tipul de taxă",
                 "Pantă", "Introdu tipul de pantă"},
                contact})},
      {5, join({locality,
                {"Adresă", "Introdu adresa", "Program", "Introdu programul", "Parcare", "Introdu tipul de parcare",
                 "Specialități din pește", "Introdu specialitățile din pește", "Detalii", "Introdu detaliile"},
                contact})},
      {6, join({locality,
                {"Pești", "Introdu peștii", "Muște recomandate", "Introdu muștele recomandate", "Apa",
                 "Introdu tipul de apă", "Drum de acces", "Introdu drumul de acces", "Permis necesar",
                 "Introdu permisul necesar"}})},
      {7, join({locality, {"Combustibil", "Introdu tipul de combustibil"}, contact})},
      {8, join({locality, {"Adresă", "Introdu adresa", "Închiriere", "Introdu tipul de închiriere"}, contact})},
      // An event has no website: the server keeps none for it.
      {9, join({locality, {"Data", "Introdu data", "Organizator", "Introdu organizatorul"},
                {"Telefon", "Introdu telefonul", "Email", "Introdu email-ul"}})},
      {10, join({locality,
                 {"Tip cazare", "Introdu tipul de cazare", "Număr stele", "Introdu numărul de stele", "Adresă",
                  "Introdu adresa", "Internet", "Introdu sursa de internet", "Pentru pescari", "Pentru pescari",
                  "Alte servicii", "Alte servicii", "Facilități", "Facilități"},
                 contact})},
      {11, join({locality, {"Adresa", "Introdu adresa", "Ofertă", "Introdu oferta", "Program", "Introdu programul"},
                 contact})},
      {12, join({locality,
                 {"Adresă", "Introdu adresa", "Restaurant cu pește proaspăt", "Există pește proaspăt?"},
                 contact})},
      {13, join({locality, {"Adresă", "Introdu adresa"}, contact})},
      {14, join({{"Tip braconaj", "Alege tipul de braconaj"}, locality})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const LocationTypeForm form = TKAddLocationFieldType::cellsFor(c.type);
    Texts titles = headTitles, holders = headHolders;
    if (c.type == 7) titles[3] = "Descriere";
    for (std::size_t i = 0; i < c.tail.size(); i += 2) {
      titles.push_back(c.tail[i]);
      holders.push_back(c.tail[i + 1]);
    }
    EXPECT_EQ(form.sectionsTitles, titles);
    EXPECT_EQ(form.placeHolders, holders);
  }
}

TEST_F(FormsTest, TheFormAsADictionaryOfSevenListsOfTexts) {
  const fm::Value v = TKAddLocationFieldType::cellsFor(14).toValue();
  EXPECT_EQ(v.count(), 7u);
  EXPECT_EQ(v["indexFieldsWhichAreAMust"], fm::Value::list({"1", "2", "3", "6"}));
  EXPECT_EQ(v["checkBoxIndexes"], fm::Value::list({"5"}));
  EXPECT_EQ(v["checkBoxTypes"], fm::Value::list({"11"}));
  EXPECT_EQ(v["pickerIndexes"], fm::Value::list({"1", "4"}));
  EXPECT_EQ(v["pickerTypes"], fm::Value::list({"0", "1"}));
  EXPECT_EQ(v["sectionsTitles"].count(), 7u);
  EXPECT_EQ(v["placeHolders"].at(5).text(), "Alege tipul de braconaj");
}

TEST_F(FormsTest, OptionsAreSplitAtEveryCommaAndKeptAsTheyStand) {
  struct Case {
    const char* options;
    Texts titles;
  } cases[] = {
      {"Crap,Caras,Știucă", {"Crap", "Caras", "Știucă"}},
      {"Da,,Nu", {"Da", "", "Nu"}},
      {"Da, Nu", {"Da", " Nu"}},
      {"Da ,Nu", {"Da ", "Nu"}},
      {"Doar una", {"Doar una"}},
      {",Da,", {"", "Da", ""}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::splitOptions(c.options), c.titles) << '"' << c.options << '"';
}

TEST_F(FormsTest, AFieldsOptionsComeFromTheLastMatchingDefinition) {
  const fm::Value null = fm::Value::null();
  struct Case {
    const char* what;
    fm::Value definitions;
    Texts titles;
  } cases[] = {
      {"one match", fm::Value::list({field(10, ""), field(54, "Asfaltat,Pietruit")}), {"Asfaltat", "Pietruit"}},
      {"the later of two alternatives wins",
       fm::Value::list({field(162, "Potecă"), field(54, "Asfaltat,Pietruit")}),
       {"Asfaltat", "Pietruit"}},
      {"the later of two alternatives wins, other order",
       fm::Value::list({field(54, "Asfaltat,Pietruit"), field(162, "Potecă")}),
       {"Potecă"}},
      {"the id as a text", fm::Value::list({field("54", "Asfaltat")}), {"Asfaltat"}},
      {"a null options value", fm::Value::list({field(54, null)}), {}},
      {"no options value", fm::Value::list({field(54, fm::Value())}), {}},
      {"the last match has null options", fm::Value::list({field(54, "Asfaltat"), field(162, null)}), {}},
      {"options that are no text", fm::Value::list({field(54, 7)}), {}},
      {"no match", fm::Value::list({field(55, "Râme")}), {}},
      {"no definitions", fm::Value(), {}},
      {"null definitions", null, {}},
      {"definitions that are no list", fm::Value::dict({{"id", 54}, {"options", "Asfaltat"}}), {}},
      {"a null element", fm::Value::list({null, field(54, "Asfaltat")}), {"Asfaltat"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tk::optionsOfField(c.definitions, {54, 162}), c.titles) << c.what;
    setDefinitions(c.definitions);
    EXPECT_EQ(TKPickerViewData::dataFor(3), c.titles) << c.what << " (picker 3)";
  }
}

TEST_F(FormsTest, TheTypeAndLodgingPickersNeverDependOnTheServer) {
  const Texts types = {"Locuri de pescuit",
                       "Magazine de pescuit",
                       "Ghizi pentru pescari",
                       "Acostare bărci",
                       "Lansare bărci",
                       "Restaurante",
                       "Pescuit la muscă",
                       "Stații de alimentare bărci",
                       "Închiriere bărci",
                       "Evenimente",
                       "Hoteluri și pensiuni",
                       "Distribuitori bărci și motoare",
                       "Cherhanale / pește proaspăt",
                       "Cluburi și asociații",
                       "Locurile braconierilor"};
  const Texts lodging = {"Hotel", "Pensiune", "Vilă", "Casă", "Apartament"};
  // Before any definitions, and with definitions that carry the fields of other pickers.
  for (const fm::Value& definitions :
       {fm::Value(), fm::Value::list({field(110, "Cort"), field(113, "Alba,Arad"), field(0, "X"), field(7, "Y")})}) {
    setDefinitions(definitions);
    EXPECT_EQ(TKPickerViewData::dataFor(0), types);
    EXPECT_EQ(TKPickerViewData::dataFor(7), lodging);
  }
  setDefinitions(fm::Value());
  for (int picker = 1; picker <= 13; ++picker) {
    if (picker != 7) {
      EXPECT_TRUE(TKPickerViewData::dataFor(picker).empty()) << picker;
    }
  }
}

TEST_F(FormsTest, TheCountyPickerReadsWhicheverCountyFieldTheTypeHas) {
  for (int countyField : {9, 16, 19, 21, 53, 57, 67, 82, 90, 99, 113, 120, 127, 151}) {
    setDefinitions(fm::Value::list({field(countyField, "Alba,Arad,Argeș"), field(10, "")}));
    EXPECT_EQ(TKPickerViewData::dataFor(1), (Texts{"Alba", "Arad", "Argeș"})) << countyField;
  }
  setDefinitions(fm::Value::list({field(10, "Alba"), field(182, "Plase"), field(8, "Alba,Arad")}));
  EXPECT_TRUE(TKPickerViewData::dataFor(1).empty()) << "none of the county fields";
}

TEST_F(FormsTest, EachPickerReadsItsOwnFieldAndNothingIsCached) {
  struct Case {
    int picker;
    Numbers fields;
  } cases[] = {{2, {31}},  {3, {54, 162}}, {4, {48, 136}}, {5, {49}},   {6, {65}},
               {8, {112}}, {9, {130}},     {10, {55}},     {11, {37}}, {12, {38}}, {13, {150}}};
  for (const auto& c : cases) {
    for (int f : c.fields) {
      setDefinitions(fm::Value::list({field(f, "Unu,Doi")}));
      EXPECT_EQ(TKPickerViewData::dataFor(c.picker), (Texts{"Unu", "Doi"})) << c.picker << " field " << f;
      setDefinitions(fm::Value::list({field(f, "Trei")}));
      EXPECT_EQ(TKPickerViewData::dataFor(c.picker), (Texts{"Trei"})) << c.picker << " after new definitions";
      setDefinitions(fm::Value::list({field(f + 1000, "Trei")}));
      EXPECT_TRUE(TKPickerViewData::dataFor(c.picker).empty()) << c.picker;
    }
  }
}

TEST_F(FormsTest, AnUnknownPickerTypeSaysSoAndHasNoRows) {
  setDefinitions(fm::Value::list({field(9, "Alba")}));
  for (int picker : {14, -1, 99}) {
    fm::log::clearCaptured();
    EXPECT_TRUE(TKPickerViewData::dataFor(picker).empty());
    EXPECT_TRUE(logged("pickerType " + std::to_string(picker))) << picker;
  }
}

TEST_F(FormsTest, CheckBoxGroupsAreTitledByTheirFieldsOptions) {
  const Numbers fields = {11, 183, 12, 64, 107, 71, 84, 118, 129, 116, 131, 182};
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE("check-box type " + std::to_string(type));
    EXPECT_EQ(tk::TKCustomCheckBoxView::fieldNumberFor(type), fields[std::size_t(type)]);
    setDefinitions(fm::Value::list({field(fields[std::size_t(type)], "Plase,Curent electric,,Năvod")}));
    auto group = tk::TKCustomCheckBoxView::viewForType(type);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->infos(), (Texts{"Plase", "Curent electric", "", "Năvod"}));
    EXPECT_EQ(group->checkButtons().size(), 4u);
    EXPECT_EQ(group->frame().height(), 110);
    EXPECT_NE(tk::TKCustomCheckBoxView::viewForType(type), group) << "a new group each time";
  }
  setDefinitions(fm::Value::list({field(55, "Râme")}));
  auto none = tk::TKCustomCheckBoxView::viewForType(0);
  EXPECT_TRUE(none->infos().empty());
  EXPECT_EQ(none->frame().height(), 70);
}

TEST_F(FormsTest, AnUnknownCheckBoxTypeMakesTwentyFourEmptyBoxes) {
  for (int type : {12, -1}) {
    auto group = tk::TKCustomCheckBoxView::viewForType(type);
    EXPECT_EQ(group->infos(), Texts(24, ""));
    EXPECT_EQ(group->checkButtons().size(), 24u);
    EXPECT_EQ(group->frame().height(), 20 + 40 * 11 + 50);
    EXPECT_FALSE(tk::TKCustomCheckBoxView::fieldNumberFor(type).has_value());
  }
}

}  // namespace
