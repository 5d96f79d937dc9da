#pragma once

// The add-place screen's rules that need no screen: when a long press is too close to the pin
// to move it, where the toolbar's next and previous lead, and which required sections are empty.

#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk::add_place {

// The form values hold one entry per section number 0-17.
inline constexpr int kSectionCount = 18;

// Whether a long press at (latitude, longitude) leaves the pin where it is: either coordinate
// within 0.001 degrees of the pin's (the threshold is the single-precision 0.001 widened to a
// double). Without a pin the comparison is with latitude 0, longitude 0.
bool isTooCloseToPin(double latitude, double longitude, double pinLatitude, double pinLongitude);

// The section the toolbar's next (0) or previous (1) moves to from `current` in a form whose
// last section is `last`: round the sections 1 to last, never reaching section 0. Any other
// action stays.
int sectionAfterToolbar(int action, int current, int last);

// The county's section: not required by any form, but a place is sent with a district, so the
// check asks for it as for a required section.
inline constexpr int kCountySection = 4;

// The sections the finish check looks at: the form's required sections and the county, in
// ascending order.
std::vector<int> sectionsToCheck(const std::vector<int>& required);

// The required sections whose value is an empty text, in the order given.
std::vector<int> emptyRequiredSections(const std::vector<int>& required, const std::vector<std::string>& values);

// The form values as the check reads them: a text as it is; anything else (the pin's
// coordinates, a group's ticks) as filled.
std::vector<std::string> checkedTextsOf(const fm::Value& sectionsInfos);

}  // namespace tk::add_place
