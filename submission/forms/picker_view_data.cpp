/*
 * Returns the rows of a picker by its type. The type names and the lodging kinds are fixed lists.
 * Every other known picker type passes optionsOfField one or more field numbers of the type
 * definitions that ZPTManager holds, and these are read again on every call.
 */
#include "submission/forms/picker_view_data.h"

#include "core/state/zpt_manager.h"
#include "platform/foundation/log.h"
#include "submission/forms/field_options.h"
#include "submission/forms/location_type_form.h"

namespace tk {

std::vector<std::string> TKPickerViewData::dataFor(int pickerType) {
  const fm::Value& fields = ZPTManager::sharedManager().locationsTypeFields();
  switch (pickerType) {
    case PickerType::LocationType:
      return locationTypeNames();
    case PickerType::County:
      // The county field of types 0 to 13; a type's definitions hold only its own.
      return optionsOfField(fields, {9, 16, 19, 21, 53, 57, 67, 82, 90, 99, 113, 120, 127, 151});
    case 2:
      return optionsOfField(fields, {31});
    case 3:
      // Two numbers because two types use this picker: field 54 sits in type 4's field table and
      // 162 in type 6's. The counties follow the same pattern, one field number per type.
      return optionsOfField(fields, {54, 162});
    case 4:
      return optionsOfField(fields, {48, 136});
    case 5:
      return optionsOfField(fields, {49});
    case 6:
      return optionsOfField(fields, {65});
    case PickerType::Lodging:
      return {"Hotel", "Pensiune", "Vilă", "Casă", "Apartament"};
    case 8:
      return optionsOfField(fields, {112});
    case 9:
      return optionsOfField(fields, {130});
    case 10:
      return optionsOfField(fields, {55});
    case 11:
      return optionsOfField(fields, {37});
    case 12:
      return optionsOfField(fields, {38});
    case 13:
      return optionsOfField(fields, {150});
    default:
      fm::log::line("pickerType " + std::to_string(pickerType));
      return {};
  }
}

}  // namespace tk
