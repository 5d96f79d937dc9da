#include "members/account_menu/my_account_side_menu_profile_view.h"

#include "core/images/image_view_network.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace tk {

std::string greetingFor(const fm::Value& member, bool visiting) {
  const std::string username(member["username"].text());
  return "Salut, " + (visiting || username.empty() ? std::string(kGuestName) : username) + "!";
}

double TKMyAccountSideMenuProfileView::top() const { return fm::ui::systemVersion() >= 7.0 ? 20 : 0; }

TKMyAccountSideMenuProfileView::TKMyAccountSideMenuProfileView() : View(fm::ui::Rect{0, 0, 230, 0}) {
  setFrame({0, 0, 230, top() + 44});
  setBackgroundColor(colorWithHexString(kBackgroundHex));

  userImageView_ = std::make_shared<fm::ui::ImageView>(fm::ui::Rect{10, top() + 4, 35, 35});
  userImageView_->setBackgroundColor(fm::ui::colors::black());
  userImageView_->setContentMode(fm::ui::ContentMode::ScaleAspectFit);

  userWelcomeMessage_ = std::make_shared<fm::ui::Label>();
  userWelcomeMessage_->setBackgroundColor(fm::ui::colors::clear());
  userWelcomeMessage_->setTextColor(fm::ui::colors::white());
  userWelcomeMessage_->setFont(fm::ui::Font("Arial-BoldMT", 16));
  userWelcomeMessage_->setTextAlignment(fm::ui::TextAlignment::Center);

  addSubview(userImageView_);
  addSubview(userWelcomeMessage_);
  redrawTexts();
}

void TKMyAccountSideMenuProfileView::redrawTexts() {
  ZPTManager& manager = ZPTManager::sharedManager();
  const fm::Value member = manager.infoUser().last();
  const fm::Value picture = member["profile_image"];
  if (picture.isString()) {
    userImageView_->setHidden(false);
    loadImageFromURL(userImageView_, std::string(picture.text()), nullptr, std::string(picture.text()));
    userWelcomeMessage_->setFrame({20, top(), 220, 44});
  } else {
    userImageView_->setHidden(true);
    userWelcomeMessage_->setFrame({10, top(), 240, 44});
  }
  userWelcomeMessage_->setText(greetingFor(member, manager.isJustVisiting()));
}

}  // namespace tk
