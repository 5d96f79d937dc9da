#pragma once

// Changes that cover the whole application (the sign-in screen, the account menu's pages, the
// way back into the application, a place shown on the map from the account area) slide the whole
// window for 0.3 seconds, ease-in-ease-out, just before an unanimated presentation or dismissal.

#include "platform/ui/layer.h"
#include "platform/ui/view_controller.h"

namespace tk {

inline constexpr double kWindowSlideSeconds = 0.3;

// Slides the whole window of `screen` (the key window when its view is not in one), the new
// content coming from `from`.
void addWindowPushTransition(fm::ui::ViewController& screen, fm::ui::TransitionSubtype from);

}  // namespace tk
