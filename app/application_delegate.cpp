#include "app/application_delegate.h"

#include "root/main_menu_view_controller.h"

namespace fm::host {

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() { return tk::makeApplicationDelegate(); }

}  // namespace fm::host
