#pragma once

// What the sign-in and account-creation screens share: their alert texts, the loader they show
// while a request is out, the social sign-in they open, the values of a sign-up from a social
// profile, and the way back into the application.

#include <memory>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "core/widgets/connection_alert.h"
#include "core/widgets/loader.h"
#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

namespace tk {

inline constexpr const char* kSignInAlertTitle = "Înregistrare";
inline constexpr const char* kSignInAlertButton = "Ok";
inline constexpr const char* kSendingCaption = "Se trimit informațiile către server.";
// A social profile that came without its e-mail address (the member declined that permission).
inline constexpr const char* kSocialProfileWithoutEmailMessage =
    "Contul de Facebook nu ne-a dat adresa ta de e-mail. Permite accesul la e-mail și mai încearcă.";
// A reply that said yes but brought no member record (a list whose last element is the member
// with an id): nobody can be signed in without one.
inline constexpr const char* kNoMemberRecordMessage =
    "Serverul nu a trimis datele contului tău, așa că nu te-am putut autentifica. Mai încearcă.";

// The password every social-network account carries on the server: the MD5 digest, in lower-case
// hexadecimal, of the social-account password from the settings.
std::string socialAccountPasswordDigest();

// Whether the social profile carries a non-empty "email" text.
bool socialProfileHasEmail(const fm::Value& profile);
// The seven values of a sign-up from a social profile (request 7).
fm::Value socialSignUpValues(const fm::Value& profile);

// Sends one request for `screen` through a new manager and communicator pair.
void sendRequest(const std::shared_ptr<TKInformationsManagerDelegate>& screen, int type, fm::Value values);

// Opens the shared social sign-in with the read permissions "public_profile" and "email"; its
// outcome goes to the application delegate's state handler.
void openSocialSignIn();
// Closes the social sign-in and forgets its token: a social road that ended without an account
// (no e-mail in the profile, a refused sign-up, a failed request) must ask the member afresh at
// the next tap instead of reusing the same profile.
void endSocialSignIn();

// An alert with one "Ok" button that only closes it.
void showSignInAlert(const std::string& title, const std::string& message);

// A new loading overlay over the key window, bobbing, with the sending caption.
std::shared_ptr<TKLoader> showSendingLoader();
// Stops the overlay and takes it off the window at once; nothing when there is none.
void removeLoader(std::shared_ptr<TKLoader>& loader);

// Lets the member into the application: the whole window slides in from the top while the
// presented sign-in navigation goes without an animation of its own.
void revealApplication(fm::ui::ViewController& screen);

}  // namespace tk

namespace tk {

// Brings the sign-in screen over the whole application: a new screen in a navigation
// controller of its own, presented from `presenter` without animation while the whole window
// slides in from the bottom.
void presentSignInScreen(fm::ui::ViewController& presenter);

// A visitor who chose to sign in leaves the visiting mode: until a sign-in succeeds nobody is
// signed in, also at the next start of the application.
void endVisitingForSignIn();

}  // namespace tk
