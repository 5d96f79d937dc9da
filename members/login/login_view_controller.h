#pragma once

// The sign-in screen: e-mail and password, or a Facebook account; presented over the whole
// application whenever nobody is signed in.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKLoginViewController : public fm::ui::ViewController {
 public:
  static std::shared_ptr<TKLoginViewController> initWithNibName(const std::string& nibName = "TKLoginViewController");
  explicit TKLoginViewController(std::string nibName);

  std::string kind() const override { return "TKLoginViewController"; }
};

}  // namespace tk
