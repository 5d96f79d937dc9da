#pragma once

// The terms page: the application's terms of use.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKTermsOfConditionsViewController : public fm::ui::ViewController {
 public:
  static std::shared_ptr<TKTermsOfConditionsViewController> initWithNibName(const std::string& nibName = "TKTermsOfConditionsViewController");
  explicit TKTermsOfConditionsViewController(std::string nibName);

  std::string kind() const override { return "TKTermsOfConditionsViewController"; }
};

}  // namespace tk
