#pragma once

// Tests boot the application many times in one process. What a launch leaves in process-wide
// state (the run loop, settings, caches, the application object, the shared lists and managers)
// would leak into the next boot; these put the process back to what a new one starts with.

namespace tk::testing {

// Clears everything a launch leaves in process-wide state, so the next launch starts as a new
// process would: the manual clock, an empty run loop, settings and string tables read again, no
// images cached, a new screen, application and notification centre, default bar appearances, no
// map service, social session or application state, no open store, empty shared lists. The
// phone's home and bundle stay as they are set (set them first); nothing on disk is touched.
void resetPhoneProcess();

// Lets the running application go: the view roots the application state keeps, the application
// object and the social session. Before a relaunch or at the end of a test.
void endPhoneLaunch();

}  // namespace tk::testing
