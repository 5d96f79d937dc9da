#include "app/application_delegate.h"

#include "core/startup/app_delegate.h"

namespace fm::host {

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() { return tk::makeApplicationDelegate(); }

}  // namespace fm::host
