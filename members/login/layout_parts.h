#pragma once

// The pieces the two layouts are made of, and the layouts themselves.

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/interface_resources.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace tk {

// A white rounded field with a placeholder.
std::shared_ptr<fm::ui::TextField> formField(fm::ui::Rect frame, int tag, const std::string& placeholder,
                                             fm::ui::KeyboardType keyboard, bool secure);
// A filled rounded button with a bold white title.
std::shared_ptr<fm::ui::Button> filledButton(fm::ui::Rect frame, int tag, const std::string& title,
                                             const char* hexColor);
// A centred white label.
std::shared_ptr<fm::ui::Label> whiteLabel(fm::ui::Rect frame, const std::string& text, fm::ui::Font font);
// A title-only button, for links.
std::shared_ptr<fm::ui::Button> linkButton(fm::ui::Rect frame, const std::string& title);

fm::ui::TopLevelObjects buildLoginInterface(const fm::ui::InterfaceObjectRef& owner);
fm::ui::TopLevelObjects buildCreateNewAccountInterface(const fm::ui::InterfaceObjectRef& owner);

}  // namespace tk
