#pragma once

// An alert: a title, a message and buttons, shown above everything in the key window until a
// button is chosen. Choosing tells the delegate the button's index (clicked, then will and did
// dismiss) and closes the alert. Nothing waits for the answer: show() returns at once and the
// answer comes through the delegate, so the automation can answer it. Several alerts may be
// up at once; the newest is on top and is the one answered first.
//
// Button indexes: the cancel button (when given) is 0, the other buttons follow in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace fm::ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButton(AlertView&, int buttonIndex) {}
  virtual void alertViewWillDismiss(AlertView&, int buttonIndex) {}
  virtual void alertViewDidDismiss(AlertView&, int buttonIndex) {}
};

class AlertView : public View {
 public:
  static constexpr double kWidth = 270;
  static constexpr double kButtonHeight = 44;

  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

  std::string kind() const override { return "Alert"; }
  std::string text() const override { return title_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::string& message() const { return message_; }
  void setMessage(std::string message);
  std::weak_ptr<AlertViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

  int addButton(std::string title);
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  std::string buttonTitle(int index) const;
  int indexOfButton(const std::string& title) const;  // -1 when none
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) {
    cancelIndex_ = index;
    rebuild();
  }
  int firstOtherButtonIndex() const;

  // Shows the alert in the key window (a console line when there is none).
  void show();
  bool isVisible() const { return visible_; }
  // A person choosing a button. Answers false for an index out of range or a hidden alert.
  bool clickButton(int index);
  bool clickButton(const std::string& title);
  // Closing from code: the delegate hears will/did dismiss, not clicked.
  void dismiss(int buttonIndex, bool animated);

  // Space kept free above and below the box.
  static constexpr double kScreenMargin = 20;

  // The box in the middle of the screen that holds the texts and the buttons.
  const ViewRef& box() const { return box_; }
  // The title and the message, within the box above the buttons. A text too long for the screen
  // scrolls here, so that the box, its buttons included, always stays on screen.
  const std::shared_ptr<ScrollView>& textArea() const { return textArea_; }
  // A tap outside the box does nothing, and nothing below gets it.
  bool handleTap(Point point) override { return true; }
  void layoutSubviews() override;

 private:
  void rebuild();
  void close(int index, bool clicked);

  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  bool visible_ = false;
  ViewRef box_;
  std::shared_ptr<ScrollView> textArea_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
};

}  // namespace fm::ui
