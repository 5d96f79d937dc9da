/*
 * Runs the account-creation screen. viewDidLoad gathers the six field outlets into
 * textFieldsArray_ in form order, and viewWillAppear puts the form into the scroll view and makes
 * the screen each field's delegate. A sign-up starts either from loginAction, once the phone-side
 * checks pass, or from facebookLogin, whose profile returns through registerUser. Both paths show
 * a loader and send a request, and the reply lands in didReceiveInfoFromServer or
 * fetchingLocationsFailedWithError. isWithFacebook_ carries which path was taken from the request
 * to its reply, and currentIndex_ holds the 1-based tag of the field being edited.
 */
#include "members/login/create_new_account_view_controller.h"

#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "core/startup/app_delegate.h"
#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/widgets/keyboard_toolbar.h"
#include "members/info_pages/terms_of_conditions_view_controller.h"
#include "members/login/layout_parts.h"
#include "members/login/sign_in_support.h"
#include "members/login/sign_up_checks.h"
#include "platform/foundation/log.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/string_table.h"

namespace tk {

namespace {
// Positions in textFieldsArray_ (0-based), so the e-mail field, tagged 3, is position 2.
constexpr int kEmail = 2, kEmailCheck = 3, kPassword = 4, kPasswordCheck = 5;
}

std::shared_ptr<TKCreateNewAccountViewController> TKCreateNewAccountViewController::initWithNibName(
    const std::string& nibName) {
  // The toolbar delegate is set here rather than in the constructor because shared_from_this,
  // which the screen is passed as, only works once a shared_ptr owns the object.
  auto screen = std::make_shared<TKCreateNewAccountViewController>(nibName);
  screen->enhancedKeyboard_->setKeyboardToolbarDelegate(screen);
  return screen;
}

TKCreateNewAccountViewController::TKCreateNewAccountViewController(std::string nibName)
    : ViewController(std::move(nibName)), enhancedKeyboard_(std::make_shared<KWEnhancedKeyboard>()) {
  declareCreateNewAccountLayout();
}

std::shared_ptr<TKCreateNewAccountViewController> TKCreateNewAccountViewController::self() {
  return std::static_pointer_cast<TKCreateNewAccountViewController>(shared_from_this());
}

std::shared_ptr<fm::ui::TextField> TKCreateNewAccountViewController::fieldAt(int position) const {
  // Out-of-range positions, including the -1 that a currentIndex_ of 0 gives, yield nullptr
  // instead of indexing past the vector.
  if (position < 0 || position >= static_cast<int>(textFieldsArray_.size())) return nullptr;
  return textFieldsArray_[position];
}

void TKCreateNewAccountViewController::viewDidLoad() {
  if (contentScrollView_) contentScrollView_->setScrollDelegate(self());
  textFieldsArray_.clear();
  // Only outlets that are set are kept. The positions used by kEmail and the others match the form
  // only when all six are connected, since a missing one shifts the later fields down.
  for (const auto& field : {nameTextField_, lastNameTextField_, emailTextField_, emailCheckTextField_,
                            passwordTextField_, passwordCheckTextField_})
    if (field) textFieldsArray_.push_back(field);
}

void TKCreateNewAccountViewController::viewWillAppear(bool) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
  navigationItem().setTitleView(std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("navigationBarLogo.png")));
  setTitle(fm::ui::localizedString("MapNavBarTitle"));
  // The form is added here, not in viewDidLoad, and its 306 × 544 content size is restored each
  // time the screen appears.
  if (contentScrollView_ && scrollViewContent_) {
    contentScrollView_->addSubview(scrollViewContent_);
    contentScrollView_->setContentSize({kContentWidth, kContentHeight});
  }
  auto me = self();
  // The fields' delegate is set again on every appearance, after viewDidLoad has filled
  // textFieldsArray_.
  for (const auto& field : textFieldsArray_) field->setDelegate(me);
}

void TKCreateNewAccountViewController::viewWillDisappear(bool) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

// ---- scrolling ------------------------------------------------------------------------------

void TKCreateNewAccountViewController::addMoreScrollToScroll(bool more) {
  // The width is kept and only the height switches between 634 and 544, so editing adds 90 points
  // of scroll room below the form.
  if (!contentScrollView_) return;
  contentScrollView_->setContentSize(
      {contentScrollView_->contentSize().width, more ? kEditingContentHeight : kContentHeight});
}

fm::ui::Rect TKCreateNewAccountViewController::rectToScrollForTextField(const fm::ui::View& textField) const {
  // The field's bounds are converted into the scroll view's coordinates. The returned rect starts
  // 60 points above the field and is 400 high. For example, field 3 at y = 170 in the form gives y
  // = 110.
  fm::ui::Rect converted = textField.convertRect(textField.bounds(), contentScrollView_.get());
  return {0, converted.minY() - 60, converted.width(), 400};
}

void TKCreateNewAccountViewController::scrollToField(const fm::ui::View& field) {
  if (contentScrollView_) contentScrollView_->scrollRectToVisible(rectToScrollForTextField(field), true);
}

// ---- actions --------------------------------------------------------------------------------

void TKCreateNewAccountViewController::loginAction(fm::ui::Control&) {
  // Texts are indexed by position. A missing field leaves an empty string at its position.
  std::array<std::string, kFieldCount> texts;
  for (int i = 0; i < kFieldCount; ++i)
    if (auto field = fieldAt(i)) texts[i] = field->value();

  // The problem names a position to focus, the positions whose text is cleared, and the message.
  // An empty field also grows the scroll room and scrolls to it before the alert, and focus is
  // given after the alert.
  if (auto problem = firstSignUpProblem(texts)) {
    auto focus = fieldAt(problem->focus);
    if (problem->emptyField && focus) {
      addMoreScrollToScroll(true);
      scrollToField(*focus);
    }
    for (int position : problem->cleared)
      if (auto field = fieldAt(position)) field->setText("");
    showSignInAlert(kSignInAlertTitle, problem->message);
    if (focus) focus->becomeFirstResponder();
    return;
  }

  // The loader is kept so that whichever reply handler runs can remove it.
  loaderForHeavyWork_ = showSendingLoader();
  // A Facebook sign-up refused earlier on this screen must not decide how this one ends.
  isWithFacebook_ = false;
  // Only the first e-mail and the first password are sent. The two confirmation fields serve only
  // the phone-side check.
  sendRequest(self(), RequestType::EmailSignUp,
              fm::Value::dict({{"email", texts[kEmail]},
                               {"password", texts[kPassword]},
                               {"firstName", texts[0]},
                               {"lastName", texts[1]}}));
}

void TKCreateNewAccountViewController::facebookLogin(fm::ui::Control&) {
  fm::log::line("Sign-up with Facebook");
  // Marks the app delegate as registering and makes this screen its Facebook delegate, so the
  // returned profile reaches registerUser.
  if (auto app = AppDelegate::shared()) {
    app->setIsRegistratingViaFacebook(true);
    app->setFacebookDelegate(self());
  }
  openSocialSignIn();
}

void TKCreateNewAccountViewController::viewTermsAndConditions(fm::ui::Control&) {
  auto screen = TKTermsOfConditionsViewController::initWithNibName("TKTermsOfConditionsViewController");
  // Without a navigation controller the terms page is built but never shown.
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void TKCreateNewAccountViewController::registerUser(const fm::Value& profile) {
  if (!socialProfileHasEmail(profile)) {
    // The member is asked to allow the e-mail and try again: the next tap must ask afresh.
    endSocialSignIn();
    showSignInAlert(kSignInAlertTitle, kSocialProfileWithoutEmailMessage);
    return;
  }
  // Set before the request so that the reply handlers end the social sign-in and take the Facebook
  // branch.
  isWithFacebook_ = true;
  loaderForHeavyWork_ = showSendingLoader();
  sendRequest(self(), RequestType::SocialSignUp, socialSignUpValues(profile));
}

// ---- replies --------------------------------------------------------------------------------

void TKCreateNewAccountViewController::didReceiveInfoFromServer(const ServerReply& reply) {
  // Removed first, so that every branch below, including the refusals, leaves no loader behind.
  removeLoader(loaderForHeavyWork_);
  // What was typed stays until the server takes it: after a refusal the member corrects the
  // address or the password rather than typing all four again.
  if (!replyIsValid(reply)) {
    // A refused Facebook sign-up ends the social road: the next tap asks the member afresh.
    if (isWithFacebook_) endSocialSignIn();
    showSignInAlert(kRefusalTitle, refusalMessage(reply, kSignUpRefusedMessage));
    return;
  }
  if (isWithFacebook_ && !isUserRecord(reply["user"])) {
    // A Facebook sign-up lets the member in fully, which needs the member's record.
    endSocialSignIn();
    showSignInAlert(kSignInAlertTitle, kNoMemberRecordMessage);
    return;
  }
  // Only the e-mail and password fields are cleared. The two name fields keep their text.
  for (int position : {kEmailCheck, kEmail, kPasswordCheck, kPassword})
    if (auto field = fieldAt(position)) field->setText("");
  ZPTManager& state = ZPTManager::sharedManager();
  if (isWithFacebook_) {
    // The screens that send the member's id read it from the signed-in record.
    state.changeLogedInUserInfoTo(reply["user"]);
    state.setIsTimeToSendToApp(true);
  } else {
    // An e-mail sign-up lets the member in only in the visiting mode, starting the visiting time
    // now.
    state.changeUpdateDateFor(UpdateKind::VisitingStart, fm::Date::now());
    state.changeIsJustVisitingTo(true);
  }
  // Popping returns to the sign-in screen for both kinds of sign-up.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TKCreateNewAccountViewController::fetchingLocationsFailedWithError(const fm::Error& error) {
  // A network failure gets the same cleanup as a refusal: the loader is removed and any social
  // sign-in is ended.
  removeLoader(loaderForHeavyWork_);
  if (isWithFacebook_) endSocialSignIn();
  fm::log::line(error.description());
  showSignInAlert(kConnectionAlertTitle, kConnectionAlertMessage);
}

// ---- keyboard -------------------------------------------------------------------------------

void TKCreateNewAccountViewController::textFieldDidBeginEditing(fm::ui::TextField& textField) {
  textField.setInputAccessoryView(getExtendedToolbar(enhancedKeyboard_));
  // Tags run from 1 to 6, so currentIndex_ is 1-based, and userDidTouchDown subtracts 1 to reach
  // the array.
  enhancedKeyboard_->setCurrentIndex(textField.tag());
  currentIndex_ = textField.tag();
  addMoreScrollToScroll(true);
  scrollToField(textField);
}

void TKCreateNewAccountViewController::userDidTouchDown(int action) {
  // Every toolbar tap first grows the scroll room. Done then shrinks it back after editing ends.
  addMoreScrollToScroll(true);
  if (action == KeyboardToolbarAction::Done) {
    view()->endEditing(true);
    addMoreScrollToScroll(false);
    return;
  }
  if (action == KeyboardToolbarAction::Next)
    currentIndex_ = currentIndex_ >= kFieldCount ? 1 : currentIndex_ + 1;
  else if (action == KeyboardToolbarAction::Previous)
    currentIndex_ = currentIndex_ <= 1 ? kFieldCount : currentIndex_ - 1;
  auto field = fieldAt(currentIndex_ - 1);
  if (!field) return;
  if (action == KeyboardToolbarAction::Next || action == KeyboardToolbarAction::Previous) scrollToField(*field);
  field->becomeFirstResponder();
}

}  // namespace tk
