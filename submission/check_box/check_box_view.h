#pragma once

// A check-box group of the add-place form: one labelled box per title, in two columns filled
// left to right and top to bottom, 320 points wide. The member ticks any number of boxes; the
// group keeps the ticked titles in the order they were ticked.
//
// The group is the target of every box (a non-owning one): the rows and boxes belong to the
// group's view tree, so a box never outlives the group it reports to.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/view.h"
#include "submission/check_box/check_box.h"
#include "submission/check_box/check_box_button.h"

namespace tk {

class TKCheckBoxView : public fm::ui::View {
 public:
  // Rows at x 15 (even positions) or 170 (odd), y 20 + 40 x (position div 2), 150 x 30 each;
  // the group is as high as its last row's y plus 50, or 70 with no titles.
  static std::shared_ptr<TKCheckBoxView> initWithInfo(std::vector<std::string> titles);
  TKCheckBoxView();

  std::string kind() const override { return "TKCheckBoxView"; }

  // The target of every box: ticks an unticked box (its title joins selectedInfo at the end),
  // unticks a ticked one (every entry equal to its title leaves selectedInfo).
  void touchedButton(TKCheckBoxButton& button);
  // Unticks every box; selectedInfo becomes a new empty list (a list handed out before keeps
  // what it held).
  void cleanIt();

  const std::vector<std::string>& infos() const { return infos_; }
  const std::vector<std::shared_ptr<TKCheckBox>>& checkButtons() const { return checkButtons_; }
  // A shared list of texts: the ticked titles in ticking order.
  const fm::Value& selectedInfo() const { return selectedInfo_; }

 private:
  std::vector<std::string> infos_;
  std::vector<std::shared_ptr<TKCheckBox>> checkButtons_;
  fm::Value selectedInfo_ = fm::Value::newList();
};

}  // namespace tk
