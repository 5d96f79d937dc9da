#pragma once

// What a screen hears about its request. Every answer is optional: the defaults do nothing, so
// a screen that does not override an answer does not receive it, and the request still ends.
// Answers arrive on the main queue, exactly one per request.

#include <functional>
#include <optional>
#include <string>

#include "core/net/location_builder.h"
#include "core/net/server_reply.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/result.h"

namespace tk {

// A reply applied away from the main queue: parsed on `queue`, then handed to `apply` there. An
// error from `apply` makes the request's answer a failure.
struct ReplyImport {
  fm::dispatch::QueueRef queue;
  std::function<fm::Status(const ServerReply& reply)> apply;
  // In place of `apply`: the reply's text, for an import that reads it itself (a reply of a
  // hundred megabytes read place by place instead of as one tree of values). It answers a reply
  // that is not JSON with the parse error.
  std::function<fm::Status(const std::string& text)> applyText = {};
};

class TKInformationsManagerDelegate {
 public:
  virtual ~TKInformationsManagerDelegate() = default;
  // The parsed reply of types 2 to 14 (whatever the HTTP status, as long as it is JSON).
  virtual void didReceiveInfoFromServer(const ServerReply& reply) {}
  // A transport failure, a reply that is not JSON, or one that its import refused.
  virtual void fetchingLocationsFailedWithError(const fm::Error& error) {}

  // Replies too large for the main queue (the places and members updates, megabytes of JSON): a
  // screen that answers an import here when its reply arrives has the reply parsed on the
  // import's queue and applied there, and hears only the outcome on the main queue:
  // didImportInfoFromServer when the import took the reply, fetchingLocationsFailedWithError
  // when the reply is not JSON or the import refused it. Without one (the default) the reply is
  // parsed on the main queue and answered with didReceiveInfoFromServer.
  virtual std::optional<ReplyImport> replyImport() { return std::nullopt; }
  virtual void didImportInfoFromServer() {}
  // The full loads of types 0 and 1.
  virtual void didReceiveLocations(const LocationJsonList& locations) {}
  virtual void didReceiveFriends(const fm::Value& friends) {}
};

// One request's answers handed to two functions: for a screen that sends requests of several
// kinds and must know which one an answer is for, each function carries that with its way to the
// screen. What they hold is let go with the route, once its answer has been delivered.
class ReplyRoute : public TKInformationsManagerDelegate {
 public:
  using OnReply = std::function<void(const ServerReply& reply)>;
  using OnFailure = std::function<void(const fm::Error& error)>;

  ReplyRoute(OnReply onReply, OnFailure onFailure)
      : onReply_(std::move(onReply)), onFailure_(std::move(onFailure)) {}

  void didReceiveInfoFromServer(const ServerReply& reply) override { onReply_(reply); }
  void fetchingLocationsFailedWithError(const fm::Error& error) override { onFailure_(error); }

 private:
  OnReply onReply_;
  OnFailure onFailure_;
};

}  // namespace tk
