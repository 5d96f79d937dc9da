#pragma once

// The photo gallery: one large photo a page, paged sideways, opened at a chosen photo; turns
// with the phone. Opened from a place's page and from a member's page.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKSlideShowViewController : public fm::ui::ViewController {
 public:
  // `info`: the photo addresses in page order (a list of texts; anything else gives no pages).
  static std::shared_ptr<TKSlideShowViewController> initWithInfo(const fm::Value& info);
  explicit TKSlideShowViewController(fm::Value info);

  std::string kind() const override { return "TKSlideShowViewController"; }

  // One page per address, each showing the placeholder until its photo arrives; every download
  // starts now, in page order.
  void populateScrollViewWithinfo();
  // Shows page `index` (from 0) at once.
  void scrollToPhotoIndex(int index);

  const fm::Value& info() const { return info_; }
  const std::shared_ptr<fm::ui::ScrollView>& slideShowScrollView() const { return slideShowScrollView_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  int supportedInterfaceOrientations() const override;
  void willAnimateRotationToInterfaceOrientation(fm::ui::InterfaceOrientation to, double duration) override;

 private:
  fm::Value info_;
  std::shared_ptr<fm::ui::ScrollView> slideShowScrollView_;
};

}  // namespace tk
