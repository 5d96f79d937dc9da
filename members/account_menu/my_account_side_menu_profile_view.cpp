#include "members/account_menu/my_account_side_menu_profile_view.h"

#include "core/images/image_view_network.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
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

  const fm::ui::Rect pictureBox{kPictureX, top() + 4, kPictureSide, kPictureSide};
  // The frame shows through until a picture covers it: without a picture (or with an address
  // that gives none) the member sees an empty frame, never a black square.
  pictureFrame_ = std::make_shared<fm::ui::ImageView>(pictureBox);
  pictureFrame_->setImage(fm::ui::Image::named(kPictureFrameImage));
  userImageView_ = std::make_shared<fm::ui::ImageView>(pictureBox);
  userImageView_->setBackgroundColor(fm::ui::colors::clear());
  userImageView_->setContentMode(fm::ui::ContentMode::ScaleAspectFit);

  userWelcomeMessage_ = std::make_shared<fm::ui::Label>();
  userWelcomeMessage_->setBackgroundColor(fm::ui::colors::clear());
  userWelcomeMessage_->setTextColor(fm::ui::colors::white());
  userWelcomeMessage_->setFont(fm::ui::Font("Arial-BoldMT", 16));
  userWelcomeMessage_->setTextAlignment(fm::ui::TextAlignment::Center);
  // A long name shrinks a little, then ends in an ellipsis, within its own frame.
  userWelcomeMessage_->setAdjustsFontSizeToFitWidth(true);
  userWelcomeMessage_->setMinimumScaleFactor(0.75);

  addSubview(pictureFrame_);
  addSubview(userImageView_);
  addSubview(userWelcomeMessage_);
  redrawTexts();
}

void TKMyAccountSideMenuProfileView::redrawTexts() {
  ZPTManager& manager = ZPTManager::sharedManager();
  const fm::Value member = manager.infoUser().last();
  const fm::Value picture = member["profile_image"];
  showPicture(picture);
  const double left = picture.isString() ? kPictureX + kPictureSide + kGreetingGap : kPictureX;
  userWelcomeMessage_->setFrame({left, top(), kGreetingRight - left, 44});
  userWelcomeMessage_->setText(greetingFor(member, manager.isJustVisiting()));
}

void TKMyAccountSideMenuProfileView::showPicture(const fm::Value& picture) {
  // Whatever showed before belongs to the previous member, and so does a download still running.
  setImageURL(*userImageView_, std::nullopt);
  userImageView_->setImage(nullptr);
  const bool framed = picture.isString();
  pictureFrame_->setHidden(!framed);
  userImageView_->setHidden(!framed);
  // An empty text is no address: the frame stays empty and nothing is asked for.
  if (!framed || picture.text().empty()) return;
  const std::string address(picture.text());
  loadImageFromURL(userImageView_, address, nullptr, address);
}

}  // namespace tk
