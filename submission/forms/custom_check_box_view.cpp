/*
 * Maps each CheckBoxType to a server field number through a fixed table indexed by the type, and
 * builds the group from that field's options in the current type definitions.
 */
#include "submission/forms/custom_check_box_view.h"

#include <array>
#include <string>
#include <vector>

#include "core/state/zpt_manager.h"
#include "submission/forms/field_options.h"

namespace tk {

namespace {
constexpr std::array<int, 12> kFieldOfCheckBoxType = {11, 183, 12, 64, 107, 71, 84, 118, 129, 116, 131, 182};
constexpr std::size_t kUnknownTypeBoxes = 24;
}  // namespace

std::optional<int> TKCustomCheckBoxView::fieldNumberFor(int checkBoxType) {
  // The range check keeps the table index in bounds.
  if (checkBoxType < CheckBoxType::First || checkBoxType > CheckBoxType::Last) return std::nullopt;
  return kFieldOfCheckBoxType[static_cast<std::size_t>(checkBoxType)];
}

std::shared_ptr<TKCheckBoxView> TKCustomCheckBoxView::viewForType(int checkBoxType) {
  const auto field = fieldNumberFor(checkBoxType);
  // An unknown type still gets a group: 24 rows with empty titles.
  if (!field) return TKCheckBoxView::initWithInfo(std::vector<std::string>(kUnknownTypeBoxes));
  return TKCheckBoxView::initWithInfo(optionsOfField(ZPTManager::sharedManager().locationsTypeFields(), {*field}));
}

}  // namespace tk
