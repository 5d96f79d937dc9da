#include "core/net/server_reply.h"

namespace tk {

bool replyIsValid(const ServerReply& reply) { return reply.valueForKey("valid").boolValue(); }

std::string refusalMessage(const ServerReply& reply, std::string_view ours) {
  const fm::Value theirs = reply.valueForKey("errormessage");
  return std::string(theirs.text().empty() ? ours : theirs.text());
}

}  // namespace tk
