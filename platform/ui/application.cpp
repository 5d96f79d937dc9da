#include "platform/ui/application.h"

#include <algorithm>

namespace fm::ui {

Application& Application::shared() {
  static Application app;
  return app;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const Value& options) {
  delegate_ = std::move(delegate);
  if (!delegate_) return false;
  auto d = delegate_;
  bool ok = d->didFinishLaunching(*this, options);
  becomeActive();
  return ok;
}

void Application::becomeActive() {
  state_ = ApplicationState::Active;
  if (auto d = delegate_) d->didBecomeActive(*this);
}

void Application::resignActive() {
  if (auto d = delegate_) d->willResignActive(*this);
  state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Active) resignActive();
  state_ = ApplicationState::Background;
  if (auto d = delegate_) d->didEnterBackground(*this);
}

void Application::enterForeground() {
  if (auto d = delegate_) d->willEnterForeground(*this);
  state_ = ApplicationState::Inactive;
  becomeActive();
}

void Application::terminate() {
  if (auto d = delegate_) d->willTerminate(*this);
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                const Value& annotation) {
  if (auto d = delegate_) return d->openURL(*this, url, sourceApplication, annotation);
  return false;
}

void Application::setKeyWindow(WindowRef window) {
  if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end())
    windows_.push_back(window);
  keyWindow_ = std::move(window);
}

bool Application::openURL(const std::string& url) {
  opened_.push_back(url);
  return false;
}

void Application::reset() {
  delegate_.reset();
  keyWindow_.reset();
  windows_.clear();
  opened_.clear();
  state_ = ApplicationState::Inactive;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  networkActivity_ = false;
  badge_ = 0;
}

}  // namespace fm::ui
