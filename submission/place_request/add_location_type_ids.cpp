/*
 * Builds the add-place request from the filled-in form. It rejects an unknown type, then looks up
 * the signed-in member's id and the district id matching the chosen county, and then reads the map
 * pin's coordinates. Only after these pass does it copy each section's value under its server
 * field number from the type's field table. kLocationTypeIds and fieldTables are both indexed by
 * LocationTypeIndex, so they must stay fifteen long and in the type list's order. Each failed
 * check returns an fm::Error before any request value is built.
 */
#include "submission/place_request/add_location_type_ids.h"

#include <array>
#include <string>

#include "core/state/zpt_manager.h"
#include "platform/foundation/wildcard.h"

namespace tk {

namespace {

// Indexed by LocationTypeIndex: index 0 gives 2 and index 14 gives 23.
constexpr std::array<int, 15> kLocationTypeIds = {2, 3, 4, 5, 8, 9, 10, 12, 13, 14, 17, 18, 19, 21, 23};

// Kept as the server and the places stored under these numbers have them, including where a
// form section's picker reads another field (type 6's sections 9 and 10) and a type borrows
// another's numbers (type 14 uses type 13's). Every section a form shows from 5 on has its number.
const std::array<LocationFieldTable, 15>& fieldTables() {
  // Built on first use and kept for the program's life, so fieldTableFor can hand out references.
  // In each row the first number is the county field.
  static const std::array<LocationFieldTable, 15> tables = {{
      {9, {{5, 10}, {6, 11}, {7, 183}, {8, 37}, {9, 38}, {10, 8}, {11, 31}, {12, 12}, {13, 13}, {14, 14},
           {15, 157}, {16, 69}}},
      {16, {{5, 39}, {6, 40}, {7, 41}, {8, 55}, {9, 47}, {10, 43}, {11, 42}}},
      {19, {{5, 35}, {6, 44}, {7, 132}, {8, 92}, {9, 159}}},
      {21, {{5, 22}, {6, 158}, {7, 45}, {8, 24}, {9, 23}}},
      {53, {{5, 52}, {6, 161}, {7, 54}, {8, 48}, {9, 49}, {10, 50}, {11, 160}, {12, 51}}},
      {57, {{5, 58}, {6, 59}, {7, 60}, {8, 65}, {9, 64}, {10, 107}, {11, 63}, {12, 62}, {13, 61}}},
      {67, {{5, 68}, {6, 71}, {7, 184}, {8, 150}, {9, 72}, {10, 162}}},
      {82, {{5, 83}, {6, 84}, {7, 87}, {8, 86}, {9, 85}}},
      {90, {{5, 91}, {6, 163}, {7, 97}, {8, 95}, {9, 96}, {10, 94}}},
      {99, {{5, 100}, {6, 106}, {7, 105}, {8, 104}, {9, 103}}},
      {113, {{5, 114}, {6, 110}, {7, 112}, {8, 115}, {9, 130}, {10, 118}, {11, 129}, {12, 116}, {13, 156},
             {14, 164}, {15, 165}}},
      {120, {{5, 121}, {6, 122}, {7, 131}, {8, 123}, {9, 126}, {10, 125}, {11, 124}}},
      {127, {{5, 128}, {6, 133}, {7, 136}, {8, 134}, {9, 166}, {10, 135}}},
      {151, {{5, 167}, {6, 152}, {7, 155}, {8, 154}, {9, 153}}},
      {151, {{5, 152}, {6, 167}}},
  }};
  return tables;
}

// The bound comes from the id array, which has the same length as the field tables, so a known
// type has both an id and a table.
bool isKnownType(int index) { return index >= 0 && index < static_cast<int>(kLocationTypeIds.size()); }

fm::Error failure(int code, std::string message) {
  return fm::Error{NewLocationError::kDomain, code, std::move(message)};
}

// A form value as it travels: texts stay texts (empty ones too), ticked lists stay lists, copied
// so that later ticks do not reach a request already built. A section the form never had
// travels as an empty text.
fm::Value formValue(const fm::Value& sectionsInfos, int section) {
  const fm::Value v = sectionsInfos.at(static_cast<std::size_t>(section));
  if (v.isAbsent()) return fm::Value("");
  return v.deepCopy();
}

}  // namespace

// Unknown indexes fall back to index 0's number instead of failing; arrayTypeIDFor rejects them
// before it gets here.
int TKAddLocationTypeIDs::forRequestOfType(int locationTypeIndex) {
  return isKnownType(locationTypeIndex) ? kLocationTypeIds[static_cast<std::size_t>(locationTypeIndex)]
                                        : kLocationTypeIds[0];
}

const LocationFieldTable& TKAddLocationTypeIDs::fieldTableFor(int locationTypeIndex) {
  // A function-local static, so the empty table returned by reference stays valid after the call.
  static const LocationFieldTable none;
  return isKnownType(locationTypeIndex) ? fieldTables()[static_cast<std::size_t>(locationTypeIndex)] : none;
}

fm::Value TKAddLocationTypeIDs::memberIdFrom(const fm::Value& userRecord) {
  const fm::Value id = userRecord.last()["id"];
  // A missing id or an empty id text both count as no member, so arrayTypeIDFor fails with
  // NoMember instead of sending it; any other id is returned as it is.
  if (id.isNothing() || (id.isString() && id.text().empty())) return {};
  return id;
}

fm::Value TKAddLocationTypeIDs::districtIdFor(const fm::Value& districts, std::string_view county) {
  if (county.empty() || !districts.isList()) return {};
  fm::Value found;
  for (std::size_t i = 0; i < districts.count(); ++i) {
    const fm::Value district = districts.at(i);
    const fm::Value name = district["name"];
    // There is no break, so a later match overwrites an earlier one. With the pattern "Cluj*" over
    // the names "Cluj" and "Cluj-Napoca", the second one's id wins.
    if (name.isString() && fm::text::matchesWildcard(county, name.text())) found = district["id"];
  }
  // A matching district whose id is missing or empty counts as no match.
  if (found.isNothing() || (found.isString() && found.text().empty())) return {};
  return found;
}

fm::Result<fm::Value> TKAddLocationTypeIDs::arrayTypeIDFor(const fm::Value& sectionsInfos, int ofType) {
  if (!isKnownType(ofType))
    return failure(NewLocationError::UnknownType, "Tipul locației nu este cunoscut.");
  const ZPTManager& state = ZPTManager::sharedManager();

  // The member is checked before the district and the pin, so a signed-out member gets NoMember
  // whatever the form holds.
  const fm::Value userId = memberIdFrom(state.infoUser());
  if (userId.isNothing())
    return failure(NewLocationError::NoMember, "Trebuie să fii autentificat pentru a adăuga o locație.");

  // Section 4 holds the county as text; the request carries the matching district id instead.
  const fm::Value districtId = districtIdFor(state.districtIDs(), sectionsInfos.at(4).text());
  if (districtId.isNothing()) return failure(NewLocationError::NoDistrict, "Alege județul locației din listă.");

  // Section 0 is the map value. Both coordinates must be numbers, or the result is NoPinPosition.
  const fm::Value pin = sectionsInfos.at(0);
  const fm::Value latitude = pin["latitude"];
  const fm::Value longitude = pin["longitude"];
  if (!latitude.isNumber() || !longitude.isNumber())
    return failure(NewLocationError::NoPinPosition, "Punctează locația pe hartă.");

  const LocationFieldTable& table = fieldTableFor(ofType);
  fm::Value fields = fm::Value::newDict();
  // For type 0 this sets "9" to the district id, then the loop sets "10" from section 5, "11" from
  // section 6, "183" from section 7, and so on to "69" from section 16.
  fields.set(std::to_string(table.countyField), districtId);
  for (const auto& [section, field] : table.sectionFields) fields.set(std::to_string(field), formValue(sectionsInfos, section));

  // The coordinates go as doubles and the type number as decimal text. The zoom level and both
  // dates are fixed values.
  return fm::Value::dict({
      {"userId", userId},
      {"locationName", formValue(sectionsInfos, 2)},
      {"locationDescription", formValue(sectionsInfos, 3)},
      {"locationGpsLat", latitude.doubleValue()},
      {"locationGpsLong", longitude.doubleValue()},
      {"locationTypeId", std::to_string(forRequestOfType(ofType))},
      {"locationDistrictId", districtId},
      {"locationZoomLevel", "14"},
      {"locationRequireDate", "none"},
      {"locationStopDate", "none"},
      {"locationFields", fields},
  });
}

}  // namespace tk
