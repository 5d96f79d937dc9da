#pragma once

// Reaching the account screens of the booted application from a test.

#include <memory>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "members/account_menu/profile_view_controller.h"
#include "members/notifications/notifications_table_view_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace tk::testing {

inline std::shared_ptr<TKProfileViewController> accountMenu() {
  return std::static_pointer_cast<TKProfileViewController>(ZPTManager::sharedManager().accountPage());
}

// The controller presented over the whole application, or nullptr.
inline fm::ui::ViewControllerRef presentedOverApplication() {
  auto window = fm::ui::Application::shared().keyWindow();
  if (!window || !window->rootViewController()) return nullptr;
  return window->rootViewController()->presentedViewController();
}

// The places in memory, as the map's first synchronisation leaves them.
inline void loadPlacesIfTheMapHasNot() {
  if (TKLocationsMutableArray::locationsArray().count() == 0) TKCoreData::bringLocations();
}

}  // namespace tk::testing
