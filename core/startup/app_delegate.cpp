#include "core/startup/app_delegate.h"

#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/maps/service.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/screen.h"

namespace tk {

namespace {

// The message the social network's parsed reply carries for an error: its "body", in that its
// "error", in that its "message", in the text form a format gives it.
// The code a member can mention, from the reply the component parsed for the error: empty when
// there is none (nothing, a null or an empty text), which must not read as "(null)".
std::string replyErrorMessage(const fm::social::Error& error) {
  const fm::Value message = error.parsedReply["body"]["error"]["message"];
  if (message.isNothing() || !(message.isString() || message.isNumber())) return std::string();
  return message.description();
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return fm::ui::Application::shared().delegateAs<AppDelegate>();
}

bool AppDelegate::didFinishLaunching(fm::ui::Application& application, const fm::Value&) {
  window_ = std::make_shared<fm::ui::Window>(fm::ui::Screen::main().bounds());

  // Asked so that the component loads a cached token now; the answer itself is not needed.
  (void)fm::social::Session::activeSession()->state();

  // The map component takes its key once, before any map exists; the map tab makes one.
  fm::maps::provideServiceKey(fm::settings().mapServiceKey);

  // The application-wide look of navigation bars. It is in place before the root is built and
  // installed: the root's first tab comes into the window as it is installed, and a bar takes
  // the look only as it is made or comes into a window, never later.
  fm::ui::NavigationBarAppearance& bars = fm::ui::NavigationBar::appearance();
  bars.tintColor = colorWithHexString("076066");
  bars.barStyle = fm::ui::BarStyle::Black;
  bars.alpha = 1.0;

  openStore();
  window_->setRootViewController(buildRoot_());

  if (fm::ui::systemVersion() >= 7.0) application.setStatusBarStyle(fm::ui::StatusBarStyle::LightContent);

  window_->makeKeyAndVisible();
  return true;
}

void AppDelegate::openStore() {
  // Opened before any screen can ask the server for what changed since the last updates: a
  // damaged store is replaced by the shipped one here, and the dates must go back to the shipped
  // data's before that first request, or the places and members changed in between would never
  // come.
  if (!storeStack()->replacedDamagedStore()) return;
  ZPTManager& state = ZPTManager::sharedManager();
  state.changeUpdateDateFor(UpdateKind::Places, ZPTManager::shippedDataDate());
  state.changeUpdateDateFor(UpdateKind::Members, ZPTManager::shippedDataDate());
}

void AppDelegate::didBecomeActive(fm::ui::Application&) {
  fm::social::Session::activeSession()->handleDidBecomeActive();
}

bool AppDelegate::openURL(fm::ui::Application&, const std::string& url, const std::string& sourceApplication,
                          const fm::Value&) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto session = fm::social::Session::activeSession();
  session->setStateChangeHandler([weak](const fm::social::SessionRef& s, fm::social::State state,
                                        const std::optional<fm::social::Error>& error) {
    if (auto self = weak.lock()) self->sessionStateChanged(s, state, error);
  });
  return session->handleOpenURL(url, sourceApplication);
}

void AppDelegate::sessionStateChanged(const fm::social::SessionRef&, fm::social::State state,
                                      const std::optional<fm::social::Error>& error) {
  if (!error) {
    if (state != fm::social::State::Open) return;
    fm::log::line("Session opened with " + std::to_string(isRegistratingViaFacebook_ ? 1 : 0));
    if (isRegistratingViaFacebook_) {
      userRegister();
      // The profile arrives later; the next open state is a plain sign-in again.
      isRegistratingViaFacebook_ = false;
    } else {
      userLoggedIn();
    }
    return;
  }

  fm::log::line("Error");
  socialSignInFailed(*error);
}

void AppDelegate::socialSignInFailed(const fm::social::Error& error) {
  switch (error.category) {
    case fm::social::ErrorCategory::UserMessage:
      // The sign-in stays open: the person can act on the component's own message.
      showMessage(error.userMessage, kSomethingWentWrong);
      return;
    case fm::social::ErrorCategory::UserCancelled:
      fm::log::line("User cancelled login");
      break;
    case fm::social::ErrorCategory::Reauthorize:
      showMessage(kSessionErrorMessage, kSessionErrorTitle);
      break;
    case fm::social::ErrorCategory::Other: {
      const std::string code = replyErrorMessage(error);
      showMessage(code.empty() ? std::string(kRetryMessageWithoutCode) : kRetryMessagePrefix + code,
                  kSomethingWentWrong);
      break;
    }
  }
  userLoggedOut();
}

void AppDelegate::userLoggedIn() { readProfile(false); }

void AppDelegate::userRegister() { readProfile(true); }

void AppDelegate::readProfile(bool forRegistration) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  fm::social::Session::activeSession()->requestMe(
      [weak, forRegistration](const fm::Value& profile, const std::optional<fm::social::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          // Without the profile nobody can be signed in: the member is told, as for a failed
          // sign-in, and the next tap asks afresh. The screen is not told, as then.
          fm::log::line("Profile request failed: " + error->description());
          self->socialSignInFailed(*error);
          return;
        }
        // A screen that has gone since it opened the sign-in receives nothing.
        auto screen = self->facebookDelegate_.lock();
        if (!screen) return;
        if (forRegistration) {
          screen->registerUser(profile);
          return;
        }
        fm::Value email = profile["email"];
        if (!email.isString() || email.text().empty()) {
          screen->socialProfileHasNoEmail();
          return;
        }
        screen->loadUser(std::string(email.text()));
      });
}

void AppDelegate::userLoggedOut() { fm::social::Session::activeSession()->closeAndClearTokenInformation(); }

void AppDelegate::showMessage(const std::string& message, const std::string& title) {
  auto alert = std::make_shared<fm::ui::AlertView>(title, message, std::weak_ptr<fm::ui::AlertViewDelegate>(),
                                                   kAlertButton);
  alert->show();
}

const std::shared_ptr<StoreStack>& AppDelegate::storeStack() {
  if (!storeStack_) storeStack_ = StoreStack::shared();
  return storeStack_;
}

const std::shared_ptr<fm::device::MotionManager>& AppDelegate::motionManager() {
  if (!motionManager_) motionManager_ = fm::device::MotionManager::create();
  return motionManager_;
}

}  // namespace tk
