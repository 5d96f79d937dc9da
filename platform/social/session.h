#pragma once

// The social-network sign-in component. The network is out of reach here: what the sign-in and
// the profile request answer is chosen by the host (`social ...`) or by a test through
// Simulation. As on the phone, the sign-in ends by the social application calling this
// application back with a URL; the component answers that URL when the application delegate
// hands it over, and only then reports the new state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace fm::social {

enum class State {
  Created,             // no token
  CreatedTokenLoaded,  // a cached token, not opened yet
  Opening,             // the sign-in is under way in the social application
  Open,
  ClosedLoginFailed,
  Closed,
};

// How an error should be handled.
enum class ErrorCategory {
  UserMessage,    // tell the user, with the component's own message
  UserCancelled,  // the user cancelled the sign-in
  Reauthorize,    // the sign-in must be renewed
  Other,          // anything else; the server reply parsed for the error is attached
};

struct Error {
  ErrorCategory category = ErrorCategory::Other;
  std::string userMessage;  // for UserMessage
  // The server reply the component parsed for the error: {"body": {"error": {"message": ...}}}.
  fm::Value parsedReply;
  std::string description() const;
};

class Session;
using SessionRef = std::shared_ptr<Session>;
using StateHandler = std::function<void(const SessionRef&, State, const std::optional<Error>&)>;
using ProfileHandler = std::function<void(const fm::Value& profile, const std::optional<Error>&)>;

class Session : public std::enable_shared_from_this<Session> {
 public:
  // The one shared sign-in of the application.
  static SessionRef activeSession();

  State state() const { return state_; }
  bool isOpen() const { return state_ == State::Open; }
  const std::vector<std::string>& permissions() const { return permissions_; }

  // Starts the sign-in with read permissions. The handler becomes the state handler and hears
  // every later state change. Opening a sign-in that is already open reports the open state again.
  void openWithReadPermissions(std::vector<std::string> permissions, StateHandler handler);
  // Replaces the state handler.
  void setStateChangeHandler(StateHandler handler);
  // An incoming URL: true when it is this component's callback (then the pending sign-in ends),
  // false for anything else, which changes nothing.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication);
  // The application became active: a sign-in still opening was abandoned by the user.
  void handleDidBecomeActive();
  // Closes the sign-in and forgets the cached token.
  void closeAndClearTokenInformation();
  bool hasCachedToken() const { return !token_.empty(); }

  // The signed-in user's profile ("me"), answered on the main queue.
  void requestMe(ProfileHandler handler);

  // The URL scheme of the callbacks, "fb" followed by the application's id.
  static std::string callbackScheme();

  // For tests: a new shared sign-in.
  static void resetForTests();

 private:
  void changeState(State state, std::optional<Error> error);

  State state_ = State::Created;
  std::vector<std::string> permissions_;
  StateHandler handler_;
  std::string token_;
  fm::Value profile_;
};

// What the social network answers. The host and tests choose it.
namespace simulation {

// Completes a pending sign-in the way the social application would: builds its callback URL
// and hands it to the application (through the URL opener, normally the application object,
// which passes it to its delegate). Returns false when no sign-in is pending.
bool signInSucceeds(const fm::Value& profile);
bool signInCancelled();
bool signInNeedsRenewal();
bool signInFailsWithMessage(const std::string& message);
bool signInFailsWithReply(const fm::Value& parsedReply);
// The next profile request fails (once).
void failNextProfileRequest();

// How a callback URL reaches the application; without an opener it goes straight to the
// shared sign-in.
void setUrlOpener(std::function<bool(const std::string& url, const std::string& source)> opener);

}  // namespace simulation
}  // namespace fm::social
