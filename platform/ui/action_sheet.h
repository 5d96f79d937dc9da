#pragma once

// An action sheet: a title and a column of buttons rising from the bottom of the window. The
// indexes run: destructive button (when given) first, then the other buttons, then the cancel
// button last. Choosing a button tells the delegate its index and closes the sheet.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace fm::ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButton(ActionSheet&, int buttonIndex) {}
  virtual void actionSheetWillDismiss(ActionSheet&, int buttonIndex) {}
  virtual void actionSheetDidDismiss(ActionSheet&, int buttonIndex) {}
};

class ActionSheet : public View {
 public:
  static constexpr double kButtonHeight = 44;

  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
              std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);

  std::string kind() const override { return "ActionSheet"; }
  std::string text() const override { return title_; }
  const std::string& title() const { return title_; }
  std::weak_ptr<ActionSheetDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }

  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  std::string buttonTitle(int index) const;
  int indexOfButton(const std::string& title) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }

  // Shows the sheet in the window of `view` (or the key window).
  void showInView(View* view);
  bool isVisible() const { return visible_; }
  bool clickButton(int index);
  bool clickButton(const std::string& title);
  void dismiss(int buttonIndex, bool animated);

  const ViewRef& panel() const { return panel_; }
  // A tap outside the panel cancels, as on the phone.
  bool handleTap(Point point) override;
  void layoutSubviews() override;

 private:
  void rebuild();
  void close(int index, bool clicked);

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  bool visible_ = false;
  ViewRef panel_;
};

}  // namespace fm::ui
