#pragma once

// Ending whatever editing goes on in a view tree (a field's keyboard) without knowing where.

#include "platform/ui/view.h"

namespace tk {

// Searches the tree depth first, the view itself before its subviews; the first responder found
// resigns. True when one was found.
bool findAndResignFirstResponder(fm::ui::View& view);

}  // namespace tk
