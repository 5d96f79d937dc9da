#include "core/util/keyboard_tags.h"

namespace tk {

int KWEnhancedKeyboard::desiredTag(int k) const {
  int n = numberOfTextFields_;
  // Beyond nine fields a number no longer fits one digit, and the tags would run into each other.
  if (n < 1 || n > 9 || k < 1 || k > n) return 0;
  int previous = k == 1 ? n : k - 1;
  int next = k == n ? 1 : k + 1;
  return previous * 100 + k * 10 + next;
}

int KWEnhancedKeyboard::gimmieZaTag(int action) const {
  switch (action) {
    case KeyboardToolbarAction::Next:
      return desiredTag(currentIndex_ % 10);
    case KeyboardToolbarAction::Previous:
      return desiredTag(currentIndex_ / 100);
    default:
      return 0;
  }
}

void KWEnhancedKeyboard::sendAction(int action) const {
  if (auto delegate = delegate_.lock()) delegate->userDidTouchDown(action);
}

}  // namespace tk
