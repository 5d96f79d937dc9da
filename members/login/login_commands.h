#pragma once

namespace tk {

// `signin`: brings the sign-in screen over the application, as the map tab does when nobody
// is signed in; nothing when it is up already.
void registerSignInCommands();

}  // namespace tk
