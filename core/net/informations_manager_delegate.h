#pragma once

// What a screen hears about its request. Every answer is optional: the defaults do nothing, so
// a screen that does not override an answer does not receive it, and the request still ends.
// Answers arrive on the main queue, exactly one per request.

#include "core/net/location_builder.h"
#include "core/net/server_reply.h"
#include "platform/foundation/result.h"

namespace tk {

class TKInformationsManagerDelegate {
 public:
  virtual ~TKInformationsManagerDelegate() = default;
  // The parsed reply of types 2 to 14 (whatever the HTTP status, as long as it is JSON).
  virtual void didReceiveInfoFromServer(const ServerReply& reply) {}
  // A transport failure, or a reply that is not JSON.
  virtual void fetchingLocationsFailedWithError(const fm::Error& error) {}
  // The full loads of types 0 and 1.
  virtual void didReceiveLocations(const LocationJsonList& locations) {}
  virtual void didReceiveFriends(const fm::Value& friends) {}
};

}  // namespace tk
