/*
 * Registers the builders of the sign-in and account-creation interfaces under their screen names.
 */
#include "members/login/login_interfaces.h"

#include <mutex>

#include "members/login/layout_parts.h"
#include "platform/ui/interface_resources.h"

namespace tk {

void registerLoginInterfaces() {
  static std::once_flag once;
  // call_once makes repeated calls, even concurrent ones, register only once.
  std::call_once(once, [] {
    fm::ui::registerInterface("TKLoginViewController", buildLoginInterface);
    fm::ui::registerInterface("TKCreateNewAccountViewController", buildCreateNewAccountInterface);
  });
}

}  // namespace tk
