#include "core/widgets/store_failure_alert.h"

#include "core/widgets/connection_alert.h"
#include "platform/ui/alert_view.h"

namespace tk {

void showStoreFailure(bool storageFull) {
  auto alert = std::make_shared<fm::ui::AlertView>(storageFull ? kStorageFullAlertTitle : kStoreFailureAlertTitle,
                                                   storageFull ? kStorageFullAlertMessage : kStoreFailureAlertMessage,
                                                   std::weak_ptr<fm::ui::AlertViewDelegate>(), kAlertButton);
  alert->show();
}

void endRefreshingAfterStoreFailure(const std::shared_ptr<fm::ui::RefreshControl>& control, bool storageFull) {
  if (control && control->isRefreshing()) control->endRefreshing();
  showStoreFailure(storageFull);
}

}  // namespace tk
