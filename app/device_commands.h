#pragma once

namespace fm::host {

// The commands that feed the simulated phone's sensors and outside components: accel, cast,
// location and social; and `log`, which also shows the sounds played.
void registerDeviceCommands();

}  // namespace fm::host
