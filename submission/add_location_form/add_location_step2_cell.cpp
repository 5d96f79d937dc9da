/*
 * One row of the add-place step two, built from the "TKAddLocationStep2Cell" interface resource
 * with its subviews found by tag. The same cell serves as a text field, as a description text
 * view, or as a picker row, and can show finish and cancel buttons. Edits, toolbar taps and button
 * taps go to keyboardDelegate_ with the row's indexPathSection_. A picker row keeps its titles in
 * infos_, and the type row also keeps the chosen position in selectedIndexFromPicker_.
 */
#include "submission/add_location_form/add_location_step2_cell.h"

#include <algorithm>

#include "core/widgets/keyboard_toolbar.h"
#include "platform/ui/interface_resources.h"
#include "submission/forms/picker_view_data.h"

namespace tk {

using namespace fm::ui;

namespace {
constexpr int kTypeSection = 1;
// How the empty first row of a picker reads on its wheel.
constexpr const char* kNoChoiceTitle = "—";
}  // namespace

std::shared_ptr<TKAddLocationStep2Cell> TKAddLocationStep2Cell::initWithStyle(CellStyle style,
                                                                               const std::string& reuseIdentifier) {
  // The cell is made first and loaded after, because load calls self(), and shared_from_this needs
  // an owning shared_ptr to exist.
  auto cell = std::make_shared<TKAddLocationStep2Cell>(style, reuseIdentifier);
  cell->load();
  return cell;
}

TKAddLocationStep2Cell::TKAddLocationStep2Cell(CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(CellSelectionStyle::None);
}

std::shared_ptr<TKAddLocationStep2Cell> TKAddLocationStep2Cell::self() {
  return std::static_pointer_cast<TKAddLocationStep2Cell>(shared_from_this());
}

void TKAddLocationStep2Cell::load() {
  declareAddLocationStep2CellLayout();
  auto objects = loadInterface("TKAddLocationStep2Cell", self());
  // A missing or empty resource leaves the cell with its bare content view and no outlets.
  if (!objects || objects->empty()) return;
  auto content = std::dynamic_pointer_cast<View>(objects->front());
  if (!content) return;
  contentView()->addSubview(content);

  auto me = self();
  textFieldInput_ = std::dynamic_pointer_cast<TextField>(content->viewWithTag(Step2CellTag::TextField));
  textView_ = std::dynamic_pointer_cast<TextView>(content->viewWithTag(Step2CellTag::Description));
  pickerMark_ = std::dynamic_pointer_cast<ImageView>(content->viewWithTag(Step2CellTag::PickerMark));
  cellBackground_ = std::dynamic_pointer_cast<ImageView>(content->viewWithTag(Step2CellTag::DescriptionBackground));
  finishAddingALocation_ = std::dynamic_pointer_cast<Button>(content->viewWithTag(Step2CellTag::Finish));
  cancelAddingALocation_ = std::dynamic_pointer_cast<Button>(content->viewWithTag(Step2CellTag::Cancel));
  // Every outlet must be found; if one is not, the delegates, hidden states, button actions and
  // keyboard toolbar are all left unset.
  if (!textFieldInput_ || !textView_ || !pickerMark_ || !cellBackground_ || !finishAddingALocation_ ||
      !cancelAddingALocation_)
    return;

  textFieldInput_->setDelegate(std::weak_ptr<TextFieldDelegate>(me));
  textView_->setDelegate(std::weak_ptr<TextViewDelegate>(me));
  textView_->setHidden(true);
  pickerMark_->setHidden(true);
  cellBackground_->setHidden(true);
  finishAddingALocation_->setHidden(true);
  cancelAddingALocation_->setHidden(true);
  // The actions hold the cell weakly, so the buttons it owns do not keep it alive; a tap after the
  // cell is gone does nothing.
  std::weak_ptr<TKAddLocationStep2Cell> weak = me;
  finishAddingALocation_->addAction(ControlEvent::TouchUpInside, [weak](Control& sender) {
    if (auto cell = weak.lock()) cell->finishAction(sender);
  });
  cancelAddingALocation_->addAction(ControlEvent::TouchUpInside, [weak](Control& sender) {
    if (auto cell = weak.lock()) cell->cancelAction(sender);
  });

  // One toolbar serves both the text field and the text view.
  enhancedKeyboard_ = std::make_shared<KWEnhancedKeyboard>();
  enhancedKeyboard_->setKeyboardToolbarDelegate(std::weak_ptr<KWEnhancedKeyboardDelegate>(me));
  textFieldInput_->setInputAccessoryView(getExtendedToolbar(enhancedKeyboard_));
  textView_->setInputAccessoryView(getExtendedToolbar(enhancedKeyboard_));
}

void TKAddLocationStep2Cell::makeItSuitableForADescriptionTextField() {
  isDescription_ = true;
  textFieldInput_->setHidden(true);
  textView_->setHidden(false);
  cellBackground_->setHidden(false);
}

void TKAddLocationStep2Cell::addFinishButton() {
  finishAddingALocation_->setHidden(false);
  cancelAddingALocation_->setHidden(false);
}

void TKAddLocationStep2Cell::addPickerStuff() {
  pickerMark_->setHidden(false);
  // A new picker is made at each call; it becomes the field's input view, which is what
  // isPickerRow checks.
  picker_ = std::make_shared<PickerView>();
  picker_->setDataSource(std::weak_ptr<PickerViewDataSource>(self()));
  picker_->setDelegate(std::weak_ptr<PickerViewDelegate>(self()));
  picker_->setShowsSelectionIndicator(true);
  infos_.clear();
  // Titles come from the pickerTypes_ entry at this section's position in pickerIndexes_; a
  // section not listed gets no titles of its own.
  auto at = std::find(pickerIndexes_.begin(), pickerIndexes_.end(), indexPathSection_);
  if (at != pickerIndexes_.end()) {
    auto position = static_cast<std::size_t>(at - pickerIndexes_.begin());
    if (position < pickerTypes_.size()) infos_ = TKPickerViewData::dataFor(pickerTypes_[position]);
  }
  // The type row always holds a type; any other picker can be left, or put back, unchosen.
  if (indexPathSection_ != kTypeSection) infos_.insert(infos_.begin(), std::string());
  // For another section, titles A and B become "", A, B: row 0 shows kNoChoiceTitle and stands for
  // no choice.
  picker_->reloadAllComponents();
  // The wheel stands at the title the field shows, so a toolbar tap without a pick keeps it.
  standAt(textFieldInput_->value());
  textFieldInput_->setInputView(picker_);
}

bool TKAddLocationStep2Cell::isPickerRow() const { return picker_ && textFieldInput_->inputView() == picker_; }

void TKAddLocationStep2Cell::standAt(const std::string& title) {
  // An empty or unknown title puts the wheel at row 0: the empty choice for most pickers, the
  // first type for the type row.
  auto at = title.empty() ? infos_.end() : std::find(infos_.begin(), infos_.end(), title);
  int row = at == infos_.end() ? 0 : static_cast<int>(at - infos_.begin());
  if (!infos_.empty()) picker_->selectRow(row, 0);
  // Only the type row keeps the index, which userDidTouchDown passes to
  // updateLocationPinWithIndex.
  if (indexPathSection_ == kTypeSection) selectedIndexFromPicker_ = row;
}

void TKAddLocationStep2Cell::makeItFirstResponder() {
  if (isDescription_)
    textView_->becomeFirstResponder();
  else
    textFieldInput_->becomeFirstResponder();
}

void TKAddLocationStep2Cell::finishAction(Control&) {
  if (auto delegate = keyboardDelegate_.lock()) delegate->finishAddingLocationAction();
}

void TKAddLocationStep2Cell::cancelAction(Control&) {
  if (auto delegate = keyboardDelegate_.lock()) delegate->cancelAction();
}

std::string TKAddLocationStep2Cell::currentText() const {
  return isDescription_ ? textView_->text() : textFieldInput_->value();
}

void TKAddLocationStep2Cell::setCurrentText(const std::string& text) {
  if (isDescription_) {
    textView_->setText(text);
    return;
  }
  textFieldInput_->setText(text);
  // The wheel follows text set from outside, so an opened picker matches the field.
  if (isPickerRow()) standAt(text);
}

void TKAddLocationStep2Cell::userDidTouchDown(int action) {
  // The delegate may rebuild the table while it is told, so this row is kept alive and the
  // delegate is read once.
  auto keep = self();
  auto delegate = keyboardDelegate_.lock();
  if (!delegate) return;
  int section = indexPathSection_;
  // An empty type row is confirmed as the type its wheel shows (the form on screen is a type's).
  if (section == kTypeSection && isPickerRow() && textFieldInput_->value().empty() && !infos_.empty()) {
    // A selected row outside infos_, a negative one say, is held to 0 or to the last title before
    // indexing.
    int row = std::clamp(picker_->selectedRow(0), 0, static_cast<int>(infos_.size()) - 1);
    textFieldInput_->setText(infos_[static_cast<std::size_t>(row)]);
    selectedIndexFromPicker_ = row;
  }
  // For the type row the pin is updated with the wheel's index before updateSection hears of the
  // row.
  if (section == kTypeSection) delegate->updateLocationPinWithIndex(selectedIndexFromPicker_);
  delegate->updateSection(section);
  // Done ends editing, which reaches textFieldDidEndEditing or textViewDidEndEditing and so
  // fieldDidEndEditing; Next and Previous go to the delegate to move on; any other action only
  // updates the section.
  if (action == KeyboardToolbarAction::Done)
    contentView()->endEditing(true);
  else if (action == KeyboardToolbarAction::Next || action == KeyboardToolbarAction::Previous)
    delegate->userDidTouchDown(action);
}

void TKAddLocationStep2Cell::textFieldDidBeginEditing(TextField& field) {
  // A picker opens at the row's confirmed value, and the field shows that value: a title picked
  // before and left unconfirmed is gone, and an empty field stays empty (its wheel at the first
  // title) until a toolbar tap confirms it.
  if (isPickerRow()) {
    std::string confirmed = field.value();
    if (auto delegate = keyboardDelegate_.lock()) confirmed = delegate->confirmedTextOf(indexPathSection_);
    field.setText(confirmed);
    standAt(confirmed);
  }
  if (auto delegate = keyboardDelegate_.lock()) delegate->userTouchedSection(indexPathSection_);
}

void TKAddLocationStep2Cell::textViewDidBeginEditing(TextView&) {
  if (auto delegate = keyboardDelegate_.lock()) delegate->userTouchedSection(indexPathSection_);
}

void TKAddLocationStep2Cell::textFieldDidEndEditing(TextField& field) {
  // The delegate gets whatever the field shows when editing ends, so a title picked on the wheel
  // without a toolbar tap still arrives here.
  if (auto delegate = keyboardDelegate_.lock())
    delegate->fieldDidEndEditing(indexPathSection_, field.value());
}

void TKAddLocationStep2Cell::textViewDidEndEditing(TextView& view) {
  if (auto delegate = keyboardDelegate_.lock()) delegate->fieldDidEndEditing(indexPathSection_, view.text());
}

int TKAddLocationStep2Cell::numberOfRows(PickerView&, int) { return static_cast<int>(infos_.size()); }

std::string TKAddLocationStep2Cell::titleForRow(PickerView&, int row, int) {
  if (row < 0 || row >= static_cast<int>(infos_.size())) return std::string();
  const std::string& value = infos_[static_cast<std::size_t>(row)];
  // The empty choice reads as a dash on the wheel but writes an empty text to the field.
  return value.empty() ? std::string(kNoChoiceTitle) : value;
}

void TKAddLocationStep2Cell::didSelectRow(PickerView&, int row, int) {
  // The field shows a pick at once, and the delegate hears of it only when editing ends or a
  // toolbar button is tapped; a row outside infos_ empties the field.
  if (indexPathSection_ == kTypeSection) selectedIndexFromPicker_ = row;
  textFieldInput_->setText(row >= 0 && row < static_cast<int>(infos_.size())
                               ? infos_[static_cast<std::size_t>(row)]
                               : std::string());
}

}  // namespace tk
