#pragma once

// The account menu: the right drawer's panel, made once at start-up and kept as the
// application state's accountPage.

#include <memory>

#include "platform/ui/table_view.h"

namespace tk {

class TKProfileViewController : public fm::ui::TableViewController {
 public:
  static std::shared_ptr<TKProfileViewController> initWithStyle(fm::ui::TableViewStyle style);
  explicit TKProfileViewController(fm::ui::TableViewStyle style);
  std::string kind() const override { return "TKProfileViewController"; }

  // Shows the menu's texts again for the member now signed in (the map asks at each appearance).
  void redrawTexts();
};

}  // namespace tk
