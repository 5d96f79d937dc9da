#pragma once

// A picker: wheels (components) of titled rows with one selected row each. It starts at row 0.
// A person choosing a row is `chooseRow`; setting it from code tells nobody.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace fm::ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponents(PickerView&) { return 1; }
  virtual int numberOfRows(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView&, int row, int component) { return {}; }
  virtual void didSelectRow(PickerView&, int row, int component) {}
  virtual double rowHeight(PickerView&, int component) { return 32; }
};

class PickerView : public View {
 public:
  static constexpr double kHeight = 216;

  PickerView();
  explicit PickerView(Rect frame);

  std::string kind() const override { return "Picker"; }
  // The selected row's title of the first component.
  std::string text() const override;

  std::weak_ptr<PickerViewDataSource> dataSource() const { return dataSource_; }
  void setDataSource(std::weak_ptr<PickerViewDataSource> ds) { dataSource_ = std::move(ds); }
  std::weak_ptr<PickerViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }
  bool showsSelectionIndicator() const { return showsIndicator_; }
  void setShowsSelectionIndicator(bool on) { showsIndicator_ = on; }

  int numberOfComponents() const;
  int numberOfRows(int component) const;
  std::string titleForRow(int row, int component) const;
  // Asks the data source again; selections beyond the new row counts move to the last row.
  void reloadAllComponents();
  void reloadComponent(int component);
  int selectedRow(int component) const;  // -1 when the component has no rows
  void selectRow(int row, int component, bool animated = false);
  // A person turning the wheel to a row: selects it and tells the delegate.
  void chooseRow(int row, int component = 0);
  Size sizeThatFits(Size size) const override;

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  bool showsIndicator_ = false;
  mutable std::vector<int> selected_;
};

}  // namespace fm::ui
