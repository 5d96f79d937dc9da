#include "core/util/first_responder.h"

namespace tk {

bool findAndResignFirstResponder(fm::ui::View& view) {
  if (view.isFirstResponder()) {
    view.resignFirstResponder();
    return true;
  }
  for (const fm::ui::ViewRef& subview : view.subviews())
    if (subview && findAndResignFirstResponder(*subview)) return true;
  return false;
}

}  // namespace tk
