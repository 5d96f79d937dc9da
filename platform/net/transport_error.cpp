#include "platform/net/transport_error.h"

namespace fm::net {

std::string errorKindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Refused:
      return "Could not connect to the server.";
    case ErrorKind::TimedOut:
      return "The request timed out.";
    case ErrorKind::NameNotResolved:
      return "A server with the specified hostname could not be found.";
    case ErrorKind::Reset:
      return "The network connection was lost.";
    case ErrorKind::BadUrl:
      return "The URL is not supported.";
    case ErrorKind::Cancelled:
      return "The request was cancelled.";
    case ErrorKind::TooLarge:
      return "The reply is too large.";
    case ErrorKind::Other:
      break;
  }
  return "The request failed.";
}

fm::Error makeError(ErrorKind kind, const std::string& detail) {
  std::string message = errorKindText(kind);
  if (!detail.empty()) message += " (" + detail + ")";
  return fm::Error{kErrorDomain, static_cast<int>(kind), std::move(message)};
}

bool isTransportError(const fm::Error& error) {
  return error.domain == kErrorDomain && error.code >= static_cast<int>(ErrorKind::Refused) &&
         error.code <= static_cast<int>(ErrorKind::Other);
}

ErrorKind errorKind(const fm::Error& error) {
  return isTransportError(error) ? static_cast<ErrorKind>(error.code) : ErrorKind::Other;
}

}  // namespace fm::net
