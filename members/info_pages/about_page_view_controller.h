#pragma once

// The about page: what the application is and who it is for. Opened from the account menu and
// pushed from the sign-in screen.

#include <memory>
#include <string>

#include "members/info_pages/info_page.h"
#include "platform/ui/button.h"

namespace tk {

class TKAboutPageViewController : public TKInfoPageViewController {
 public:
  static constexpr const char* kTitle = "Despre Trelvik";

  static std::shared_ptr<TKAboutPageViewController> initWithNibName(
      const std::string& nibName = "TKAboutPageViewController");
  explicit TKAboutPageViewController(std::string nibName);

  std::string kind() const override { return "TKAboutPageViewController"; }

  void viewWillAppear(bool animated) override;

  // The button back to the sign-in screen: pops the page; nothing when the menu opened it.
  void loadLoginPageVC();

  std::shared_ptr<fm::ui::Button> backToLoginVC;
};

}  // namespace tk
