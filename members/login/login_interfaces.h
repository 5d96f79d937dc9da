#pragma once

// The interface resources of the sign-in and account-creation screens ("TKLoginViewController",
// "TKCreateNewAccountViewController"): their views, outlets, tags and actions. Registered once,
// before the first screen loads its view.

namespace tk {

void registerLoginInterfaces();

}  // namespace tk
