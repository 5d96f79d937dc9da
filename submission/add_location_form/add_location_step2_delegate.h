#pragma once

// What a row of the add-place form tells the add-place screen.

#include <string>

namespace tk {

class TKAddLocationStep2Delegate {
 public:
  virtual ~TKAddLocationStep2Delegate() = default;
  // The toolbar's next (0) or previous (1).
  virtual void userDidTouchDown(int action) = 0;
  // Editing of a row's field began.
  virtual void userTouchedSection(int section) = 0;
  virtual void finishAddingLocationAction() = 0;
  virtual void cancelAction() = 0;
  // Any toolbar button: the row's value is confirmed (and the row scrolled to the top).
  virtual void updateSection(int section) = 0;
  // Any toolbar button in the type row, with the type its picker stands at.
  virtual void updateLocationPinWithIndex(int locationTypeIndex) = 0;
  // The value of a section as last confirmed (empty when it never was): a picker opens at it.
  virtual std::string confirmedTextOf(int section) = 0;
  // Editing of a row's field ended, however it ended, with this text: the value counts.
  virtual void fieldDidEndEditing(int section, const std::string& text) = 0;
};

}  // namespace tk
