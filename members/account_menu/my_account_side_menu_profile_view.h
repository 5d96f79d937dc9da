#pragma once

// The account menu's header: the member's picture in a frame and a greeting. Redrawn when the
// menu is. A member without a picture gets the empty frame, as the members list shows one.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace tk {

// The name the greeting uses while visiting and for a member without a user name.
inline constexpr const char* kGuestName = "Dorurer";

// The greeting for a signed-in member's record ("Salut, %@!").
std::string greetingFor(const fm::Value& member, bool visiting);

class TKMyAccountSideMenuProfileView : public fm::ui::View {
 public:
  static constexpr const char* kBackgroundHex = "042e37";
  static constexpr const char* kPictureFrameImage = "imageHolderForFriendPhoto.png";
  static constexpr double kPictureX = 10;
  static constexpr double kPictureSide = 35;
  // Between the picture and the greeting, so a long name never runs into the picture.
  static constexpr double kGreetingGap = 8;
  // Where the greeting ends on the right, with or without a picture.
  static constexpr double kGreetingRight = 250;

  // init: builds the header and draws it.
  TKMyAccountSideMenuProfileView();
  std::string kind() const override { return "TKMyAccountSideMenuProfileView"; }

  // Draws the picture and the greeting for the member now signed in.
  void redrawTexts();

  const std::shared_ptr<fm::ui::ImageView>& userImageView() const { return userImageView_; }
  const std::shared_ptr<fm::ui::ImageView>& pictureFrame() const { return pictureFrame_; }
  const std::shared_ptr<fm::ui::Label>& userWelcomeMessage() const { return userWelcomeMessage_; }
  const std::string& userName() const { return userName_; }
  void setUserName(std::string name) { userName_ = std::move(name); }

 private:
  double top() const;
  void showPicture(const fm::Value& picture);

  std::shared_ptr<fm::ui::ImageView> pictureFrame_;
  std::shared_ptr<fm::ui::ImageView> userImageView_;
  std::shared_ptr<fm::ui::Label> userWelcomeMessage_;
  std::string userName_;
};

}  // namespace tk
