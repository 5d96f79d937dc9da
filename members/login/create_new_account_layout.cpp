// The account-creation screen's layout: the sign-in background under a scroll view, and the form
// (six fields tagged 1 to 6, the create button, the Facebook button, the terms link) as a second
// top-level view that the screen puts into the scroll view when it appears.

#include "core/util/hex_color.h"
#include "members/login/create_new_account_view_controller.h"
#include "members/login/layout_parts.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout.h"

namespace tk {

namespace {

// Field k (1 to 6) of the form: the keyboard's next and previous steps rely on tag = position + 1.
fm::ui::layout::Element<fm::ui::TextField> formField(int k, std::string placeholder, fm::ui::KeyboardType keyboard,
                                                     bool secure) {
  // Fields are spaced 48 points apart from y = 74: field 1 sits at 74 and field 6 at 314, ending
  // at 354, before the create button at 370. The tag is k (1 to 6), which the controller reads as
  // the 1-based keyboard index.
  return fm::ui::layout::view<fm::ui::TextField>({0, 74.0 + (k - 1) * 48, 306, 40})
      .tag(k)
      .placeholder(std::move(placeholder))
      .set([keyboard, secure](fm::ui::TextField& f) { styleFormField(f, keyboard, secure); });
}

}  // namespace

// Declares two top-level views. The first is the screen itself: a background image and the scroll
// view. The second is the 306 × 544 form, which viewWillAppear adds to the scroll view and uses
// for its content size.
void declareCreateNewAccountLayout() {
  using namespace fm::ui;
  using namespace fm::ui::layout;
  using Owner = TKCreateNewAccountViewController;
  // The background view, image and scroll view stretch with the screen in both directions, so
  // their 320 × 568 frames are only starting sizes.
  constexpr int kFlexible = autoresizing::FlexibleWidth | autoresizing::FlexibleHeight;
  // The form's width. It is centred at x = (320 - 306) / 2 = 7, and each child uses the full width
  // w.
  constexpr double w = Owner::kContentWidth;

  declareOnce("TKCreateNewAccountViewController", [] {
    // Clipping the root keeps the aspect-filled background image from drawing outside the screen's
    // bounds.
    return items(
        view<View>({0, 0, 320, 568})
            .background(colorWithHexString("0a3d40"))
            .autoresizing(kFlexible)
            .set([](View& v) { v.setClipsToBounds(true); })
            .children(view<ImageView>({0, 0, 320, 568})
                          .image("loginBg.png")
                          .contentMode(ContentMode::ScaleAspectFill)
                          .autoresizing(kFlexible),
                      view<ScrollView>({0, 0, 320, 568})
                          .autoresizing(kFlexible)
                          .set([](ScrollView& s) { s.setShowsHorizontalScrollIndicator(false); })
                          .outlet(&Owner::setContentScrollView)),
        view<View>({(320 - w) / 2, 0, w, Owner::kContentHeight})
            .outlet(&Owner::setScrollViewContent)
            .children(
                view<Label>({0, 14, w, 28}).text("Cont nou").set([](Label& l) {
                  styleWhiteLabel(l, Font::boldSystem(22));
                }),
                view<Label>({0, 44, w, 18}).text("Vei primi un e-mail pentru activarea contului.").set([](Label& l) {
                  styleWhiteLabel(l, Font::system(13));
                }),
                formField(1, "Prenume", KeyboardType::Default, false).outlet(&Owner::setNameTextField),
                formField(2, "Nume", KeyboardType::Default, false).outlet(&Owner::setLastNameTextField),
                formField(3, "Adresa de e-mail", KeyboardType::EmailAddress, false).outlet(&Owner::setEmailTextField),
                formField(4, "Confirmă adresa de e-mail", KeyboardType::EmailAddress, false)
                    .outlet(&Owner::setEmailCheckTextField),
                formField(5, "Parola (minim 8 caractere)", KeyboardType::Default, true)
                    .outlet(&Owner::setPasswordTextField),
                formField(6, "Confirmă parola", KeyboardType::Default, true).outlet(&Owner::setPasswordCheckTextField),
                view<Button>({0, 370, w, 44})
                    .title("Creează contul")
                    .set([](Button& b) { styleFilledButton(b, "38b7ae"); })
                    .outlet(&Owner::setCreateNewAccountButton)
                    .action(&Owner::loginAction),
                view<Label>({0, 420, w, 20}).text("sau").set([](Label& l) { styleWhiteLabel(l, Font::system(14)); }),
                view<Button>({0, 446, w, 44})
                    .title("Înregistrare cu Facebook")
                    .set([](Button& b) { styleFilledButton(b, "3b5998"); })
                    .outlet(&Owner::setFacebookLoginButton)
                    .action(&Owner::facebookLogin),
                view<Button>({0, 500, w, 32})
                    .title("Termeni și condiții")
                    .set(styleLinkButton)
                    .outlet(&Owner::setTermsAndConditionsButton)
                    .action(&Owner::viewTermsAndConditions)));
  });
}

}  // namespace tk
