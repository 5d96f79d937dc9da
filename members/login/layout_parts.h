#pragma once

// The looks the sign-in and account-creation layouts share, for their `.set(...)` steps, and the
// declarations of the two layouts.

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace tk {

// A white rounded field.
void styleFormField(fm::ui::TextField& field, fm::ui::KeyboardType keyboard, bool secure);
// A filled rounded button with a bold white title.
void styleFilledButton(fm::ui::Button& button, const char* hexColor);
// A title-only white button, for links.
void styleLinkButton(fm::ui::Button& button);
// A centred white label.
void styleWhiteLabel(fm::ui::Label& label, fm::ui::Font font);

// The interface resources "TKLoginViewController" and "TKCreateNewAccountViewController",
// declared on the first call (each screen's constructor calls its own).
void declareLoginLayout();
void declareCreateNewAccountLayout();

}  // namespace tk
