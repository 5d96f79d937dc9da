#pragma once

// What a TKCommunicator reports: the raw reply bytes routed by request type, or the failure.
// Adopted by TKInformationsManager.

#include <cstddef>
#include <string>

#include "platform/foundation/result.h"
#include "platform/net/http_client.h"

namespace tk {

class TKCommunicatorDelegate {
 public:
  virtual ~TKCommunicatorDelegate() = default;
  // The reply of types 2 to 14, handed over: a large one is parsed where it lies, on another
  // queue.
  virtual void receivedInformationForUserInfo(std::string data) = 0;
  // The reply of type 0 (full places load) and of type 1 (full members load).
  virtual void receivedLocationsJSON(const std::string& data) = 0;
  virtual void receivedFriendsJSON(const std::string& data) = 0;
  // The request failed before a reply arrived (or could not be built).
  virtual void fetchingGroupsFailedWithError(const fm::Error& error) = 0;
  // The longest reply the request may take: a reply held whole as values costs several times its
  // size, one read piece by piece little more than its text.
  virtual std::size_t largestReplyBytes() { return fm::net::kDefaultMaxReplyBytes; }
};

}  // namespace tk
