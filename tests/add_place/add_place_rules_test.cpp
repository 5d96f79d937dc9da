// The add-place screen's rules: the long press near the pin, the toolbar's way round the form,
// and the required sections left empty.

#include <gtest/gtest.h>

#include <vector>

#include "submission/add_location/add_location_rules.h"

namespace tk::add_place {
namespace {

// A press counts as too close when either its latitude or its longitude lies within about 0.001 of
// the pin's; the other coordinate may be a whole degree off. The last two cases straddle the
// cut-off: a gap of 0.00100000001 is still ignored, 0.0010001 is not.
TEST(AddPlaceRules, ALongPressNearThePinInEitherCoordinateIsIgnored) {
  struct Case {
    const char* name;
    double lat, lon, pinLat, pinLon;
    bool ignored;
  };
  const Case cases[] = {
      {"0.0005 north and one degree east", 45.0005, 26.0, 45.0, 25.0, true},
      {"one degree north, 0.0005 east", 46.0, 25.0005, 45.0, 25.0, true},
      {"0.002 away in both", 45.002, 25.002, 45.0, 25.0, false},
      {"no pin: a press in Romania", 45.9, 24.9, 0, 0, false},
      {"just under the widened threshold", 45.00100000001, 26.0, 45.0, 25.0, true},
      {"just over the widened threshold", 45.0010001, 26.0, 45.0, 25.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isTooCloseToPin(c.lat, c.lon, c.pinLat, c.pinLon), c.ignored);
  }
}

// Going by these cases, action 0 steps forward, with 16 wrapping to 1 and 0 also going to 1;
// action 1 steps back, with 1 wrapping to 16; action 2 leaves the section unchanged.
TEST(AddPlaceRules, NextAndPreviousGoRoundSectionsOneToLast) {
  struct Case {
    int action, current, last, expected;
  };
  const Case cases[] = {
      {0, 16, 16, 1}, {0, 1, 16, 2}, {0, 5, 16, 6},   {1, 1, 16, 16},
      {1, 7, 16, 6},  {1, 2, 16, 1}, {2, 7, 16, 7},   {0, 0, 16, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sectionAfterToolbar(c.action, c.current, c.last), c.expected)
        << "action " << c.action << " from " << c.current;
}

// Position 0 holds a dict and 6 an empty list, so they are not empty texts. Of the required
// sections 1, 2, 3 and 5, only the empty strings at 2, 3 and 5 are flagged. Indexes outside the
// list, such as 40 and -1, flag nothing.
TEST(AddPlaceRules, OnlyEmptyTextsOfRequiredSectionsAreFlagged) {
  fm::Value values = fm::Value::list({fm::Value::dict({{"latitude", 45.0}}), "Locuri de pescuit", "", "", "Alba",
                                      "", fm::Value::newList()});
  auto texts = checkedTextsOf(values);
  EXPECT_EQ(emptyRequiredSections({1, 2, 3, 5}, texts), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(emptyRequiredSections({0, 6}, texts), (std::vector<int>{}));
  EXPECT_EQ(emptyRequiredSections({40, -1}, texts), (std::vector<int>{}));
}

// Section 4 is added to the required ones in ascending order, for example {1,2,3,6} becomes
// {1,2,3,4,6}. It is not added twice when already present, and it is checked alone when nothing is
// required.
TEST(AddPlaceRules, TheCheckLooksAtTheCountyWithTheRequiredSections) {
  struct Case {
    const char* name;
    std::vector<int> required, checked;
  };
  const Case cases[] = {
      {"most types", {1, 2, 3, 5}, {1, 2, 3, 4, 5}},
      {"the poachers' places, locality at 6", {1, 2, 3, 6}, {1, 2, 3, 4, 6}},
      {"the county already among them", {1, 4}, {1, 4}},
      {"no required sections", {}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sectionsToCheck(c.required), c.checked);
  }
}

}  // namespace
}  // namespace tk::add_place
