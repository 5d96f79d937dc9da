#include "platform/device/sound.h"

#include <map>
#include <mutex>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

namespace fm::device {

namespace {
std::mutex soundMutex;
std::map<SoundId, std::string> sounds;
SoundId nextId = 1;
std::vector<PlayedSound> played;

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

SoundId createSystemSound(const std::string& path) {
  if (path.empty() || !files::exists(path)) {
    log::line("sound file not found: " + path);
    return 0;
  }
  std::lock_guard lock(soundMutex);
  sounds[nextId] = baseName(path);
  return nextId++;
}

void playSystemSound(SoundId id) {
  double now = dispatch::runloop::now();
  std::lock_guard lock(soundMutex);
  auto it = sounds.find(id);
  if (it == sounds.end()) return;
  played.push_back({it->second, now});
}

void disposeSystemSound(SoundId id) {
  std::lock_guard lock(soundMutex);
  sounds.erase(id);
}

std::vector<PlayedSound> takePlayedSounds() {
  std::lock_guard lock(soundMutex);
  std::vector<PlayedSound> out;
  out.swap(played);
  return out;
}

}  // namespace fm::device
