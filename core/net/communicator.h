#pragma once

// One server request: builds the path and form body of a RequestType from `userInfo` and the
// application state, sends it, and hands the raw reply or the failure to its delegate.
//
// Lifetime: from the send until the answer, the pending send owns the communicator, which owns
// its delegate (the pair's TKInformationsManager). Right after the answer everything is let go.
// A communicator must be owned by a shared_ptr when a request is started.

#include <memory>
#include <string>
#include <string_view>

#include "core/net/communicator_delegate.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

namespace tk {

class TKCommunicator : public std::enable_shared_from_this<TKCommunicator> {
 public:
  // The request's values by key (a dictionary).
  const fm::Value& userInfo() const { return userInfo_; }
  void setUserInfo(fm::Value userInfo) { userInfo_ = std::move(userInfo); }
  // Owned: the communicator keeps its manager alive.
  const std::shared_ptr<TKCommunicatorDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<TKCommunicatorDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isFromSocial() const { return isFromSocial_; }
  void setIsFromSocial(bool v) { isFromSocial_ = v; }

  // Builds the request of that type and starts it; the outcome reaches the delegate later, on
  // the main queue, even when the request cannot be built.
  void doSomeHTTPRequestFor(int type);
  // Sends a built request through the default HTTP client and routes the outcome by type.
  void httpForRequest(fm::net::Request request, int type);
  // The request of a type as it would be sent (URL, headers, body); an error for a type outside
  // 0 to 14 or "locationFields" that cannot be written as JSON.
  fm::Result<fm::net::Request> buildRequestFor(int type) const;

  // Hands the bundled full-load file of places (0) or members (1) to the delegate's
  // receivedLocationsJSON / receivedFriendsJSON; any other argument does nothing.
  void loadZaJsonFor(int which);
  // The UTF-8 text with every control and format character removed; nothing for bytes that
  // are not UTF-8.
  static std::string dataByRemovingControlCharacters(std::string_view data);

 private:
  void failLater(fm::Error error);
  void complete(int type, fm::Result<fm::net::Response>& result);

  fm::Value userInfo_ = fm::Value::newDict();
  std::shared_ptr<TKCommunicatorDelegate> delegate_;
  bool isFromSocial_ = false;
};

}  // namespace tk
