#pragma once

namespace tk {

// The host's "tick <title>": a tap on the box of the visible check box with that title; it
// prints the ticked titles of the box's group, in ticking order, as a JSON list.
void registerCheckBoxCommands();

}  // namespace tk
