#pragma once

// The application object: one per process. It holds the application delegate (reachable from
// anywhere), the key window and the status bar, and passes the life-cycle events and incoming
// addresses on to the delegate. The host launches the application through it as the phone
// would: launch(), then the run loop.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/window.h"

namespace fm::ui {

class Application;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const Value& options) { return true; }
  virtual void didBecomeActive(Application&) {}
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  // An address the application was asked to open; answer whether it was handled.
  virtual bool openURL(Application&, const std::string& url, const std::string& sourceApplication,
                       const Value& annotation) {
    return false;
  }
};

enum class ApplicationState { Inactive, Active, Background };
enum class StatusBarStyle { Default, LightContent };

class Application {
 public:
  static Application& shared();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  // The delegate as the application's own class (nullptr when it is another class).
  template <class T>
  std::shared_ptr<T> delegateAs() const {
    return std::dynamic_pointer_cast<T>(delegate_);
  }

  // Installs the delegate and tells it the application finished launching, then that it
  // became active. Answers what didFinishLaunching answered.
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const Value& options = {});
  ApplicationState state() const { return state_; }
  void becomeActive();
  void resignActive();
  void enterBackground();
  void enterForeground();
  void terminate();
  // An address handed to the application from outside (the social network's callback).
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {},
                     const Value& annotation = {});

  WindowRef keyWindow() const { return keyWindow_; }
  void setKeyWindow(WindowRef window);
  const std::vector<WindowRef>& windows() const { return windows_; }

  // Opening an outside address: this phone has nothing to open it with; it is recorded and
  // answered false.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool on) { networkActivity_ = on; }
  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }

  // Forgets the delegate, the windows and the state (between tests).
  void reset();

 private:
  std::shared_ptr<ApplicationDelegate> delegate_;
  WindowRef keyWindow_;
  std::vector<WindowRef> windows_;
  std::vector<std::string> opened_;
  ApplicationState state_ = ApplicationState::Inactive;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
  int badge_ = 0;
};

}  // namespace fm::ui
