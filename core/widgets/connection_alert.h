#pragma once

// The alert every screen shows when a request failed on the way (no connection, the server down
// or answering something that is not a reply): one wording across the application.

namespace tk {

// The title the sign-in, account-creation, add-place and members screens give it.
inline constexpr const char* kConnectionAlertTitle = "Înregistrare";
// The title of the same alert where nothing is being registered (a list or a place that could
// not be updated, a comment or a photo that could not be sent): it names what failed.
inline constexpr const char* kConnectionLostAlertTitle = "Conexiune";
inline constexpr const char* kConnectionAlertMessage = "Probleme cu conexiunea la internet.";

// The alert of a request the server refused: its own words when it gave any, else ours.
inline constexpr const char* kRefusalAlertTitle = "Eroare";
inline constexpr const char* kRefusalAlertMessage = "Probleme cu comunicarea către server. Încercați mai târziu.";
inline constexpr const char* kAlertButton = "Ok";

}  // namespace tk
