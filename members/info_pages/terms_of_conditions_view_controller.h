#pragma once

// The terms page: the application's terms of use. Opened from the account menu and pushed from
// the account-creation screen.

#include <memory>
#include <string>

#include "members/info_pages/info_page.h"
#include "platform/ui/text_view.h"

namespace tk {

class TKTermsOfConditionsViewController : public TKInfoPageViewController {
 public:
  static constexpr const char* kTitle = "Termeni și condiții";
  // The height the text view gives up on a screen that is not 568 points high.
  static constexpr double kShorterBy = 100;

  static std::shared_ptr<TKTermsOfConditionsViewController> initWithNibName(
      const std::string& nibName = "TKTermsOfConditionsViewController");
  explicit TKTermsOfConditionsViewController(std::string nibName);

  std::string kind() const override { return "TKTermsOfConditionsViewController"; }

  void viewDidLoad() override;
  void backButtonPressed() override;

  // The terms text, from the interface resource (non-owning).
  std::shared_ptr<fm::ui::TextView> textView() const { return textView_.lock(); }
  std::weak_ptr<fm::ui::TextView> textView_;
};

}  // namespace tk
