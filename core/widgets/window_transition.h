#pragma once

// The slide that stands for a change covering the whole application (the sign-in screen, the
// account area's pages): a 0.3-second push with ease-in-ease-out timing on the window's layer,
// after which the caller presents or dismisses without an animation of its own.

#include "platform/ui/layer.h"
#include "platform/ui/view_controller.h"

namespace tk {

inline constexpr double kWindowTransitionSeconds = 0.3;

// Adds the slide, coming from `from`, to the window showing `controller` (the key window when it
// shows in none); nothing when there is no window.
void addWindowTransition(fm::ui::ViewController& controller, fm::ui::TransitionSubtype from);

}  // namespace tk
