/*
 * Registers the automation command that finds a visible check box by its label text, taps its box
 * and prints the group's ticked titles as JSON.
 */
#include "submission/check_box/check_box_commands.h"

#include <string>
#include <vector>

#include "platform/automation/driver.h"
#include "platform/automation/registry.h"
#include "platform/foundation/json.h"
#include "submission/check_box/check_box.h"
#include "submission/check_box/check_box_view.h"

namespace tk {

namespace {

constexpr const char* kUsage = "tick <title>";

fm::Error failure(const std::string& message) { return fm::Error{"command", 5, message}; }

fm::Result<std::string> tick(const fm::automation::Command& c) {
  // An empty title is a usage error with code 4; every other failure below uses code 5.
  if (c.rest.empty()) return fm::Error{"command", 4, std::string("usage: ") + kUsage};
  // The title a person reads beside the box: the row's label.
  std::vector<std::shared_ptr<TKCheckBox>> rows;
  // Only a match that is a row's own label counts, so other views showing the same text are
  // skipped; when two rows match, the command is refused rather than guessing between them.
  for (const auto& view : fm::automation::findVisibleByText(c.rest)) {
    auto* row = dynamic_cast<TKCheckBox*>(view->superview());
    if (row && row->labelTitle() == view)
      rows.push_back(std::static_pointer_cast<TKCheckBox>(row->shared_from_this()));
  }
  if (rows.empty()) return failure("no check box titled \"" + c.rest + "\" is on screen");
  if (rows.size() > 1)
    return failure(std::to_string(rows.size()) + " check boxes are titled \"" + c.rest + "\" on screen");
  auto box = rows.front()->button();
  if (!box) return failure("the check box titled \"" + c.rest + "\" has no box");
  if (auto tapped = fm::automation::tapView(box); !tapped.ok()) return tapped.error();
  auto* group = dynamic_cast<TKCheckBoxView*>(rows.front()->superview());
  // The group's list is read after the tap; a row that is not inside a group prints an empty text.
  return group ? fm::json::write(group->selectedInfo()) : std::string();
}

}  // namespace

void registerCheckBoxCommands() {
  fm::automation::registerCommand("tick", tick, kUsage,
                                  "taps the box of a visible check box by its title; prints its group's ticks");
}

}  // namespace tk
