/*
 * Pushes ZPTManager's sign-in state onto the screens: the account menu, found through accountPage,
 * redraws itself, and the tab controller at the centre of the root drawer gets the visiting rules.
 */
#include "members/account_menu/signed_in_state.h"

#include "core/state/zpt_manager.h"
#include "members/account_menu/profile_view_controller.h"
#include "platform/drawer/drawer_container.h"

namespace tk {

namespace {
constexpr int kMapTab = 0;
constexpr int kFirstVisitorOffTab = 1;
constexpr int kLastVisitorOffTab = 3;
}  // namespace

void applyVisitingRulesToTabs(fm::ui::TabBarController& tabs, bool visiting) {
  const auto& items = tabs.tabBar().items();
  // The loop is bounded by the item count, so a bar with fewer tabs is handled.
  for (int i = kFirstVisitorOffTab; i <= kLastVisitorOffTab && i < static_cast<int>(items.size()); ++i)
    items[static_cast<std::size_t>(i)]->setEnabled(!visiting);
  const int selected = tabs.selectedIndex();
  // The selection moves to the map only while visiting. Leaving visiting mode keeps the current
  // tab.
  if (visiting && selected >= kFirstVisitorOffTab && selected <= kLastVisitorOffTab)
    tabs.setSelectedIndex(kMapTab);
}

void showWhoIsSignedIn() {
  ZPTManager& state = ZPTManager::sharedManager();
  if (auto menu = std::static_pointer_cast<TKProfileViewController>(state.accountPage())) menu->redrawTexts();
  auto root = std::static_pointer_cast<fm::drawer::DrawerContainer>(state.mainTabMenu());
  if (!root) return;
  // If the centre is not a tab controller, the tabs stay as they are.
  if (auto tabs = std::dynamic_pointer_cast<fm::ui::TabBarController>(root->centre()))
    applyVisitingRulesToTabs(*tabs, state.isJustVisiting());
}

}  // namespace tk
