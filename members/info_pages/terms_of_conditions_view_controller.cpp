/*
 * Builds the terms page like the other information pages and, once its resource is loaded,
 * shortens the text view on any screen that is not exactly 568 points high.
 */
#include "members/info_pages/terms_of_conditions_view_controller.h"

#include "core/state/zpt_manager.h"
#include "members/info_pages/info_pages_layouts.h"
#include "platform/foundation/log.h"
#include "platform/ui/screen.h"

namespace tk {

std::shared_ptr<TKTermsOfConditionsViewController> TKTermsOfConditionsViewController::initWithNibName(
    const std::string& nibName) {
  auto page = std::make_shared<TKTermsOfConditionsViewController>(nibName);
  page->setupMenuBarButtonItems();
  return page;
}

TKTermsOfConditionsViewController::TKTermsOfConditionsViewController(std::string nibName)
    : TKInfoPageViewController(std::move(nibName), kTitle) {
  declareInfoPagesLayouts();
}

void TKTermsOfConditionsViewController::viewDidLoad() {
  auto text = textView();
  // For example, the resource's 480-point text view keeps 480 on a 568-high screen and drops to
  // 380 on any other. A missing outlet leaves nothing to resize.
  if (!text || fm::ui::Screen::main().bounds().height() == 568) return;
  fm::ui::Rect frame = text->frame();
  frame.size.height -= kShorterBy;
  text->setFrame(frame);
}

void TKTermsOfConditionsViewController::backButtonPressed() {
  // Logs the current login status before leaving the page.
  fm::log::line("loginStatus " + std::to_string(ZPTManager::sharedManager().loginStatus()));
  goBack();
}

}  // namespace tk
