#pragma once

// The compiled-in shape of the add-place form for each of the 15 place types: the sections with
// their titles and placeholders, which must be filled in, which are check-box groups and which
// are filled from a picker (with where each picker's or group's rows come from).
//
// Section numbering is shared by every type and the add-place request depends on it:
// 0 the map at the head of the form, 1 the type, 2 the name, 3 the description, 4 the county,
// 5 the locality (type 14: its poaching kinds, with the locality at 6), then the type's own.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

// LocationTypeIndex: a place type's position in the add-place type list.
namespace LocationTypeIndex {
inline constexpr int First = 0;
inline constexpr int Last = 14;
inline constexpr int Count = 15;
inline constexpr bool isKnown(int index) { return index >= First && index <= Last; }
}  // namespace LocationTypeIndex

// The 15 type names in LocationTypeIndex order (the rows of the type picker).
const std::vector<std::string>& locationTypeNames();

// The form of one place type. The index lists are ascending; checkBoxTypes and pickerTypes run
// alongside checkBoxIndexes and pickerIndexes.
struct LocationTypeForm {
  std::vector<std::string> sectionsTitles;
  std::vector<std::string> placeHolders;
  std::vector<int> indexFieldsWhichAreAMust;
  std::vector<int> checkBoxIndexes;
  std::vector<int> checkBoxTypes;  // CheckBoxType of each check-box section
  std::vector<int> pickerIndexes;
  std::vector<int> pickerTypes;  // PickerType of each picker section

  std::size_t sectionCount() const { return sectionsTitles.size(); }
  bool isRequired(int section) const;
  // The PickerType of a picker section; nothing for any other section.
  std::optional<int> pickerTypeOf(int section) const;
  // The position of a check-box section among the form's groups (0 for its first); nothing for
  // any other section.
  std::optional<int> checkBoxPositionOf(int section) const;
  // The form as a dictionary of its seven lists, the numbers as decimal texts, under the names
  // of the fields above (what a screen dump shows).
  fm::Value toValue() const;
};

class TKAddLocationFieldType {
 public:
  TKAddLocationFieldType() = delete;
  // The form of a LocationTypeIndex; an index outside 0-14 gives an empty form (no sections)
  // and a console line.
  static LocationTypeForm cellsFor(int locationTypeIndex);
};

}  // namespace tk
