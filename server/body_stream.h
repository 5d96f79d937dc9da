#pragma once

// A reply body too large to build whole, produced piece by piece as the client takes it.

#include <functional>
#include <string>

namespace fishmap::server {

enum class StreamStep { More, Done, Failed };

// Appends the next piece to its argument and says whether more follows. A failure ends the
// connection without the end of the body, so the client sees a cut reply, never a short one it
// could take for whole.
using BodyStream = std::function<StreamStep(std::string& out)>;

}  // namespace fishmap::server
