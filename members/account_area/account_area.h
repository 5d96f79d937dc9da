#pragma once

// What the account menu and the pages it opens share. The pages cover the whole application:
// each change between the application, the menu's pages and the sign-in screen slides the whole
// window (0.3 seconds, ease-in-ease-out) just before an unanimated presentation or dismissal.

#include <functional>

#include "core/widgets/window_transition.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/view_controller.h"

namespace tk {

inline constexpr const char* kBackArrowImage = "back-arrow";

// Puts `page` in a new navigation controller and presents it from `presenter` over the whole
// application, sliding in from the left.
void presentAccountPage(fm::ui::ViewController& presenter, fm::ui::ViewControllerRef page);

// Goes back from a page of the account menu to the open drawer: the map is not to close the
// drawer, the window slides from the right, the page's navigation is dismissed.
void returnToAccountMenu(fm::ui::ViewController& page);

// The single bordered "back-arrow" item the account pages carry on the left.
fm::ui::BarButtonItemRef backArrowBarButtonItem(std::function<void()> pressed);

// Shows the navigation bar of `screen`'s navigation, opaque from system version 7 on.
void showOpaqueNavigationBar(fm::ui::ViewController& screen);
void hideNavigationBar(fm::ui::ViewController& screen);

}  // namespace tk
