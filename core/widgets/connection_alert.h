#pragma once

// The alert every screen shows when a request failed on the way (no connection, the server down
// or answering something that is not a reply): one wording across the application.

namespace tk {

inline constexpr const char* kConnectionAlertTitle = "Înregistrare";
inline constexpr const char* kConnectionAlertMessage = "Probleme cu conexiunea la internet.";

// The alert of a request the server refused: its own words when it gave any, else ours.
inline constexpr const char* kRefusalAlertTitle = "Eroare";
inline constexpr const char* kRefusalAlertMessage = "Probleme cu comunicarea către server. Încercați mai târziu.";
inline constexpr const char* kAlertButton = "Ok";

}  // namespace tk
