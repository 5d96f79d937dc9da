#pragma once

// What the three information pages share: the back arrow, the navigation bar while they show,
// their title, and the way back. A page is opened either by the account menu, as the root of a
// navigation presented over the whole application, or pushed on the sign-in screen's navigation
// (terms and about only); the way back follows how the page was opened.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKInfoPageViewController : public fm::ui::ViewController {
 public:
  TKInfoPageViewController(std::string nibName, std::string pageTitle);

  // The back arrow; called by the makers once the page is held by a shared_ptr.
  void setupMenuBarButtonItems();
  virtual void backButtonPressed();

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Whether the page is the first on its navigation stack: the account menu opened it.
  bool isOpenedFromMenu() const;

 protected:
  // Back to the open drawer when the menu opened the page, else one step back on the stack.
  void goBack();

 private:
  std::string pageTitle_;
};

}  // namespace tk
