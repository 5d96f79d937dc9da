#pragma once

namespace fm::host {

// `map camera|pan|longpress|marker|callout|drag`: a person's hand on the map on screen.
void registerMapCommands();

}  // namespace fm::host
