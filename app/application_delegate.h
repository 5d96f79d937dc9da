#pragma once

// The application delegate the host launches, as the phone launches the delegate class the
// application names. Until the application's own delegate is part of the build, the host's
// stand-in shows an empty window; replacing makeApplicationDelegate() is all it takes to boot
// the real application.

#include <memory>

#include "platform/ui/application.h"

namespace fm::host {

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate();

}  // namespace fm::host
