#pragma once

// Keeping what is typed in above the keyboard. Both ways follow the keyboard as the window
// announces it (where it will stand as it comes up or moves to another field, and that it goes)
// while it serves a field inside the view they were given, and stop with that view.

#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace tk {

// For a block that does not scroll: while the keyboard serves a field inside `body`, the body
// rides up with it, so that the field and `alsoShown` (a rectangle of the body, such as the
// button that sends the form) stand above the keyboard and its toolbar; when the keyboard goes,
// the body goes back to where it was.
void keepAboveKeyboard(fm::ui::View& body, fm::ui::Rect alsoShown);

// For a form that scrolls: while the keyboard covers the lower part of `form`, the content gets
// that much more room below its end, so that every row can come above the keyboard, and the
// field being typed in is scrolled into the part that shows, below the top `pinnedTop` points
// (where a list pins its section's title). When the keyboard goes, the room goes with it and
// the form stands within its content again.
void scrollAboveKeyboard(fm::ui::ScrollView& form, double pinnedTop = 0);

}  // namespace tk
