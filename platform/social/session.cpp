#include "platform/social/session.h"

#include <map>
#include <random>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/json.h"

namespace fm::social {

namespace {

constexpr const char* kAppId = "1498274016253481";
constexpr const char* kSocialApplication = "com.facebook.Facebook";

SessionRef& shared() {
  static SessionRef session;
  return session;
}

// Outcomes waiting for their callback URL, by the nonce the URL carries.
struct Pending {
  std::optional<Error> error;
  fm::Value profile;
};
std::map<std::string, Pending>& pendingOutcomes() {
  static std::map<std::string, Pending> p;
  return p;
}
std::function<bool(const std::string&, const std::string&)>& urlOpener() {
  static std::function<bool(const std::string&, const std::string&)> f;
  return f;
}
bool& failNextProfile() {
  static bool f = false;
  return f;
}

std::string newNonce() {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) s += digits[rng() & 15];
  return s;
}

std::string queryValue(const std::string& url, const std::string& key) {
  auto start = url.find_first_of("?#");
  if (start == std::string::npos) return {};
  std::string rest = url.substr(start + 1);
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    auto end = rest.find('&', pos);
    std::string pair = rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    auto eq = pair.find('=');
    if (eq != std::string::npos && pair.substr(0, eq) == key) return pair.substr(eq + 1);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return {};
}

bool deliver(Pending outcome) {
  SessionRef session = Session::activeSession();
  if (session->state() != State::Opening) return false;
  std::string nonce = newNonce();
  pendingOutcomes()[nonce] = std::move(outcome);
  std::string url = Session::callbackScheme() + "://authorize/#nonce=" + nonce;
  if (urlOpener()) return urlOpener()(url, kSocialApplication);
  return session->handleOpenURL(url, kSocialApplication);
}

}  // namespace

std::string Error::description() const {
  switch (category) {
    case ErrorCategory::UserMessage:
      return "social sign-in error (user message): " + userMessage;
    case ErrorCategory::UserCancelled:
      return "social sign-in error: cancelled by the user";
    case ErrorCategory::Reauthorize:
      return "social sign-in error: the session must be renewed";
    case ErrorCategory::Other:
      return "social sign-in error: " + json::write(parsedReply);
  }
  return {};
}

SessionRef Session::activeSession() {
  if (!shared()) shared() = std::make_shared<Session>();
  return shared();
}

void Session::resetForTests() {
  shared().reset();
  pendingOutcomes().clear();
  urlOpener() = nullptr;
  failNextProfile() = false;
}

std::string Session::callbackScheme() { return std::string("fb") + kAppId; }

void Session::changeState(State state, std::optional<Error> error) {
  state_ = state;
  // Handlers hear states on the main queue, after the call that caused them has returned.
  auto self = shared_from_this();
  dispatch::async(dispatch::main(), [self, state, error] {
    if (auto handler = self->handler_) handler(self, state, error);
  });
}

void Session::openWithReadPermissions(std::vector<std::string> permissions, StateHandler handler) {
  handler_ = std::move(handler);
  if (state_ == State::Open) {
    changeState(State::Open, std::nullopt);
    return;
  }
  permissions_ = std::move(permissions);
  state_ = State::Opening;  // the social application takes over until it calls back
}

void Session::setStateChangeHandler(StateHandler handler) { handler_ = std::move(handler); }

bool Session::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
  std::string prefix = callbackScheme() + "://";
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  auto it = pendingOutcomes().find(queryValue(url, "nonce"));
  if (it == pendingOutcomes().end() || state_ != State::Opening) return false;
  Pending outcome = std::move(it->second);
  pendingOutcomes().erase(it);
  if (outcome.error) {
    token_.clear();
    changeState(State::ClosedLoginFailed, outcome.error);
  } else {
    token_ = newNonce();
    profile_ = outcome.profile;
    changeState(State::Open, std::nullopt);
  }
  return true;
}

void Session::handleDidBecomeActive() {
  // Back in the application without a callback: the sign-in was abandoned.
  if (state_ != State::Opening) return;
  changeState(State::ClosedLoginFailed, Error{ErrorCategory::UserCancelled, {}, {}});
}

void Session::closeAndClearTokenInformation() {
  token_.clear();
  profile_ = fm::Value();
  if (state_ != State::Created && state_ != State::Closed) changeState(State::Closed, std::nullopt);
  state_ = State::Created;
}

void Session::requestMe(ProfileHandler handler) {
  auto self = shared_from_this();
  bool fail = failNextProfile() || state_ != State::Open;
  failNextProfile() = false;
  dispatch::async(dispatch::main(), [self, handler = std::move(handler), fail] {
    if (fail) {
      fm::Value message =
          fm::Value::dict({{"message", "An active access token must be used to query the user."}});
      fm::Value reply = fm::Value::dict({{"body", fm::Value::dict({{"error", message}})}});
      handler(fm::Value(), Error{ErrorCategory::Other, {}, reply});
      return;
    }
    handler(self->profile_, std::nullopt);
  });
}

namespace simulation {

bool signInSucceeds(const fm::Value& profile) { return deliver(Pending{std::nullopt, profile}); }
bool signInCancelled() { return deliver(Pending{Error{ErrorCategory::UserCancelled, {}, {}}, {}}); }
bool signInNeedsRenewal() { return deliver(Pending{Error{ErrorCategory::Reauthorize, {}, {}}, {}}); }
bool signInFailsWithMessage(const std::string& message) {
  return deliver(Pending{Error{ErrorCategory::UserMessage, message, {}}, {}});
}
bool signInFailsWithReply(const fm::Value& parsedReply) {
  return deliver(Pending{Error{ErrorCategory::Other, {}, parsedReply}, {}});
}
void failNextProfileRequest() { failNextProfile() = true; }
void setUrlOpener(std::function<bool(const std::string&, const std::string&)> opener) {
  urlOpener() = std::move(opener);
}

}  // namespace simulation
}  // namespace fm::social
