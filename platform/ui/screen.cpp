#include "platform/ui/screen.h"

#include "platform/foundation/phone.h"
#include "platform/ui/application.h"

namespace fm::ui {

namespace {
UserInterfaceIdiom& idiom() {
  static UserInterfaceIdiom i = UserInterfaceIdiom::Phone;
  return i;
}
}  // namespace

Screen& Screen::main() {
  static Screen s;
  return s;
}

void Screen::reset() {
  size_ = {320, 568};
  scale_ = 2;
}

UserInterfaceIdiom userInterfaceIdiom() { return idiom(); }
void setUserInterfaceIdiom(UserInterfaceIdiom i) { idiom() = i; }
double systemVersion() { return phone::systemVersion(); }
double statusBarHeight() { return Application::shared().isStatusBarHidden() ? 0 : 20; }

}  // namespace fm::ui
