#pragma once

// The about page: what the application is and who it is for. Opened from the account menu and
// pushed from the sign-in screen.

#include <memory>
#include <string>

#include "members/info_pages/info_page.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace tk {

class TKAboutPageViewController : public TKInfoPageViewController {
 public:
  static constexpr const char* kTitle = "Despre Trelvik";

  static std::shared_ptr<TKAboutPageViewController> initWithNibName(
      const std::string& nibName = "TKAboutPageViewController");
  explicit TKAboutPageViewController(std::string nibName);

  std::string kind() const override { return "TKAboutPageViewController"; }

  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The button back to the sign-in screen: pops the page; nothing when the menu opened it.
  void loadLoginPageVC();

  std::shared_ptr<fm::ui::Button> backToLoginVC;
  std::shared_ptr<fm::ui::ImageView> logoView;
  std::shared_ptr<fm::ui::Label> aboutText;

  // Spacing of the page, from the top: margin, logo, gap, text, gap, button, margin.
  static constexpr double kMargin = 16, kGap = 14, kLogoSide = 100, kSmallestLogoSide = 64;

 private:
  // The logo, the text as tall as it reads and the button under it, from the top; the logo
  // shrinks (down to kSmallestLogoSide) so that all of it fits, and what still does not fit
  // scrolls.
  void layoutPage();
};

}  // namespace tk
