#pragma once

namespace fm::host {

// The commands that read or feed the application itself: state, pick-photo and movie-end.
void registerApplicationCommands();

}  // namespace fm::host
