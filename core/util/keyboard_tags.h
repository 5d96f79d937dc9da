#pragma once

// The previous/next/done keyboard toolbar's model: the delegate it reports to and the three-digit
// tag scheme by which a form finds a text field's neighbours. The toolbar's views build on this.
//
// In a form of n fields (1 to 9) numbered 1 to n, field k carries the tag P*100 + k*10 + N, where
// P is the previous field's number (n for the first) and N the next one's (1 for the last): two
// fields are 212 and 121; three are 312, 123 and 231.

#include <memory>

namespace tk {

// What the toolbar reports.
namespace KeyboardToolbarAction {
inline constexpr int Next = 0;
inline constexpr int Previous = 1;
inline constexpr int Done = 2;
}  // namespace KeyboardToolbarAction

class KWEnhancedKeyboardDelegate {
 public:
  virtual ~KWEnhancedKeyboardDelegate() = default;
  virtual void userDidTouchDown(int action) = 0;
};

class KWEnhancedKeyboard {
 public:
  virtual ~KWEnhancedKeyboard() = default;

  // Field k's tag; 0 when k or the number of fields is outside the scheme.
  int desiredTag(int k) const;
  // The tag of the field before (Previous) or after (Next) the one whose tag is currentIndex(),
  // wrapping around: the first or last digit of currentIndex() names that field. 0 for any other
  // action or when that digit names no field.
  int gimmieZaTag(int action) const;
  // Sends an action to the delegate when there is one (and it is still alive).
  void sendAction(int action) const;

  int currentIndex() const { return currentIndex_; }
  void setCurrentIndex(int tag) { currentIndex_ = tag; }
  int numberOfTextFields() const { return numberOfTextFields_; }
  void setNumberOfTextFields(int n) { numberOfTextFields_ = n; }
  std::weak_ptr<KWEnhancedKeyboardDelegate> keyboardToolbarDelegate() const { return delegate_; }
  void setKeyboardToolbarDelegate(std::weak_ptr<KWEnhancedKeyboardDelegate> d) { delegate_ = std::move(d); }

 private:
  std::weak_ptr<KWEnhancedKeyboardDelegate> delegate_;
  int currentIndex_ = 0;
  int numberOfTextFields_ = 0;
};

}  // namespace tk
