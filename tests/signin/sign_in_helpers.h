#pragma once

// What the sign-in and account-creation tests look at beyond the host's commands: the screens
// themselves, the alerts, the focused field, and the window's transitions.

#include <memory>
#include <string>
#include <vector>

#include "members/login/create_new_account_view_controller.h"
#include "members/login/login_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {

inline constexpr const char* kSignInPath = "/mobileApi/users/userLogin";
inline constexpr const char* kSocialSignInPath = "/mobileApi/users/userFacebookLogin";
inline constexpr const char* kSignUpPath = "/mobileApi/users/addUser";
inline constexpr const char* kSocialSignUpPath = "/mobileApi/users/addFacebookUser";

// A seeded member who signed up through the social network.
inline constexpr const char* kSeedSocialProfile =
    R"({"email": "elena.stanescu@example.com", "first_name": "Elena", "last_name": "Stănescu",)"
    R"( "name": "Elena Stănescu", "timezone": 2, "id": "100004"})";
// A profile whose member declined to share the e-mail address.
inline constexpr const char* kProfileWithoutEmail =
    R"({"first_name": "Ana", "last_name": "Lac", "name": "Ana Lac", "id": "100777"})";
// A social profile with the address of a seeded e-mail member: the server neither signs it in nor
// makes an account of it.
inline constexpr const char* kEmailMembersSocialProfile =
    R"({"email": "ion.popescu@example.com", "first_name": "Ion", "last_name": "Popescu",)"
    R"( "name": "Ion Popescu", "timezone": 2, "id": "100555"})";
// Someone the server has never seen.
inline constexpr const char* kNewSocialProfile =
    R"({"email": "vasile.nou@example.com", "first_name": "Vasile", "last_name": "Nou",)"
    R"( "name": "Vasile Nou", "timezone": 2, "id": "100999"})";

// What the reference server says when it refuses an e-mail and password.
inline constexpr const char* kServersWrongCredentials = "Username sau parolă incorectă.";

class SignInTest : public ScenarioTest {
 protected:
  // Boots signed out and brings the sign-in screen up.
  void bootToSignIn() {
    boot();
    RUN("signin");
    RUN("wait 0.5");
  }

  static std::shared_ptr<fm::ui::Window> window() { return fm::ui::Application::shared().keyWindow(); }

  // The navigation presented over the application, or nullptr.
  static std::shared_ptr<fm::ui::NavigationController> signInNavigation() {
    auto w = window();
    if (!w || !w->rootViewController()) return nullptr;
    return std::dynamic_pointer_cast<fm::ui::NavigationController>(w->rootViewController()->presentedViewController());
  }
  static std::shared_ptr<TKLoginViewController> loginScreen() {
    auto nav = signInNavigation();
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<TKLoginViewController>(nav->viewControllers().front());
  }
  static std::shared_ptr<TKCreateNewAccountViewController> accountScreen() {
    auto nav = signInNavigation();
    if (!nav) return nullptr;
    return std::dynamic_pointer_cast<TKCreateNewAccountViewController>(nav->topViewController());
  }

  static std::vector<std::shared_ptr<fm::ui::AlertView>> alerts() {
    std::vector<std::shared_ptr<fm::ui::AlertView>> out;
    if (auto w = window())
      for (const auto& v : w->overlays())
        if (auto a = std::dynamic_pointer_cast<fm::ui::AlertView>(v); a && a->isVisible()) out.push_back(a);
    return out;
  }
  // The one alert up, as "title / message"; "" when none, "several" when more than one.
  static std::string alertShown() {
    auto up = alerts();
    if (up.empty()) return "";
    if (up.size() > 1) return "several";
    return up[0]->title() + " / " + up[0]->message();
  }
  static fm::ui::ViewRef firstResponder() {
    auto w = window();
    return w ? w->firstResponder() : nullptr;
  }
  // Whether a loading overlay covers the window.
  static bool loaderShown() {
    auto w = window();
    if (!w) return false;
    for (const auto& v : w->subviews())
      if (v->kind() == "Loader") return true;
    return false;
  }

  // Types into the e-mail and password fields of the sign-in screen and taps its button.
  void signInWith(const std::string& email, const std::string& password) {
    RUN("tap #212");
    if (!email.empty()) RUN("type \"" + email + "\"");
    RUN("toolbar next");
    if (!password.empty()) RUN("type \"" + password + "\"");
    RUN("toolbar done");
    RUN("tap Autentificare");
    RUN("idle");
  }
};

}  // namespace tk::testing
