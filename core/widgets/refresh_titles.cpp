#include "core/widgets/refresh_titles.h"

#include "platform/foundation/calendar.h"

namespace tk {

std::string lastUpdateTitle(fm::Date pulledAt) {
  return "Ultimul update  " + fm::calendar::format(pulledAt, "MMM d, h:mm a");
}

}  // namespace tk
