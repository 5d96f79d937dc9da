#include "app/map_commands.h"

#include <cmath>

#include "platform/automation/driver.h"
#include "platform/automation/registry.h"
#include "platform/maps/map_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace fm::host {
namespace {

using automation::Command;
using automation::parseNumber;

const char* kUsage =
    "map camera <lat> <lon> <zoom> | pan <dx> <dy> | zoom in|out | longpress <lat> <lon> | marker <lat> <lon> | "
    "callout | drag <lat> <lon>";

Error failure(const std::string& message) { return Error{"command", 5, message}; }

// The map a person sees: the last visible map view in the key window's tree (the one on top).
std::shared_ptr<maps::MapView> visibleMap() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  std::shared_ptr<maps::MapView> found;
  std::function<void(const ui::ViewRef&)> walk = [&](const ui::ViewRef& view) {
    if (!view || view->isHidden() || view->alpha() <= 0.01) return;
    if (auto map = std::dynamic_pointer_cast<maps::MapView>(view)) found = map;
    for (const auto& sub : view->subviews()) walk(sub);
  };
  walk(window);
  return found;
}

std::optional<maps::Coordinate> coordinate(const Command& c, std::size_t first) {
  auto lat = parseNumber(c.arg(first)), lon = parseNumber(c.arg(first + 1));
  if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180) return std::nullopt;
  return maps::Coordinate{*lat, *lon};
}

// The marker standing at a coordinate (the nearest within a few metres), topmost first.
maps::MarkerRef markerAt(const maps::MapView& map, maps::Coordinate c) {
  maps::MarkerRef best;
  double bestDistance = 1e-4;
  auto markers = map.markers();
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    double d = std::hypot((*it)->position().latitude - c.latitude, (*it)->position().longitude - c.longitude);
    if (d < bestDistance) best = *it, bestDistance = d;
  }
  return best;
}

// Two fingers spread apart (in) or brought together (out) over the middle of the map: one zoom
// level nearer or farther, the middle staying where it is.
bool pinchZoom(maps::MapView& map, const std::string& way) {
  if (way != "in" && way != "out") return false;
  map.pinch(way == "in" ? 2.0 : 0.5, map.bounds().center());
  return true;
}

Result<std::string> mapCommand(const Command& c) {
  auto map = visibleMap();
  if (!map) return failure("no map is on screen");
  const std::string& what = c.arg(0);
  if (what == "camera" && c.args.size() == 4) {
    auto target = coordinate(c, 1);
    auto zoom = parseNumber(c.arg(3));
    if (!target || !zoom) return Error{"command", 4, std::string("usage: ") + kUsage};
    map->setCamera(maps::Camera::at(target->latitude, target->longitude, static_cast<float>(*zoom)));
  } else if (what == "pan" && c.args.size() == 3) {
    auto dx = parseNumber(c.arg(1)), dy = parseNumber(c.arg(2));
    if (!dx || !dy) return Error{"command", 4, std::string("usage: ") + kUsage};
    map->pan(*dx, *dy);
  } else if (what == "zoom" && c.args.size() == 2) {
    if (!pinchZoom(*map, c.arg(1))) return Error{"command", 4, std::string("usage: ") + kUsage};
  } else if (what == "longpress" && c.args.size() == 3) {
    auto at = coordinate(c, 1);
    if (!at) return Error{"command", 4, std::string("usage: ") + kUsage};
    map->longPress(map->pointForCoordinate(*at));
  } else if (what == "marker" && c.args.size() == 3) {
    auto at = coordinate(c, 1);
    if (!at) return Error{"command", 4, std::string("usage: ") + kUsage};
    auto marker = markerAt(*map, *at);
    if (!marker) return failure("no marker stands at " + c.arg(1) + " " + c.arg(2));
    ui::Rect icon = map->iconFrame(*marker);
    map->tap(icon.center());
  } else if (what == "callout" && c.args.size() == 1) {
    const auto& window = map->infoWindow();
    if (!window || window->isHidden() || !window->superview())
      return failure("no information window is open");
    map->tap(window->convertPoint(window->bounds().center(), map.get()));
  } else if (what == "drag" && c.args.size() == 3) {
    auto to = coordinate(c, 1);
    if (!to) return Error{"command", 4, std::string("usage: ") + kUsage};
    auto marker = map->selectedMarker();
    if (!marker) {
      for (const auto& m : map->markers())
        if (m->isDraggable()) marker = m;
    }
    if (!marker) return failure("no marker to drag");
    // Held by its icon, the marker moves with the finger: aim so that its position lands on `to`.
    ui::Point grip = map->iconFrame(*marker).center();
    ui::Point anchor = map->pointForCoordinate(marker->position());
    ui::Point target = map->pointForCoordinate(*to);
    ui::Point release{target.x + grip.x - anchor.x, target.y + grip.y - anchor.y};
    if (!map->drag(grip, release)) return failure("that marker cannot be dragged");
  } else {
    return Error{"command", 4, std::string("usage: ") + kUsage};
  }
  automation::settle();
  return std::string();
}

}  // namespace

void registerMapCommands() {
  automation::registerCommand("map", mapCommand, kUsage, "a hand on the map on screen");
}

}  // namespace fm::host
