#include "core/net/server_reply.h"

namespace tk {

bool replyIsValid(const ServerReply& reply) { return reply.valueForKey("valid").boolValue(); }

}  // namespace tk
