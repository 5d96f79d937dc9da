#pragma once

// Dates in the phone's calendar, time zone and locale (ICU).

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace fm::calendar {

// Midnight of the given day in the phone's time zone.
Date dateFrom(int day, int month, int year);
// Formats with an ICU pattern ("yyyyMMdd", "dd.MM.yyyy", "MMM d, h:mm a") in the phone's time
// zone and locale.
std::string format(Date date, std::string_view pattern);
// Parses a text with an ICU pattern in the phone's time zone; nothing when it does not match.
std::optional<Date> parse(std::string_view text, std::string_view pattern);

}  // namespace fm::calendar
