/*
 * Keeps the process's one place finder in a function-local static, created under a dispatch
 * once-token at the first call and returned shared on every call.
 */
#include "map/finder/side_menu_manager.h"

#include "platform/dispatch/dispatch.h"

namespace tk {

std::shared_ptr<TKLocationFinderViewController> TKSideMenuManager::sharedLocationManager() {
  static fm::dispatch::OnceToken token;
  static std::shared_ptr<TKLocationFinderViewController> finder;
  fm::dispatch::once(token, [] {
    finder = std::make_shared<TKLocationFinderViewController>(fm::ui::TableViewStyle::Plain);
  });
  return finder;
}

}  // namespace tk
