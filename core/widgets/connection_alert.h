#pragma once

// The alert every screen shows when a request failed on the way (no connection, the server down
// or answering something that is not a reply): one wording across the application.

namespace tk {

inline constexpr const char* kConnectionAlertTitle = "Înregistrare";
inline constexpr const char* kConnectionAlertMessage = "Probleme cu conexiunea la internet.";

}  // namespace tk
