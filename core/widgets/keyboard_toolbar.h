#pragma once

// The toolbars of the keyboard toolbar object (core/util/keyboard_tags.h): what rides on the
// keyboard of a form's text fields. Each press is sent to the object's delegate as it is at
// that moment; nothing is sent when there is no delegate or the object has gone away.

#include <memory>

#include "core/util/keyboard_tags.h"
#include "platform/ui/toolbar.h"

namespace tk {

// The segment titles of the extended toolbar, left to right.
inline constexpr const char* kPreviousSegmentTitle = "Precedentul";
inline constexpr const char* kNextSegmentTitle = "Următorul";

// A new toolbar, default style, sized to fit: a momentary two-segment control ("Precedentul"
// sends Previous, "Următorul" sends Next), a flexible space and the done item (Done).
std::shared_ptr<fm::ui::Toolbar> getExtendedToolbar(const std::shared_ptr<KWEnhancedKeyboard>& keyboard);

// A new black translucent toolbar with only the done item (Done).
std::shared_ptr<fm::ui::Toolbar> getDoneToolbarl(const std::shared_ptr<KWEnhancedKeyboard>& keyboard);

}  // namespace tk
