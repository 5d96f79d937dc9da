/*
 * Plain rules for the add-place form: a nearness test against a map pin, toolbar moves between
 * numbered sections, and which sections are checked or left empty.
 */
#include "submission/add_location/add_location_rules.h"

#include <algorithm>
#include <cmath>

namespace tk::add_place {

bool isTooCloseToPin(double latitude, double longitude, double pinLatitude, double pinLongitude) {
  // 0.001 is taken as a float and then widened, so the bound is the float nearest 0.001, not the
  // double. Either coordinate alone within it counts: a latitude 0.0005 from the pin's is too
  // close even with longitudes a degree apart.
  const double threshold = static_cast<double>(0.001f);
  return std::fabs(latitude - pinLatitude) < threshold || std::fabs(longitude - pinLongitude) < threshold;
}

// Action 0 steps forward and action 1 steps back, wrapping between 1 and last; with last 5,
// forward from 5 gives 1 and back from 1 gives 5. Any other action keeps the current section.
int sectionAfterToolbar(int action, int current, int last) {
  if (action == 0) return current >= last ? 1 : current + 1;
  if (action == 1) return current <= 1 ? last : current - 1;
  return current;
}

std::vector<int> sectionsToCheck(const std::vector<int>& required) {
  std::vector<int> sections = required;
  // The county section is added once if it is missing; duplicates already in the list stay, and
  // the result is ascending.
  if (std::find(sections.begin(), sections.end(), kCountySection) == sections.end()) sections.push_back(kCountySection);
  std::sort(sections.begin(), sections.end());
  return sections;
}

std::vector<int> emptyRequiredSections(const std::vector<int>& required, const std::vector<std::string>& values) {
  std::vector<int> empty;
  for (int section : required) {
    // Negative or past-the-end sections are skipped, not reported, and the result keeps the order
    // of required.
    if (section < 0) continue;
    auto index = static_cast<std::size_t>(section);
    if (index < values.size() && values[index].empty()) empty.push_back(section);
  }
  return empty;
}

std::vector<std::string> checkedTextsOf(const fm::Value& sectionsInfos) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < sectionsInfos.count(); ++i) {
    fm::Value v = sectionsInfos.at(i);
    // Non-text entries read as "filled", so only a text entry can come out empty.
    texts.push_back(v.isString() ? std::string(v.text()) : std::string("filled"));
  }
  return texts;
}

}  // namespace tk::add_place
