#pragma once

// System sounds: short files from the bundle. Nothing plays aloud here: playing records the
// sound's name with the run loop's time, which the host's `log` shows. Sounds may overlap.

#include <string>
#include <vector>

namespace fm::device {

using SoundId = int;

// Makes a sound from a file; 0 when the file is not there.
SoundId createSystemSound(const std::string& path);
void playSystemSound(SoundId id);
void disposeSystemSound(SoundId id);

struct PlayedSound {
  std::string name;  // the file's name without its folder and extension
  double at = 0;     // seconds on the run loop's clock
};
// Every sound played since the last call.
std::vector<PlayedSound> takePlayedSounds();

}  // namespace fm::device
