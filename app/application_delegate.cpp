#include "app/application_delegate.h"

#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace fm::host {
namespace {

// An empty white screen in a key window: what the phone shows of an application that has
// nothing to show yet.
class EmptyApplicationDelegate : public ui::ApplicationDelegate {
 public:
  bool didFinishLaunching(ui::Application&, const Value&) override {
    window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto root = std::make_shared<ui::ViewController>();
    root->view()->setBackgroundColor(Color::white());
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    return true;
  }

 private:
  ui::WindowRef window_;
};

}  // namespace

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() {
  return std::make_shared<EmptyApplicationDelegate>();
}

}  // namespace fm::host
