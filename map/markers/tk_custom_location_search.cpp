#include "map/markers/tk_custom_location_search.h"

#include <algorithm>
#include <string>

#include "core/state/locations_mutable_array.h"

namespace tk {

namespace {

bool containsText(const fm::Value& value, const std::string& text) {
  return value.isString() && value.text().find(text) != std::string::npos;
}

bool typeSelected(const std::vector<fm::Value>& types, const fm::Value& typeName) {
  std::string_view name = typeName.text();
  return std::any_of(types.begin(), types.end(),
                     [&](const fm::Value& t) { return t.isString() && t.text() == name; });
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

  std::vector<fm::Value> rows;
  for (const auto& place : places.snapshot()) {
    if (!types.empty() && !typeSelected(types, place["type_name"])) continue;
    if (!text.empty() && !containsText(place["name"], text) &&
        !containsText(place["informatii_generale"], text)) {
      continue;
    }
    rows.push_back(place);
  }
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
