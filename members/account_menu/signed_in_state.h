#pragma once

// Who is signed in shows at once, whichever screen is up: whenever the signed-in member or the
// visiting mode changes, the account menu redraws its rows and header, and the tabs a visitor
// may not use are switched off (or on again). Main queue only.

#include "platform/ui/tab_bar_controller.h"

namespace tk {

// Redraws the account menu and applies the visiting rules to the root's tabs, from the state now
// in ZPTManager. Call after every change of the signed-in member or of the visiting mode.
void showWhoIsSignedIn();

// Tabs 1 to 3 (places list, add place, members) are off while visiting and on otherwise. A
// visitor left on one of them is taken to the map, where the visiting mode lives.
void applyVisitingRulesToTabs(fm::ui::TabBarController& tabs, bool visiting);

}  // namespace tk
