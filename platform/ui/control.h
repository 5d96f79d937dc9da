#pragma once

// Controls: views that report what a person does with them through target-actions per event.
// An action is a function taking the sender; several may be added for one event and run in
// the order added. A control stays alive while its actions run.

#include <functional>
#include <vector>

#include "platform/ui/view.h"

namespace fm::ui {

enum class ControlEvent {
  TouchDown,
  TouchUpInside,
  TouchUpOutside,
  ValueChanged,
  EditingDidBegin,
  EditingChanged,
  EditingDidEnd,
  EditingDidEndOnExit,
};

// Control states as flags; Normal is 0.
namespace control_state {
constexpr int Normal = 0;
constexpr int Highlighted = 1;
constexpr int Disabled = 2;
constexpr int Selected = 4;
}  // namespace control_state

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;

  std::string kind() const override { return "Control"; }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // The combined state flags (control_state).
  int state() const;
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; }

  // Adds an action for an event; answers an id for removeAction.
  int addAction(ControlEvent event, Action action);
  void removeAction(int id);
  void removeAllActions();
  bool hasActions(ControlEvent event) const;
  // Runs the actions of an event (only while enabled).
  void sendActions(ControlEvent event);

  // A tap on an enabled control is a touch-down then a touch-up-inside; a disabled control
  // takes the tap and does nothing.
  bool handleTap(Point point) override;

 private:
  struct Entry {
    int id;
    ControlEvent event;
    Action action;
  };
  std::vector<Entry> actions_;
  int nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace fm::ui
