#pragma once

// The application delegate the host launches, as the phone launches the delegate class the
// application names.

#include <memory>

#include "platform/ui/application.h"

namespace fm::host {

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate();

}  // namespace fm::host
