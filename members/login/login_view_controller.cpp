#include "members/login/login_view_controller.h"

#include <algorithm>

#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "core/startup/app_delegate.h"
#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/widgets/keyboard_toolbar.h"
#include "members/account_menu/signed_in_state.h"
#include "members/info_pages/about_page_view_controller.h"
#include "members/login/create_new_account_view_controller.h"
#include "members/login/layout_parts.h"
#include "members/login/sign_in_support.h"
#include "members/login/sign_up_checks.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace tk {

std::shared_ptr<TKLoginViewController> TKLoginViewController::initWithNibName(const std::string& nibName) {
  auto screen = std::make_shared<TKLoginViewController>(nibName);
  screen->enhancedKeyboard_->setKeyboardToolbarDelegate(screen);
  return screen;
}

TKLoginViewController::TKLoginViewController(std::string nibName)
    : ViewController(std::move(nibName)), enhancedKeyboard_(std::make_shared<KWEnhancedKeyboard>()) {
  declareLoginLayout();
  enhancedKeyboard_->setNumberOfTextFields(2);
}

std::shared_ptr<TKLoginViewController> TKLoginViewController::self() {
  return std::static_pointer_cast<TKLoginViewController>(shared_from_this());
}

void TKLoginViewController::viewDidLoad() {
  auto me = self();
  for (int tag : {kEmailFieldTag, kPasswordFieldTag})
    if (auto field = std::dynamic_pointer_cast<fm::ui::TextField>(view()->viewWithTag(tag))) field->setDelegate(me);

  fm::ui::Size screen = fm::ui::Screen::main().bounds().size;
  if (auto body = pageBody()) {
    fm::ui::Size size = body->frame().size;
    // Centred, but on a screen too short for that the block starts below the status bar rather
    // than under it.
    double centred = (screen.height - size.height - 20) / 2;
    body->setOrigin({(screen.width - size.width) / 2, std::max(centred, fm::ui::statusBarHeight())});
  }
  if (auto bg = loginBg()) bg->setFrame({0, -25, screen.width, screen.height + 25});

  textFieldsArray_.clear();
  for (const auto& field : {usernameTextField_, passwordTextField_})
    if (field) textFieldsArray_.push_back(field);
}

void TKLoginViewController::viewWillAppear(bool) {
  ZPTManager& state = ZPTManager::sharedManager();
  bool visiting = state.isJustVisiting();
  bool sendToApp = state.isTimeToSendToApp();
  if (isRegistering_ && (visiting || sendToApp)) {
    isRegistering_ = false;
    state.setIsTimeToSendToApp(false);
    sendUserToTheApp();
  } else {
    isRegistering_ = false;
  }
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(true);
    if (fm::ui::systemVersion() >= 7.0) navigation->navigationBar().setTranslucent(false);
  }
}

// ---- actions --------------------------------------------------------------------------------

void TKLoginViewController::loginToAccount(fm::ui::Control& sender) {
  if (sender.tag() == 0)
    signInWithEmail();
  else
    signInWithFacebook();
}

void TKLoginViewController::signInWithEmail() {
  for (const auto& field : textFieldsArray_) {
    if (field->value().empty()) {
      showSignInAlert(kSignInAlertTitle, kEmptyFieldsMessage);
      field->becomeFirstResponder();
      return;
    }
  }
  // Sent, such a password would arrive with "?" for its other characters, like other passwords.
  if (!passwordSurvivesAsciiReduction(passwordTextField_->value())) {
    showSignInAlert(kSignInAlertTitle, kPasswordCharactersMessage);
    passwordTextField_->becomeFirstResponder();
    return;
  }
  loaderForHeavyWork_ = showSendingLoader();
  isTryingWithFacebook_ = false;
  // A refusal of this sign-in is a wrong password, whatever a Facebook sign-up said before.
  isRegisteringgWithFacebook_ = false;
  // Sent exactly as typed: spaces are part of a password.
  sendRequest(self(), RequestType::EmailSignIn,
              fm::Value::dict({{"email", usernameTextField_->value()}, {"password", passwordTextField_->value()}}));
}

void TKLoginViewController::signInWithFacebook() {
  if (auto app = AppDelegate::shared()) {
    // A sign-up abandoned on the account-creation screen leaves the registering mode on; this
    // button signs in.
    app->setIsRegistratingViaFacebook(false);
    app->setFacebookDelegate(self());
  }
  openSocialSignIn();
}

void TKLoginViewController::createNewAccount(fm::ui::Control&) {
  isRegistering_ = true;
  auto screen = TKCreateNewAccountViewController::initWithNibName("TKCreateNewAccountViewController");
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false);
    navigation->pushViewController(screen, true);
  }
}

void TKLoginViewController::loadAboutVC(fm::ui::Control&) {
  auto screen = TKAboutPageViewController::initWithNibName("TKAboutPageViewController");
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// ---- the social sign-in ---------------------------------------------------------------------

void TKLoginViewController::loadUser(const std::string& email) {
  loaderForHeavyWork_ = showSendingLoader();
  isTryingWithFacebook_ = true;
  sendRequest(self(), RequestType::SocialSignIn,
              fm::Value::dict({{"email", email}, {"password", socialAccountPasswordDigest()}}));
}

void TKLoginViewController::registerUser(const fm::Value& profile) {
  isTryingWithFacebook_ = false;
  if (!socialProfileHasEmail(profile)) {
    socialProfileHasNoEmail();
    return;
  }
  isRegisteringgWithFacebook_ = true;
  sendRequest(self(), RequestType::SocialSignUp, socialSignUpValues(profile));
}

void TKLoginViewController::socialProfileHasNoEmail() {
  // The member is asked to allow the e-mail and try again: the next tap must ask afresh.
  endSocialSignIn();
  showSignInAlert(kSignInAlertTitle, kSocialProfileWithoutEmailMessage);
}

bool TKLoginViewController::isSocialRequestPending() const {
  return isTryingWithFacebook_ || isRegisteringgWithFacebook_;
}

// ---- replies --------------------------------------------------------------------------------

void TKLoginViewController::didReceiveInfoFromServer(const ServerReply& reply) {
  removeLoader(loaderForHeavyWork_);
  if (!reply.isDict()) {
    // JSON, but not a reply of ours: the server failed, it did not judge the member.
    if (isSocialRequestPending()) endSocialSignIn();
    showSignInAlert(kRefusalAlertTitle, kRefusalAlertMessage);
    return;
  }
  ZPTManager& state = ZPTManager::sharedManager();
  const bool valid = replyIsValid(reply);
  if (valid && isUserRecord(reply["user"])) {
    state.changeIsJustVisitingTo(false);
    state.setIsTimeToCloseRightMenuViewController(true);
    state.changeLogedInUserInfoTo(reply["user"]);
    state.changeLoginStatusTo(LoginStatus::SignedIn);
    showWhoIsSignedIn();
    revealApplication(*this);
    return;
  }
  if (valid) {
    // A yes without the member's record signs nobody in: every request naming the member would
    // go without an id.
    if (isSocialRequestPending()) endSocialSignIn();
    showSignInAlert(kSignInAlertTitle, kNoMemberRecordMessage);
    return;
  }
  if (isTryingWithFacebook_) {
    // The server has no account for this Facebook address: make one from the same profile.
    if (auto app = AppDelegate::shared()) {
      app->setIsRegistratingViaFacebook(true);
      app->setFacebookDelegate(self());
    }
    openSocialSignIn();
    return;
  }
  // A refused Facebook sign-up ends the social road: the next tap asks the member afresh.
  if (isRegisteringgWithFacebook_) endSocialSignIn();
  // The server's own reason (an account not yet confirmed, say) tells the member more than ours.
  showSignInAlert(
      kSignInAlertTitle,
      refusalMessage(reply, isRegisteringgWithFacebook_ ? kSignUpFailedMessage : kWrongCredentialsMessage));
}

void TKLoginViewController::fetchingLocationsFailedWithError(const fm::Error&) {
  removeLoader(loaderForHeavyWork_);
  if (isSocialRequestPending()) endSocialSignIn();
  showSignInAlert(kConnectionAlertTitle, kConnectionAlertMessage);
}

void TKLoginViewController::sendUserToTheApp() {
  ZPTManager& state = ZPTManager::sharedManager();
  state.setIsTimeToCloseRightMenuViewController(true);
  state.changeLoginStatusTo(LoginStatus::SignedIn);
  showWhoIsSignedIn();
  revealApplication(*this);
}

// ---- keyboard -------------------------------------------------------------------------------

void TKLoginViewController::textFieldDidBeginEditing(fm::ui::TextField& textField) {
  textField.setInputAccessoryView(getExtendedToolbar(enhancedKeyboard_));
  enhancedKeyboard_->setCurrentIndex(textField.tag());
}

void TKLoginViewController::userDidTouchDown(int action) {
  if (action == KeyboardToolbarAction::Next || action == KeyboardToolbarAction::Previous) {
    if (auto next = view()->viewWithTag(enhancedKeyboard_->gimmieZaTag(action))) next->becomeFirstResponder();
  } else if (action == KeyboardToolbarAction::Done) {
    view()->endEditing(true);
  }
}

}  // namespace tk
