#include "core/widgets/refresh_titles.h"

#include "core/widgets/connection_alert.h"
#include "platform/foundation/calendar.h"
#include "platform/ui/alert_view.h"

namespace tk {

std::string lastUpdateTitle(fm::Date updatedAt) {
  return "Ultimul update  " + fm::calendar::format(updatedAt, "MMM d, h:mm a");
}

void endRefreshingAfterUpdate(const std::shared_ptr<fm::ui::RefreshControl>& control) {
  if (!control || !control->isRefreshing()) return;
  control->setTitle(lastUpdateTitle(fm::Date::now()));
  control->endRefreshing();
}

void showUpdateFailure(const std::optional<std::string>& refusal, const std::string& connectionTitle) {
  const bool refused = refusal.has_value();
  const std::string message = !refused ? kConnectionAlertMessage : refusal->empty() ? kRefusalAlertMessage : *refusal;
  auto alert = std::make_shared<fm::ui::AlertView>(refused ? kRefusalAlertTitle : connectionTitle, message,
                                                   std::weak_ptr<fm::ui::AlertViewDelegate>(), kAlertButton);
  alert->show();
}

void endRefreshingAfterFailure(const std::shared_ptr<fm::ui::RefreshControl>& control,
                               const std::optional<std::string>& refusal,
                               const std::string& connectionTitle) {
  if (!control || !control->isRefreshing()) return;
  control->endRefreshing();
  showUpdateFailure(refusal, connectionTitle);
}

}  // namespace tk
