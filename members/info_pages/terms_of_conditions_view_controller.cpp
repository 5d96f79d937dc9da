#include "members/info_pages/terms_of_conditions_view_controller.h"

namespace tk {

std::shared_ptr<TKTermsOfConditionsViewController> TKTermsOfConditionsViewController::initWithNibName(const std::string& nibName) {
  return std::make_shared<TKTermsOfConditionsViewController>(nibName);
}

TKTermsOfConditionsViewController::TKTermsOfConditionsViewController(std::string nibName) : ViewController(std::move(nibName)) {}

}  // namespace tk
