#pragma once

namespace tk {

// `signin`: brings the sign-in screen over the application, as the map tab does when nobody
// is signed in.
void registerSignInCommands();

}  // namespace tk
