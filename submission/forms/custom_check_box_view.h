#pragma once

// The check-box groups of the add-place form, by CheckBoxType (0-11): each titled by the options
// of one server field of the current type's definitions (ZPTManager locationsTypeFields), read
// at each call.

#include <memory>
#include <optional>

#include "submission/check_box/check_box_view.h"

namespace tk {

namespace CheckBoxType {
inline constexpr int First = 0;
inline constexpr int Last = 11;
}  // namespace CheckBoxType

class TKCustomCheckBoxView {
 public:
  TKCustomCheckBoxView() = delete;
  // A new group from the options of the type's field, in the order of the options text; a
  // type outside 0-11 makes a group of 24 empty titles.
  static std::shared_ptr<TKCheckBoxView> viewForType(int checkBoxType);
  // The server field whose options title a CheckBoxType's boxes; nothing outside 0-11.
  static std::optional<int> fieldNumberFor(int checkBoxType);
};

}  // namespace tk
