#pragma once

// The application delegate: launches the application (window, map service key, root, bar
// appearance, status bar), hears the life-cycle events, and glues the social sign-in component
// to the sign-in and account-creation screens: the one handler of its states with its alerts,
// the hand-off of incoming addresses and of the becoming-active event, the reading of the
// signed-in profile, and the closing of the social sign-in at sign-out. It also holds the store
// stack of the local store.
//
// Everything here runs on the main queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/startup/facebook_states_delegate.h"
#include "core/store/store_stack.h"
#include "platform/device/motion.h"
#include "platform/drawer/drawer_container.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace tk {

class AppDelegate : public fm::ui::ApplicationDelegate,
                    public fm::ui::TabBarControllerDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The texts of the social sign-in's alerts.
  static constexpr const char* kSomethingWentWrong = "Something went wrong";
  static constexpr const char* kSessionErrorTitle = "Session Error";
  static constexpr const char* kSessionErrorMessage =
      "Your current session is no longer valid. Please log in again.";
  static constexpr const char* kRetryMessagePrefix =
      "Please retry. \n\n If the problem persists contact us and mention this error code: ";
  // The same request when the error came without a code to mention.
  static constexpr const char* kRetryMessageWithoutCode =
      "Please retry. \n\n If the problem persists contact us.";
  static constexpr const char* kAlertButton = "Cancel";

  // Builds the window's root at launch. The root composes every screen of the application, so
  // it is handed in from above rather than known here.
  using RootBuilder = std::function<fm::ui::ViewControllerRef()>;
  explicit AppDelegate(RootBuilder buildRoot) : buildRoot_(std::move(buildRoot)) {}

  // The running application's delegate, or nullptr when another delegate runs.
  static std::shared_ptr<AppDelegate> shared();

  // Life cycle.
  bool didFinishLaunching(fm::ui::Application& application, const fm::Value& options) override;
  void didBecomeActive(fm::ui::Application& application) override;
  void willResignActive(fm::ui::Application& application) override {}
  void didEnterBackground(fm::ui::Application& application) override {}
  void willEnterForeground(fm::ui::Application& application) override {}
  void willTerminate(fm::ui::Application& application) override {}
  // Hands the address to the social sign-in component; answers whether it took it.
  bool openURL(fm::ui::Application& application, const std::string& url, const std::string& sourceApplication,
               const fm::Value& annotation) override;

  // The social sign-in's states.
  void sessionStateChanged(const fm::social::SessionRef& session, fm::social::State state,
                           const std::optional<fm::social::Error>& error);
  void userLoggedIn();
  void userRegister();
  void userLoggedOut();
  void showMessage(const std::string& message, const std::string& title);

  // Properties.
  const fm::ui::WindowRef& window() const { return window_; }
  void setWindow(fm::ui::WindowRef window) { window_ = std::move(window); }
  std::weak_ptr<TKFacebookStatesProtocolDelegate> facebookDelegate() const { return facebookDelegate_; }
  void setFacebookDelegate(std::weak_ptr<TKFacebookStatesProtocolDelegate> d) {
    facebookDelegate_ = std::move(d);
  }
  bool isRegistratingViaFacebook() const { return isRegistratingViaFacebook_; }
  void setIsRegistratingViaFacebook(bool registering) { isRegistratingViaFacebook_ = registering; }

  // The store stack of the local store, built on first use.
  const std::shared_ptr<StoreStack>& storeStack();
  std::shared_ptr<fm::store::Context> managedObjectContext() { return storeStack()->managedObjectContext(); }
  std::shared_ptr<const fm::store::Model> managedObjectModel() { return storeStack()->managedObjectModel(); }
  std::shared_ptr<fm::store::Coordinator> persistentStoreCoordinator() {
    return storeStack()->persistentStoreCoordinator();
  }
  // A motion manager of the platform, made at the first read.
  const std::shared_ptr<fm::device::MotionManager>& motionManager();

  const std::shared_ptr<fm::ui::TabBarController>& tabBarController() const { return tabBarController_; }
  void setTabBarController(std::shared_ptr<fm::ui::TabBarController> c) { tabBarController_ = std::move(c); }
  const std::shared_ptr<fm::ui::NavigationController>& navBarController() const { return navBarController_; }
  void setNavBarController(std::shared_ptr<fm::ui::NavigationController> c) {
    navBarController_ = std::move(c);
  }
  const std::shared_ptr<fm::drawer::DrawerContainer>& container() const { return container_; }
  void setContainer(std::shared_ptr<fm::drawer::DrawerContainer> c) { container_ = std::move(c); }

 private:
  // Opens the local store before any screen needs it; a damaged store found there is replaced
  // by the shipped one, and the places and members dates go back to the shipped data's.
  void openStore();
  void readProfile(bool forRegistration);
  // Tells the member why the social sign-in failed and closes it unless the component's own
  // message leaves it open for them to act on.
  void socialSignInFailed(const fm::social::Error& error);

  RootBuilder buildRoot_;
  fm::ui::WindowRef window_;
  std::weak_ptr<TKFacebookStatesProtocolDelegate> facebookDelegate_;
  bool isRegistratingViaFacebook_ = false;
  std::shared_ptr<StoreStack> storeStack_;
  std::shared_ptr<fm::device::MotionManager> motionManager_;
  std::shared_ptr<fm::ui::TabBarController> tabBarController_;
  std::shared_ptr<fm::ui::NavigationController> navBarController_;
  std::shared_ptr<fm::drawer::DrawerContainer> container_;
};

}  // namespace tk
