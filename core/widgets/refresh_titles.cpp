#include "core/widgets/refresh_titles.h"

#include "platform/foundation/calendar.h"

namespace tk {

std::string lastUpdateTitle(fm::Date updatedAt) {
  return "Ultimul update  " + fm::calendar::format(updatedAt, "MMM d, h:mm a");
}

void endRefreshingAfterUpdate(const std::shared_ptr<fm::ui::RefreshControl>& control) {
  if (!control || !control->isRefreshing()) return;
  control->setTitle(lastUpdateTitle(fm::Date::now()));
  control->endRefreshing();
}

}  // namespace tk
