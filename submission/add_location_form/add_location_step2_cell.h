#pragma once

// One row of the add-place form. Its kind follows its reuse identifier: a text field, a picker
// field (the picker stands in for the keyboard), the description, or the last row's field with
// the finish and cancel buttons. A value counts when editing of the row's field ends, however it
// ends (the toolbar, a tap elsewhere, the keyboard closing, the row or screen going away): the
// row then reports its section and text to the screen. A picker writes only what the member
// chose: its wheel opens at the row's value, passing through it changes nothing, and a picker
// other than the type's has an empty first row that empties the field again.

#include <memory>
#include <string>
#include <vector>

#include "core/util/keyboard_tags.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "submission/add_location_form/add_location_step2_delegate.h"

namespace tk {

// The row's subviews in its interface resource "TKAddLocationStep2Cell".
namespace Step2CellTag {
inline constexpr int TextField = 1;
inline constexpr int PickerMark = 2;
inline constexpr int Description = 4;
inline constexpr int DescriptionBackground = 5;
inline constexpr int Finish = 999;
inline constexpr int Cancel = 1000;
}  // namespace Step2CellTag

class TKAddLocationStep2Cell : public fm::ui::TableViewCell,
                               public fm::ui::TextFieldDelegate,
                               public fm::ui::TextViewDelegate,
                               public fm::ui::PickerViewDataSource,
                               public fm::ui::PickerViewDelegate,
                               public KWEnhancedKeyboardDelegate {
 public:
  // A new row with its content loaded and wired (what the table's factory calls).
  static std::shared_ptr<TKAddLocationStep2Cell> initWithStyle(fm::ui::CellStyle style,
                                                                const std::string& reuseIdentifier);
  TKAddLocationStep2Cell(fm::ui::CellStyle style, std::string reuseIdentifier);
  std::string kind() const override { return "TKAddLocationStep2Cell"; }

  void addPickerStuff();
  void makeItSuitableForADescriptionTextField();
  void addFinishButton();
  void makeItFirstResponder();
  void finishAction(fm::ui::Control& sender);
  void cancelAction(fm::ui::Control& sender);

  // KWEnhancedKeyboardDelegate.
  void userDidTouchDown(int action) override;
  // Field callbacks.
  void textFieldDidBeginEditing(fm::ui::TextField& field) override;
  void textViewDidBeginEditing(fm::ui::TextView& view) override;
  void textFieldDidEndEditing(fm::ui::TextField& field) override;
  void textViewDidEndEditing(fm::ui::TextView& view) override;
  // The picker.
  int numberOfRows(fm::ui::PickerView&, int component) override;
  std::string titleForRow(fm::ui::PickerView&, int row, int component) override;
  void didSelectRow(fm::ui::PickerView&, int row, int component) override;

  std::weak_ptr<TKAddLocationStep2Delegate> keyboardDelegate() const { return keyboardDelegate_; }
  void setKeyboardDelegate(std::weak_ptr<TKAddLocationStep2Delegate> d) { keyboardDelegate_ = std::move(d); }
  int indexPathSection() const { return indexPathSection_; }
  void setIndexPathSection(int section) { indexPathSection_ = section; }
  void setPickerIndexes(std::vector<int> v) { pickerIndexes_ = std::move(v); }
  void setPickerTypes(std::vector<int> v) { pickerTypes_ = std::move(v); }
  // The values of the picker's rows; a picker other than the type's starts with an empty one.
  const std::vector<std::string>& infos() const { return infos_; }
  int selectedIndexFromPicker() const { return selectedIndexFromPicker_; }

  // The row's value as it stands now: the description's text in the description row, the
  // field's elsewhere.
  std::string currentText() const;
  void setCurrentText(const std::string& text);

  const std::shared_ptr<fm::ui::TextField>& textFieldInput() const { return textFieldInput_; }
  const std::shared_ptr<fm::ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<fm::ui::ImageView>& pickerMark() const { return pickerMark_; }
  const std::shared_ptr<fm::ui::ImageView>& cellBackground() const { return cellBackground_; }
  const std::shared_ptr<fm::ui::Button>& finishAddingALocation() const { return finishAddingALocation_; }
  const std::shared_ptr<fm::ui::Button>& cancelAddingALocation() const { return cancelAddingALocation_; }
  const std::shared_ptr<fm::ui::PickerView>& picker() const { return picker_; }
  bool isDescriptionRow() const { return isDescription_; }

 private:
  void load();
  std::shared_ptr<TKAddLocationStep2Cell> self();
  bool isPickerRow() const;
  // Turns the wheel to that title (to the first when it has none of that name); in the type row
  // the type to confirm follows the wheel.
  void standAt(const std::string& title);

  std::weak_ptr<TKAddLocationStep2Delegate> keyboardDelegate_;
  int indexPathSection_ = 0;
  std::shared_ptr<fm::ui::TextField> textFieldInput_;
  std::shared_ptr<fm::ui::ImageView> pickerMark_;
  std::shared_ptr<fm::ui::TextView> textView_;
  std::shared_ptr<fm::ui::ImageView> cellBackground_;
  std::shared_ptr<fm::ui::Button> finishAddingALocation_;
  std::shared_ptr<fm::ui::Button> cancelAddingALocation_;
  std::shared_ptr<KWEnhancedKeyboard> enhancedKeyboard_;
  std::shared_ptr<fm::ui::PickerView> picker_;
  std::vector<int> pickerIndexes_, pickerTypes_;
  std::vector<std::string> infos_;
  // The type row's wheel position: the type a toolbar tap confirms.
  int selectedIndexFromPicker_ = 0;
  bool isDescription_ = false;
};

// Declares the interface resource "TKAddLocationStep2Cell" (once).
void declareAddLocationStep2CellLayout();

}  // namespace tk
