#pragma once

// The rows of the add-place form's pickers, by PickerType (0-13):
//   0 the 15 type names, 7 the lodging kinds (both compiled in);
//   the others the options of one server field of the current type's definitions
//   (ZPTManager locationsTypeFields), read at each call.

#include <string>
#include <vector>

namespace tk {

namespace PickerType {
inline constexpr int LocationType = 0;
inline constexpr int County = 1;
inline constexpr int Lodging = 7;
inline constexpr int First = 0;
inline constexpr int Last = 13;
}  // namespace PickerType

class TKPickerViewData {
 public:
  TKPickerViewData() = delete;
  // A PickerType outside 0-13 writes "pickerType <n>" to the console and has no rows.
  static std::vector<std::string> dataFor(int pickerType);
};

}  // namespace tk
