#include "map/markers/tk_custom_location_search.h"

#include <algorithm>
#include <string>

#include "core/state/locations_mutable_array.h"
#include "platform/foundation/key_reader.h"

namespace tk {

namespace {

bool containsText(const fm::Value& value, const std::string& text) {
  return value.isString() && value.text().find(text) != std::string::npos;
}

}  // namespace

std::string TKCustomLocationSearch::currentSearchText() {
  return std::string(TKLocationsMutableArray::searchString().last().text());
}

SearchResult TKCustomLocationSearch::searchLocations() {
  auto& places = TKLocationsMutableArray::locationsArray();
  std::string text = currentSearchText();
  std::vector<fm::Value> types = TKLocationsMutableArray::locationsType().snapshot();
  if (text.empty() && types.empty()) return SearchResult::itself(places);

  // The three keys of a place read at once, where the place holds them (no value made), over
  // the list itself (no copy of every element for the few kept).
  constexpr std::size_t kType = 0;
  fm::KeyReader reader({"type_name", "name", "informatii_generale"});
  std::vector<fm::Value> rows;
  places.read([&](const std::vector<fm::Value>& all) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      reader.prefetchAhead(all, i);
      std::string_view type;
      bool found = false;
      reader.visitTexts(all[i], [&](std::size_t key, std::string_view value) {
        if (key == kType)
          type = value;
        else if (!found && !text.empty())
          found = value.find(text) != std::string_view::npos;
      });
      if (!types.empty() && std::none_of(types.begin(), types.end(),
                                         [&](const fm::Value& t) { return t.isString() && t.text() == type; }))
        continue;
      if (!text.empty() && !found) continue;
      rows.push_back(all[i]);
    }
  });
  return SearchResult(std::move(rows));
}

SearchResult TKCustomLocationSearch::searchFriends() {
  auto& members = TKLocationsMutableArray::friendsArray();
  std::string text = currentSearchText();
  std::vector<fm::Value> all = members.snapshot();
  if (text.empty() && all.empty()) return SearchResult::itself(members);

  std::vector<fm::Value> rows;
  for (auto& member : all) {
    if (text.empty() || containsText(member["nume"], text)) rows.push_back(std::move(member));
  }
  return SearchResult(std::move(rows));
}

}  // namespace tk
