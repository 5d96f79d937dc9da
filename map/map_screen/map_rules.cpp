/*
 * Screen-free helpers for the map: whole hours between two dates, and the visiting reminder text
 * with the web domain spliced in.
 */
#include "map/map_screen/map_rules.h"

#include <cmath>

namespace tk {

long long wholeHoursBetween(fm::Date from, fm::Date to) {
  // Example: 9000 seconds gives 2.5, truncated to 2, and −5400 gives −1.
  double hours = std::trunc((to.seconds - from.seconds) / 3600.0);
  // A non-finite difference counts as 0 hours.
  if (!std::isfinite(hours)) return 0;
  return static_cast<long long>(hours);
}

std::string visitingReminderMessage(std::string_view webDomain) {
  std::string message =
      "Salut! Momentan te afli în vizită. Trebuie să verifici mailul cu care te-ai înregistrat și să "
      "activezi contul nou creat. Perioada de valabilitate a linkului este de 24 ore. După ce trec cele "
      "24 de ore contul nu va fi validat și trebuie recreat contul pentru";
  message += ' ';
  message += webDomain;
  message += ". Daca ți-ai activat contul, apasă Login. Mulțumim pentru înțelegere!";
  return message;
}

}  // namespace tk
