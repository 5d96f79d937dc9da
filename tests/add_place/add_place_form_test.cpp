// The add-place form's values: where a field's text is taken, what a change of type keeps, and
// that every row a form shows has a number to be sent under.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "submission/add_location/add_place_form.h"
#include "submission/place_request/add_location_type_ids.h"

namespace tk {
namespace {

std::string textFor(int type, int section) {
  return "t" + std::to_string(type) + "s" + std::to_string(section);
}

// A form of that type with every section that takes text ended with a text of its own.
AddPlaceForm filledIn(int type) {
  AddPlaceForm entries;
  entries.showForm(TKAddLocationFieldType::cellsFor(type));
  for (int section = 0; section < 18; ++section) entries.fieldEnded(section, textFor(type, section));
  return entries;
}

TEST(AddPlaceForm, OnlyTheFieldsTheFormShowsTakeText) {
  for (int type = 0; type < LocationTypeIndex::Count; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    const LocationTypeForm form = TKAddLocationFieldType::cellsFor(type);
    AddPlaceForm entries = filledIn(type);
    for (int section = 0; section < 18; ++section) {
      const bool takes = section >= 2 && section < static_cast<int>(form.sectionCount()) &&
                         !form.checkBoxPositionOf(section);
      EXPECT_EQ(entries.textOf(section), takes ? textFor(type, section) : "") << "section " << section;
    }
    // Out of range, nothing is taken and nothing breaks.
    entries.fieldEnded(-1, "x");
    entries.fieldEnded(18, "x");
    EXPECT_EQ(entries.values().count(), 18u);
  }
}

TEST(AddPlaceForm, AnotherTypeKeepsNameDescriptionCountyAndLocalityAndEmptiesTheRest) {
  for (int from = 0; from < LocationTypeIndex::Count; ++from) {
    for (int to = 0; to < LocationTypeIndex::Count; ++to) {
      SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
      AddPlaceForm entries = filledIn(from);
      entries.set(1, fm::Value(locationTypeNames()[static_cast<std::size_t>(from)]));
      const auto fromLocality = AddPlaceForm::localitySectionOf(entries.form());
      const auto toLocality = AddPlaceForm::localitySectionOf(TKAddLocationFieldType::cellsFor(to));
      ASSERT_TRUE(fromLocality && toLocality) << "every form asks for the locality";
      entries.showForm(TKAddLocationFieldType::cellsFor(to));
      EXPECT_EQ(entries.textOf(1), locationTypeNames()[static_cast<std::size_t>(from)])
          << "the type row waits";
      for (int section = 2; section < 18; ++section) {
        std::string expected;
        if (section <= 4) expected = textFor(from, section);
        if (section == *toLocality) expected = textFor(from, *fromLocality);
        EXPECT_EQ(entries.textOf(section), expected) << "section " << section;
      }
    }
  }
}

TEST(AddPlaceForm, ClearingLeavesNoTypeAndEighteenEmptyTexts) {
  AddPlaceForm entries = filledIn(0);
  entries.set(0, fm::Value::dict({{"latitude", fm::Value(45.0)}, {"longitude", fm::Value(28.0)}}));
  entries.clear();
  EXPECT_EQ(entries.form().sectionCount(), 0u);
  ASSERT_EQ(entries.values().count(), 18u);
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(entries.values().at(i), fm::Value(std::string())) << i;
  entries.fieldEnded(2, "after");
  EXPECT_EQ(entries.textOf(2), "") << "no form, no field";
}

// What the request carries is what the rows show: every section from 5 on that a form shows has
// a field number, and the table names no section the form lacks.
TEST(AddPlaceForm, EveryRowFromFiveOnIsSentAndNothingElse) {
  for (int type = 0; type < LocationTypeIndex::Count; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    const LocationTypeForm form = TKAddLocationFieldType::cellsFor(type);
    std::set<int> shown, sent;
    for (int section = 5; section < static_cast<int>(form.sectionCount()); ++section) shown.insert(section);
    for (const auto& [section, field] : TKAddLocationTypeIDs::fieldTableFor(type).sectionFields)
      sent.insert(section);
    EXPECT_EQ(shown, sent);
  }
}

}  // namespace
}  // namespace tk
