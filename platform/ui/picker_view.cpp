#include "platform/ui/picker_view.h"

#include <algorithm>

#include "platform/ui/screen.h"

namespace fm::ui {

PickerView::PickerView() : PickerView(Rect{0, 0, Screen::main().bounds().width(), kHeight}) {}

PickerView::PickerView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

int PickerView::numberOfComponents() const {
  auto ds = dataSource_.lock();
  return ds ? std::max(0, ds->numberOfComponents(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRows(int component) const {
  auto ds = dataSource_.lock();
  if (!ds || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0, ds->numberOfRows(const_cast<PickerView&>(*this), component));
}

std::string PickerView::titleForRow(int row, int component) const {
  auto d = delegate_.lock();
  if (!d || row < 0 || row >= numberOfRows(component)) return {};
  return d->titleForRow(const_cast<PickerView&>(*this), row, component);
}

std::string PickerView::text() const {
  int row = selectedRow(0);
  return row < 0 ? std::string() : titleForRow(row, 0);
}

void PickerView::reloadAllComponents() {
  int n = numberOfComponents();
  selected_.resize(static_cast<std::size_t>(n), 0);
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
  if (component < 0) return;
  if (selected_.size() <= static_cast<std::size_t>(component)) selected_.resize(component + 1, 0);
  int rows = numberOfRows(component);
  selected_[component] = rows == 0 ? 0 : std::clamp(selected_[component], 0, rows - 1);
}

int PickerView::selectedRow(int component) const {
  int rows = numberOfRows(component);
  if (rows == 0) return -1;
  if (selected_.size() <= static_cast<std::size_t>(component)) selected_.resize(component + 1, 0);
  return std::clamp(selected_[component], 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool) {
  int rows = numberOfRows(component);
  if (rows == 0 || row < 0 || row >= rows) return;
  if (selected_.size() <= static_cast<std::size_t>(component)) selected_.resize(component + 1, 0);
  selected_[component] = row;
}

void PickerView::chooseRow(int row, int component) {
  int rows = numberOfRows(component);
  if (rows == 0 || row < 0 || row >= rows) return;
  selectRow(row, component);
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
}

Size PickerView::sizeThatFits(Size) const { return {bounds().width() > 0 ? bounds().width() : 320, kHeight}; }

}  // namespace fm::ui
