#pragma once

// A parsed server reply: the JSON root, read by key ("valid", "user", "errormessage",
// "locations", "users", "notifications", "locationsTypeFields", "locationsDistricts").

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

using ServerReply = fm::Value;

// "valid" read as a boolean: true or a non-zero number; a text that, after leading spaces, a
// sign and zeros, begins with Y, y, T, t or a digit 1 to 9. Anything else (false, 0, null,
// missing, a list...) is not valid.
bool replyIsValid(const ServerReply& reply);

// What a refusal tells the member: the reply's "errormessage" when it is a text that says
// something, `ours` otherwise (no message, an empty one, or one that is not a text).
std::string refusalMessage(const ServerReply& reply, std::string_view ours);

}  // namespace tk
