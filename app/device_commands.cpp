#include "app/device_commands.h"

#include <cstdio>

#include "platform/automation/registry.h"
#include "platform/device/location.h"
#include "platform/device/motion.h"
#include "platform/device/sound.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/social/session.h"

namespace fm::host {
namespace {

using automation::Command;
using automation::parseNumber;

Error usage(const std::string& text) { return Error{"command", 4, "usage: " + text}; }

Result<std::string> accel(const Command& c) {
  if (c.args.size() != 3) return usage("accel <x> <y> <z>");
  auto x = parseNumber(c.arg(0)), y = parseNumber(c.arg(1)), z = parseNumber(c.arg(2));
  if (!x || !y || !z) return usage("accel <x> <y> <z> (numbers, in g)");
  device::simulation::setAcceleration({*x, *y, *z});
  return std::string();
}

Result<std::string> cast(const Command& c) {
  if (!c.args.empty()) return usage("cast");
  device::simulation::cast();
  return std::string();
}

Result<std::string> location(const Command& c) {
  // The phone knows no position: the member refused the permission, or there is no fix yet.
  if (c.args.size() == 1 && c.arg(0) == "off") {
    device::simulation::clearLocation();
    return std::string();
  }
  if (c.args.size() != 2) return usage("location <lat> <lon>|off");
  auto lat = parseNumber(c.arg(0)), lon = parseNumber(c.arg(1));
  if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180)
    return usage("location <lat> <lon> (degrees)");
  device::simulation::setLocation({*lat, *lon});
  return std::string();
}

Result<std::string> social(const Command& c) {
  const std::string& what = c.arg(0);
  std::string rest = c.rest.size() > what.size() ? c.rest.substr(what.size()) : std::string();
  while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
  bool delivered = false;
  if (what == "ok" || what == "error") {
    auto parsed = json::parse(rest);
    if (!parsed || !parsed->isDict())
      return Error{"command", 4, "social " + what + ": the argument must be a JSON object"};
    delivered = what == "ok" ? social::simulation::signInSucceeds(*parsed)
                             : social::simulation::signInFailsWithReply(*parsed);
  } else if (what == "cancel" && rest.empty()) {
    delivered = social::simulation::signInCancelled();
  } else if (what == "renew" && rest.empty()) {
    delivered = social::simulation::signInNeedsRenewal();
  } else if (what == "message" && !rest.empty()) {
    delivered = social::simulation::signInFailsWithMessage(rest);
  } else {
    return usage("social ok <profile as JSON>|cancel|renew|message <text>|error <reply as JSON>");
  }
  if (!delivered) return Error{"command", 5, "no social sign-in is waiting for an answer"};
  return std::string();
}

// The console lines since the last `log`, then the sounds played since then.
Result<std::string> logWithSounds(const Command& c) {
  if (!c.args.empty()) return usage("log");
  std::string out;
  auto add = [&out](const std::string& line) {
    if (!out.empty()) out += '\n';
    out += line;
  };
  for (const auto& line : log::takeCaptured()) add(line);
  for (const auto& sound : device::takePlayedSounds()) {
    char at[32];
    std::snprintf(at, sizeof at, "%.2f", sound.at);
    add("(sound " + sound.name + " at " + at + " s)");
  }
  return out;
}

}  // namespace

void registerDeviceCommands() {
  automation::registerCommand("accel", accel, "accel <x> <y> <z>",
                              "the acceleration the phone feels from now on, in g");
  automation::registerCommand("cast", cast, "cast",
                              "a rod-cast motion: a short series of accelerometer samples");
  automation::registerCommand("location", location, "location <lat> <lon>|off",
                              "the phone's position, or none known (permission refused)");
  automation::registerCommand("social", social,
                              "social ok <profile as JSON>|cancel|renew|message <text>|error <reply as JSON>",
                              "how the pending social sign-in ends");
  automation::registerCommand("log", logWithSounds, "log", "the console lines and sounds since the last log");
}

}  // namespace fm::host
