// The sign-in screen's layout: a full-screen background, and in the middle a block with the
// logo, the two fields, the two sign-in buttons and the two links.

#include "core/util/hex_color.h"
#include "members/login/layout_parts.h"
#include "members/login/login_view_controller.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace tk {

namespace {

using Action = void (TKLoginViewController::*)(fm::ui::Control&);

void connect(fm::ui::Button& button, const std::shared_ptr<TKLoginViewController>& owner, Action action) {
  std::weak_ptr<TKLoginViewController> weak = owner;
  button.addAction(fm::ui::ControlEvent::TouchUpInside, [weak, action](fm::ui::Control& sender) {
    if (auto screen = weak.lock()) ((*screen).*action)(sender);
  });
}

}  // namespace

fm::ui::TopLevelObjects buildLoginInterface(const fm::ui::InterfaceObjectRef& owner) {
  fm::ui::Rect screen = fm::ui::Screen::main().bounds();
  auto root = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, screen.width(), screen.height()});
  root->setBackgroundColor(colorWithHexString("0a3d40"));
  root->setAutoresizingMask(fm::ui::autoresizing::FlexibleWidth | fm::ui::autoresizing::FlexibleHeight);

  auto background = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("loginBg.png"));
  background->setFrame({0, 0, screen.width(), screen.height()});
  background->setContentMode(fm::ui::ContentMode::ScaleAspectFill);
  root->addSubview(background);

  constexpr double kWidth = 280;
  auto body = std::make_shared<fm::ui::View>(fm::ui::Rect{20, 40, kWidth, 452});
  root->addSubview(body);

  auto logo = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("trelvikBigLogo.png"));
  logo->setFrame({(kWidth - 130) / 2, 0, 130, 130});
  body->addSubview(logo);
  body->addSubview(whiteLabel({0, 136, kWidth, 34}, "Trelvik", fm::ui::Font::boldSystem(28)));
  body->addSubview(whiteLabel({0, 170, kWidth, 20}, "Locurile de pescuit din România", fm::ui::Font::system(14)));

  auto email = formField({0, 206, kWidth, 40}, TKLoginViewController::kEmailFieldTag, "Adresa de e-mail",
                         fm::ui::KeyboardType::EmailAddress, false);
  auto password = formField({0, 254, kWidth, 40}, TKLoginViewController::kPasswordFieldTag, "Parola",
                            fm::ui::KeyboardType::Default, true);
  body->addSubview(email);
  body->addSubview(password);

  auto login = filledButton({0, 308, kWidth, 44}, 0, "Autentificare", "38b7ae");
  auto facebook = filledButton({0, 360, kWidth, 44}, 1, "Conectare cu Facebook", "3b5998");
  auto account = linkButton({0, 416, kWidth / 2, 32}, "Cont nou");
  auto about = linkButton({kWidth / 2, 416, kWidth / 2, 32}, "Despre aplicație");
  for (const auto& b : {login, facebook, account, about}) body->addSubview(b);

  if (auto screenOwner = std::dynamic_pointer_cast<TKLoginViewController>(owner)) {
    screenOwner->setUsernameTextField(email);
    screenOwner->setPasswordTextField(password);
    screenOwner->setLoginButton(login);
    screenOwner->setFacebookLoginButton(facebook);
    screenOwner->setAccountButton(account);
    screenOwner->setAboutTKButton(about);
    screenOwner->setPageBody(body);
    screenOwner->setLoginBg(background);
    connect(*login, screenOwner, &TKLoginViewController::loginToAccount);
    connect(*facebook, screenOwner, &TKLoginViewController::loginToAccount);
    connect(*account, screenOwner, &TKLoginViewController::createNewAccount);
    connect(*about, screenOwner, &TKLoginViewController::loadAboutVC);
  }
  return {root};
}

}  // namespace tk
