/*
 * Holds the helpers the sign-in screens share: request values built from a social profile, a
 * request sent through a fresh manager pair, and the social session opened and ended through the
 * application delegate. It also shows alerts and the loading overlay, and presents or dismisses
 * the sign-in navigation with a whole-window transition. Callers show the loader before
 * sendRequest and remove it when the reply or failure arrives.
 */
#include "members/login/sign_in_support.h"

#include "core/net/informations_manager.h"
#include "core/startup/app_delegate.h"
#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/text/md5.h"
#include "core/widgets/window_transition.h"
#include "members/account_menu/signed_in_state.h"
#include "members/login/login_view_controller.h"
#include "platform/foundation/settings.h"
#include "platform/social/session.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tk {

// Recomputed on every call from the current settings.
std::string socialAccountPasswordDigest() { return md5(fm::settings().socialAccountPassword); }

bool socialProfileHasEmail(const fm::Value& profile) {
  fm::Value email = profile["email"];
  // A missing, non-string or empty "email" all count as absent.
  return email.isString() && !email.text().empty();
}

fm::Value socialSignUpValues(const fm::Value& profile) {
  // Only renames profile keys to the server's field names; each value goes as it is.
  return fm::Value::dict({
      {"email", profile["email"]},
      {"password", socialAccountPasswordDigest()},
      {"firstName", profile["first_name"]},
      {"lastName", profile["last_name"]},
      {"username", profile["name"]},
      {"timezone", profile["timezone"]},
      {"facebookid", profile["id"]},
  });
}

void sendRequest(const std::shared_ptr<TKInformationsManagerDelegate>& screen, int type, fm::Value values) {
  auto pair = TKInformationsManager::pairFor(screen);
  // The values are stored before customRequest, so the request is sent with them.
  pair.communicator->setUserInfo(std::move(values));
  pair.manager->customRequest(type);
}

void openSocialSignIn() {
  // Captured weakly, so the pending callback does not keep the delegate alive; if it is gone, the
  // outcome is dropped.
  std::weak_ptr<AppDelegate> app = AppDelegate::shared();
  fm::social::Session::activeSession()->openWithReadPermissions(
      {"public_profile", "email"},
      [app](const fm::social::SessionRef& session, fm::social::State state,
            const std::optional<fm::social::Error>& error) {
        if (auto a = app.lock()) a->sessionStateChanged(session, state, error);
      });
}

void endSocialSignIn() {
  if (auto app = AppDelegate::shared()) app->userLoggedOut();
}

void showSignInAlert(const std::string& title, const std::string& message) {
  // An empty delegate: the button only closes the alert.
  auto alert = std::make_shared<fm::ui::AlertView>(title, message, std::weak_ptr<fm::ui::AlertViewDelegate>(),
                                                   kSignInAlertButton);
  alert->show();
}

std::shared_ptr<TKLoader> showSendingLoader() {
  // A stopped overlay never bobs again, so every request gets one of its own.
  fm::ui::Rect screen = fm::ui::Screen::main().bounds();
  auto loader = TKLoader::initWithFrame({0, 0, screen.width(), screen.height()});
  // Without a key window the loader is still returned and animating, only not on screen, and
  // removeLoader still handles it.
  if (auto window = fm::ui::Application::shared().keyWindow()) window->addSubview(loader);
  loader->startAnimatingWithFirstStep(true);
  loader->updateLogoInfoWith(kSendingCaption);
  return loader;
}

void removeLoader(std::shared_ptr<TKLoader>& loader) {
  if (!loader) return;
  loader->stopAnimating();
  loader->removeFromSuperview();
  // Reset, so a second call on the same pointer returns at once.
  loader.reset();
}

void revealApplication(fm::ui::ViewController& screen) {
  // The window transition is added before the dismissal without animation, so the transition is
  // the only movement seen.
  addWindowPushTransition(screen, fm::ui::TransitionSubtype::FromTop);
  screen.dismiss(false);
}

void presentSignInScreen(fm::ui::ViewController& presenter) {
  auto navigation = std::make_shared<fm::ui::NavigationController>(
      TKLoginViewController::initWithNibName("TKLoginViewController"));
  addWindowPushTransition(presenter, fm::ui::TransitionSubtype::FromBottom);
  presenter.present(navigation, false);
}

void endVisitingForSignIn() {
  ZPTManager& state = ZPTManager::sharedManager();
  // Only a visitor is marked signed out; the visiting flag is cleared either way before the
  // signed-in display is refreshed.
  if (state.isJustVisiting()) state.changeLoginStatusTo(LoginStatus::SignedOut);
  state.changeIsJustVisitingTo(false);
  showWhoIsSignedIn();
}

}  // namespace tk
