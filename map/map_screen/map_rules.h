#pragma once

// The map screen's rules that need no screen: the whole hours that gate the places update and
// the visiting reminder, and the reminder's message.

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

// The periodic places update waits this many whole hours after the last one.
inline constexpr long long kPlacesUpdateHours = 6;
// After this many whole hours a visiting member's confirmation link has expired.
inline constexpr long long kVisitingHours = 24;

// Whole hours from `from` to `to`: the seconds divided by 3600, truncated toward zero (so a
// date in the future gives 0 or less).
long long wholeHoursBetween(fm::Date from, fm::Date to);

inline constexpr const char* kVisitingAlertTitle = "Verificare Cont";
inline constexpr const char* kVisitingAlertContinue = "Continuă";
inline constexpr const char* kVisitingAlertLogin = "Login";
// Told once per run when the places changed since the last update are more than one reply may
// bring: the places stored stay on the map, and the update is asked for again later.
inline constexpr const char* kPlacesTooManyTitle = "Actualizare amânată";
inline constexpr const char* kPlacesTooManyMessage =
    "Sunt prea multe locații noi pentru o singură actualizare. Locațiile salvate rămân pe hartă; "
    "actualizarea va fi încercată din nou mai târziu.";
// The reminder shown to a visiting member at every appearance of the map, naming the service's
// web domain.
std::string visitingReminderMessage(std::string_view webDomain);

}  // namespace tk
