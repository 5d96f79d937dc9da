#include "core/net/location_builder.h"

#include "platform/foundation/json.h"

namespace tk {

fm::Result<ServerReply> TKLocationBuilder::userFromJSON(const std::string& data) {
  return fm::json::parse(data);
}

fm::Result<LocationJsonList> TKLocationBuilder::locationsFromJSON(const std::string& data) {
  fm::Result<fm::Value> root = fm::json::parse(data);
  if (!root) return root.error();
  LocationJsonList out;
  fm::Value list = root->valueForKey("locations");
  if (!list.isList()) return out;
  out.reserve(list.count());
  for (const fm::Value& item : *list.listRef()) {
    if (!item.isDict()) continue;
    auto model = std::make_shared<TKLocationJson>();
    for (const auto& [key, value] : item.dictRef()->items()) model->setValueForKey(key, value);
    model->setIdentifier(item.valueForKey("id").intValue());
    out.push_back(std::move(model));
  }
  return out;
}

fm::Result<fm::Value> TKLocationBuilder::friendsFromJSON(const std::string& data) {
  fm::Result<fm::Value> root = fm::json::parse(data);
  if (!root) return root.error();
  return root->valueForKey("users");
}

}  // namespace tk
