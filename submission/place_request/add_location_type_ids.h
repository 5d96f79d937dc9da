#pragma once

// The add-place request's values, built from a filled-in form (`sectionsInfos`, one entry per
// form section, see location_type_form.h), and the server's number of each place type.
//
// NewLocationInfo, the result, is a dictionary of eleven entries: userId, locationName,
// locationDescription, locationGpsLat, locationGpsLong (numbers), locationTypeId (decimal
// text), locationDistrictId, locationZoomLevel ("14"), locationRequireDate and
// locationStopDate ("none"), and locationFields: field number (decimal text) -> value, the
// county field with the district id and the type's other sections by its field table.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace tk {

// Why a request could not be built: fm::Error with this domain, one of these codes, and a
// message a member can read.
namespace NewLocationError {
inline constexpr const char* kDomain = "newLocation";
inline constexpr int NoMember = 1;       // no signed-in member record with an id
inline constexpr int NoDistrict = 2;     // the county is empty or names no known district
inline constexpr int NoPinPosition = 3;  // the form's map value has no coordinates
inline constexpr int UnknownType = 4;    // a place type outside 0-14
}  // namespace NewLocationError

// Where each section of a type's form travels: the county field gets the district id, every
// listed section its form value.
struct LocationFieldTable {
  int countyField = 0;
  std::vector<std::pair<int, int>> sectionFields;  // (section, field number), in sending order
};

class TKAddLocationTypeIDs {
 public:
  TKAddLocationTypeIDs() = delete;

  // The server's number of a LocationTypeIndex (request 11's type, request 10's
  // locationTypeId); any index outside 0-14 gives 2.
  static int forRequestOfType(int locationTypeIndex);
  // The field table of a LocationTypeIndex; an empty table outside 0-14.
  static const LocationFieldTable& fieldTableFor(int locationTypeIndex);

  // NewLocationInfo from the form values and the type, with the member's id from
  // ZPTManager infoUser and the district id from ZPTManager districtIDs. Fails (see
  // NewLocationError) rather than send a made-up id.
  static fm::Result<fm::Value> arrayTypeIDFor(const fm::Value& sectionsInfos, int ofType);

  // The id of the last district whose "name" matches the county read as a wildcard pattern
  // ("*" any run, "?" one character, case and diacritics counting); nothing when none
  // matches, the county is empty or the list holds no districts.
  static fm::Value districtIdFor(const fm::Value& districts, std::string_view county);
  // The signed-in member's id: the "id" of the last element of the member record; nothing
  // when there is none.
  static fm::Value memberIdFrom(const fm::Value& userRecord);
};

}  // namespace tk
