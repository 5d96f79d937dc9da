#include "map/markers/tk_pin_image.h"

#include <array>

namespace tk {

namespace {
// Finder rows in order: fishing places, shops, guides, mooring, boat launch, restaurants, fly
// fishing, the Danube and Delta cause, fuel stations, boat hire, events, lodging, boat dealers,
// fresh fish, personal records, clubs, fishing parties, poachers' spots.
constexpr std::array<int, 18> kRowPins{1, 17, 7, 10, 22, 18, 3, 25, 12, 13, 16, 21, 11, 19, 20, 4, 23, 24};
// The types a member can add, each with the pin of its finder row.
constexpr std::array<int, 15> kIndexPins{1, 17, 7, 10, 22, 18, 3, 12, 13, 16, 21, 11, 19, 4, 24};
}  // namespace

int TKPinImage::pinNumberForRow(int row) {
  return row >= 0 && row < static_cast<int>(kRowPins.size()) ? kRowPins[row] : 0;
}

int TKPinImage::pinNumberForIndex(int index) {
  return index >= 0 && index < static_cast<int>(kIndexPins.size()) ? kIndexPins[index] : 0;
}

std::string TKPinImage::pinName(int pinNumber) { return "pin_" + std::to_string(pinNumber); }

fm::ui::ImageRef TKPinImage::imageForRow(int row) {
  return fm::ui::Image::named(pinName(pinNumberForRow(row)));
}

fm::ui::ImageRef TKPinImage::imageForIndex(int index) {
  return fm::ui::Image::named(pinName(pinNumberForIndex(index)));
}

}  // namespace tk
