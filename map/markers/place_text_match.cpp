#include "map/markers/place_text_match.h"

#include <algorithm>

#include "map/markers/tk_location_info.h"
#include "platform/foundation/text.h"

namespace tk {

namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A lowered ASCII needle inside an ASCII haystack, lowering the haystack on the fly.
bool asciiContainsLowered(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                        [](char h, char n) { return asciiLower(h) == n; });
  return it != hay.end();
}

}  // namespace

std::string lowerForSearch(std::string_view s) {
  if (isAscii(s)) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
  }
  return fm::text::lower(s);
}

bool textContains(std::string_view hay, std::string_view needle) {
  if (isAscii(hay)) {
    // Lower-casing ASCII gives ASCII, so a needle with anything else cannot be in it.
    return isAscii(needle) && asciiContainsLowered(hay, needle);
  }
  return fm::text::lower(hay).find(needle) != std::string::npos;
}

bool textValueContains(const fm::Value& value, std::string_view needle) {
  return value.isString() && textContains(value.text(), needle);
}

fm::KeyReader searchableKeysReader() { return fm::KeyReader(TKLocationInfo::keyNames()); }

bool placeMatchesText(const fm::Value& record, std::string_view needle, fm::KeyReader& reader) {
  bool found = false;
  reader.visitTexts(record, [&](std::size_t, std::string_view text) { found = found || textContains(text, needle); });
  return found;
}

}  // namespace tk
