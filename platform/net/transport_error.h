#pragma once

// The transport errors of the HTTP client, as fm::Error values of the domain "http" whose code
// is an ErrorKind.

#include <string>

#include "platform/foundation/result.h"

namespace fm::net {

inline constexpr const char* kErrorDomain = "http";

enum class ErrorKind {
  Refused = 1,          // nothing accepts connections at that address
  TimedOut = 2,         // no progress for the client's timeout, or its overall deadline passed
  NameNotResolved = 3,  // the host name could not be found
  Reset = 4,            // the connection broke or closed before a whole reply arrived
  BadUrl = 5,           // the URL cannot be used
  Cancelled = 6,        // the client went away before the transfer ended
  TooLarge = 7,         // the reply exceeded its request's maxReplyBytes
  Other = 8,            // any other transport failure
};

// A readable text for the kind ("Could not connect to the server.", ...).
std::string errorKindText(ErrorKind kind);
// The error of a kind; `detail`, when given, is appended for the console.
fm::Error makeError(ErrorKind kind, const std::string& detail = {});
// The kind of a transport error; Other for an error of another domain.
ErrorKind errorKind(const fm::Error& error);
bool isTransportError(const fm::Error& error);

}  // namespace fm::net
