/*
 * Registers the automation command "signin", which raises the sign-in screen over the
 * application's key window. The command runs only once the key window has a root view controller.
 * It does nothing when the topmost presented controller is a navigation controller led by a
 * sign-in screen. Otherwise it ends visiting mode, presents the screen, and settles before
 * returning an empty result.
 */
#include "members/login/login_commands.h"

#include "members/login/login_view_controller.h"
#include "members/login/sign_in_support.h"
#include "platform/automation/driver.h"
#include "platform/automation/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace tk {

namespace {

fm::Result<std::string> signIn(const fm::automation::Command& c) {
  // Any argument is a usage error, code 4.
  if (!c.args.empty()) return fm::Error{"command", 4, "usage: signin"};
  auto window = fm::ui::Application::shared().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  // No key window, or no root controller yet, is error code 5.
  if (!root) return fm::Error{"command", 5, "the application has no window yet"};
  auto top = root->topPresented();
  // All four conditions must hold: the top differs from the root, is a navigation controller, has
  // children, and its first child is the sign-in screen.
  if (top && top != root && top->kind() == "NavigationController" && !top->children().empty() &&
      std::dynamic_pointer_cast<TKLoginViewController>(top->children().front()))
    return std::string();  // already up: nothing to do
  // The visiting state is cleared before presenting, so the screen appears with nobody signed in.
  endVisitingForSignIn();
  presentSignInScreen(*root);
  fm::automation::settle();
  return std::string();
}

}  // namespace

void registerSignInCommands() {
  fm::automation::registerCommand("signin", signIn, "signin",
                                  "brings the sign-in screen up, as the map tab does when nobody is signed in");
}

}  // namespace tk
