// The sign-in screen's layout: a full-screen background, and in the middle a block with the
// logo, the two fields, the two sign-in buttons and the two links. The screen centres the block
// and stretches the background when its view loads; while a field is typed in, the block rides
// above the keyboard.

#include "core/util/hex_color.h"
#include "core/widgets/keyboard_lift.h"
#include "members/login/layout_parts.h"
#include "members/login/login_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout.h"

namespace tk {

// Declares the sign-in screen's interface under "TKLoginViewController" through declareOnce. The
// screen's constructor calls this for every new screen. Outlets hand the views to the owner's
// setters. The controller holds pageBody and loginBg weakly, so the view tree keeps them alive.
void declareLoginLayout() {
  using namespace fm::ui;
  using namespace fm::ui::layout;
  using Owner = TKLoginViewController;
  // The root view follows its superview's width and height.
  constexpr int kFlexible = autoresizing::FlexibleWidth | autoresizing::FlexibleHeight;
  // The block's width. With its x of 20 on the 320-wide design frame, it leaves 20 on each side.
  // The logo sits at (280 - 130) / 2 = 75, and the two links take 140 each.
  constexpr double kWidth = 280;
  // Named because both the sign-in button and keepAboveKeyboard use it. At y 308 it starts 14
  // below the password field (254 + 40 = 294) and ends 8 above the Facebook button (308 + 44 =
  // 352, against 360).
  constexpr Rect kSignInButtonFrame{0, 308, kWidth, 44};

  // The buttons' tags matter: loginToAccount sends tag 0 to the e-mail sign-in and tag 1 to
  // Facebook. The field tags are what viewDidLoad and the keyboard toolbar look views up by;
  // setCurrentIndex receives the tag itself.
  declareOnce("TKLoginViewController", [] {
    // Frames are in 320×568 design coordinates. viewDidLoad replaces the block's origin and the
    // background's frame for the real screen. On a 320×568 screen the block's 452 height gives
    // (568 − 452 − 20) / 2 = 48, and x = (320 − 280) / 2 = 20, the design origin again.
    return items(
        view<View>({0, 0, 320, 568})
            .background(colorWithHexString("0a3d40"))
            .autoresizing(kFlexible)
            .children(
                view<ImageView>({0, 0, 320, 568})
                    .image("loginBg.png")
                    .contentMode(ContentMode::ScaleAspectFill)
                    .outlet(&Owner::setLoginBg),
                view<View>({20, 48, kWidth, 452})
                    .outlet(&Owner::setPageBody)
                    // Typing, the fields and the sign-in button below them stay above the keyboard.
                    .set([](View& body) { keepAboveKeyboard(body, kSignInButtonFrame); })
                    .children(
                        view<ImageView>({(kWidth - 130) / 2, 0, 130, 130}).image("trelvikBigLogo.png"),
                        view<Label>({0, 136, kWidth, 34})
                            .text("Trelvik")
                            .set([](Label& l) { styleWhiteLabel(l, Font::boldSystem(28)); }),
                        view<Label>({0, 170, kWidth, 20})
                            .text("Locurile de pescuit din România")
                            .set([](Label& l) { styleWhiteLabel(l, Font::system(14)); }),
                        view<TextField>({0, 206, kWidth, 40})
                            .tag(Owner::kEmailFieldTag)
                            .placeholder("Adresa de e-mail")
                            .set([](TextField& f) { styleFormField(f, KeyboardType::EmailAddress, false); })
                            .outlet(&Owner::setUsernameTextField),
                        view<TextField>({0, 254, kWidth, 40})
                            .tag(Owner::kPasswordFieldTag)
                            .placeholder("Parola")
                            .set([](TextField& f) { styleFormField(f, KeyboardType::Default, true); })
                            .outlet(&Owner::setPasswordTextField),
                        view<Button>(kSignInButtonFrame)
                            .tag(0)
                            .title("Autentificare")
                            .set([](Button& b) { styleFilledButton(b, "38b7ae"); })
                            .outlet(&Owner::setLoginButton)
                            .action(&Owner::loginToAccount),
                        view<Button>({0, 360, kWidth, 44})
                            .tag(1)
                            .title("Conectare cu Facebook")
                            .set([](Button& b) { styleFilledButton(b, "3b5998"); })
                            .outlet(&Owner::setFacebookLoginButton)
                            .action(&Owner::loginToAccount),
                        view<Button>({0, 416, kWidth / 2, 32})
                            .title("Cont nou")
                            .set(styleLinkButton)
                            .outlet(&Owner::setAccountButton)
                            .action(&Owner::createNewAccount),
                        view<Button>({kWidth / 2, 416, kWidth / 2, 32})
                            .title("Despre aplicație")
                            .set(styleLinkButton)
                            .outlet(&Owner::setAboutTKButton)
                            .action(&Owner::loadAboutVC))));
  });
}

}  // namespace tk
