#pragma once

// What the screen that opened the social sign-in (the sign-in screen or the account-creation
// screen) hears once the signed-in profile has been read.

#include <string>

#include "platform/foundation/value.h"

namespace tk {

class TKFacebookStatesProtocolDelegate {
 public:
  virtual ~TKFacebookStatesProtocolDelegate() = default;
  // The e-mail address of the signed-in social profile.
  virtual void loadUser(const std::string& email) = 0;
  // The whole signed-in social profile ("email", "first_name", "last_name", "name", "timezone",
  // "id", ...).
  virtual void registerUser(const fm::Value& profile) = 0;
  // A sign-in whose profile came without an e-mail address (the member declined that
  // permission): nothing can be sent, so the screen may tell the member. Optional.
  virtual void socialProfileHasNoEmail() {}
};

}  // namespace tk
