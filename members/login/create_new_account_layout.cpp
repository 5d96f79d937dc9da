// The account-creation screen's layout: the form (six fields, the create button, the Facebook
// button and the terms link) in a scroll view over the sign-in background.

#include <array>

#include "core/util/hex_color.h"
#include "members/login/create_new_account_view_controller.h"
#include "members/login/layout_parts.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace tk {

namespace {

using Action = void (TKCreateNewAccountViewController::*)(fm::ui::Control&);

void connect(fm::ui::Button& button, const std::shared_ptr<TKCreateNewAccountViewController>& owner,
             Action action) {
  std::weak_ptr<TKCreateNewAccountViewController> weak = owner;
  button.addAction(fm::ui::ControlEvent::TouchUpInside, [weak, action](fm::ui::Control& sender) {
    if (auto screen = weak.lock()) ((*screen).*action)(sender);
  });
}

struct FieldSpec {
  const char* placeholder;
  fm::ui::KeyboardType keyboard;
  bool secure;
};

}  // namespace

fm::ui::TopLevelObjects buildCreateNewAccountInterface(const fm::ui::InterfaceObjectRef& owner) {
  using Screen = TKCreateNewAccountViewController;
  fm::ui::Rect screen = fm::ui::Screen::main().bounds();
  constexpr int kFlexible = fm::ui::autoresizing::FlexibleWidth | fm::ui::autoresizing::FlexibleHeight;

  auto root = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, screen.width(), screen.height()});
  root->setBackgroundColor(colorWithHexString("0a3d40"));
  root->setAutoresizingMask(kFlexible);
  root->setClipsToBounds(true);

  auto background = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("loginBg.png"));
  background->setFrame(root->bounds());
  background->setContentMode(fm::ui::ContentMode::ScaleAspectFill);
  background->setAutoresizingMask(kFlexible);
  root->addSubview(background);

  auto scroll = std::make_shared<fm::ui::ScrollView>(root->bounds());
  scroll->setAutoresizingMask(kFlexible);
  scroll->setShowsHorizontalScrollIndicator(false);
  root->addSubview(scroll);

  // Placed inside the scroll view when the screen appears.
  auto content = std::make_shared<fm::ui::View>(
      fm::ui::Rect{(screen.width() - Screen::kContentWidth) / 2, 0, Screen::kContentWidth, Screen::kContentHeight});
  const double w = Screen::kContentWidth;

  content->addSubview(whiteLabel({0, 14, w, 28}, "Cont nou", fm::ui::Font::boldSystem(22)));
  content->addSubview(
      whiteLabel({0, 44, w, 18}, "Vei primi un e-mail pentru activarea contului.", fm::ui::Font::system(13)));

  const std::array<FieldSpec, Screen::kFieldCount> specs{{
      {"Prenume", fm::ui::KeyboardType::Default, false},
      {"Nume", fm::ui::KeyboardType::Default, false},
      {"Adresa de e-mail", fm::ui::KeyboardType::EmailAddress, false},
      {"Confirmă adresa de e-mail", fm::ui::KeyboardType::EmailAddress, false},
      {"Parola (minim 8 caractere)", fm::ui::KeyboardType::Default, true},
      {"Confirmă parola", fm::ui::KeyboardType::Default, true},
  }};
  std::array<std::shared_ptr<fm::ui::TextField>, Screen::kFieldCount> fields;
  for (int i = 0; i < Screen::kFieldCount; ++i) {
    // The keyboard's next and previous steps rely on tag = position + 1.
    fields[i] = formField({0, 74.0 + i * 48, w, 40}, i + 1, specs[i].placeholder, specs[i].keyboard, specs[i].secure);
    content->addSubview(fields[i]);
  }

  auto create = filledButton({0, 370, w, 44}, 0, "Creează contul", "38b7ae");
  auto orLabel = whiteLabel({0, 420, w, 20}, "sau", fm::ui::Font::system(14));
  auto facebook = filledButton({0, 446, w, 44}, 1, "Înregistrare cu Facebook", "3b5998");
  auto terms = linkButton({0, 500, w, 32}, "Termeni și condiții");
  content->addSubview(create);
  content->addSubview(orLabel);
  content->addSubview(facebook);
  content->addSubview(terms);

  if (auto screenOwner = std::dynamic_pointer_cast<Screen>(owner)) {
    screenOwner->setNameTextField(fields[0]);
    screenOwner->setLastNameTextField(fields[1]);
    screenOwner->setEmailTextField(fields[2]);
    screenOwner->setEmailCheckTextField(fields[3]);
    screenOwner->setPasswordTextField(fields[4]);
    screenOwner->setPasswordCheckTextField(fields[5]);
    screenOwner->setContentScrollView(scroll);
    screenOwner->setScrollViewContent(content);
    screenOwner->setCreateNewAccountButton(create);
    screenOwner->setFacebookLoginButton(facebook);
    screenOwner->setTermsAndConditionsButton(terms);
    scroll->setScrollDelegate(screenOwner);
    connect(*create, screenOwner, &Screen::loginAction);
    connect(*facebook, screenOwner, &Screen::facebookLogin);
    connect(*terms, screenOwner, &Screen::viewTermsAndConditions);
  }
  return {root, content};
}

}  // namespace tk
