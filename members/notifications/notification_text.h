#pragma once

// What one notification row says, read from a stored notification: the acting member's name,
// the activity sentence, the date and the place it opens. Kept apart from the cell so the rules
// can be tested without a table.

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

// The place a sentence names when the notification carries no place name.
inline constexpr const char* kUnnamedPlace = "o locație.";
// The sentence of a notification whose "type" is none of the known ones (the server may add
// kinds this version does not know).
inline constexpr const char* kOtherActivityPrefix = "A avut o activitate nouă la ";
// The sentence of a notification that carries no "value" text at all.
inline constexpr const char* kNotificationWithoutDetails = "Aveți o notificare nouă.";

struct NotificationText {
  std::string name;      // first name, one blank, last name
  std::string sentence;  // the prefix of the type, then the place name and a period
  std::string date;      // "dd.MM.yyyy"
  long long locationID = 0;  // 0: the row opens nothing
};

// The sentence's start for a "type" (each ends with a blank); the generic one for other types.
std::string notificationPrefixFor(std::string_view type);

// The texts of a row for a notification record ("id", "type", "date", "value" as JSON text).
NotificationText notificationTextFor(const fm::Value& record);

}  // namespace tk
