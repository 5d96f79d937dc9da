#include "core/store/location_record.h"

#include "platform/foundation/archive.h"
#include "platform/foundation/log.h"

namespace tk {

namespace {

std::string shown(const fm::Value& v) {
  std::string text = v.description();
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

bool hasInteger(const fm::Value& v) { return v.isNothing() || v.isNumber() || v.isString(); }

fm::Value integerOf(const fm::Value& item, const char* key, const fm::Value& idForLog) {
  fm::Value v = item[key];
  if (!hasInteger(v))
    fm::log::line("Place " + shown(idForLog) + ": \"" + key + "\" is not a number; stored as 0");
  return fm::Value(v.intValue());
}

fm::Value archiveOf(const fm::Value& item, const char* key, const fm::Value& idForLog) {
  fm::Value v = item[key];
  if (v.isList()) return fm::Value(fm::archive::archiveList(v));
  bool emptyText = v.isString() && v.text().empty();
  if (!v.isNothing() && !emptyText)
    fm::log::line("Place " + shown(idForLog) + ": \"" + key + "\" is not a list; stored as an empty list");
  return fm::Value(fm::archive::archiveList(fm::Value::newList()));
}

}  // namespace

fm::Value locationRecordFromReplyItem(const fm::Value& item) {
  if (!item.isDict()) {
    fm::log::line("Skipped a place that is not a dictionary");
    return fm::Value();
  }
  fm::Value id = item["id"];
  // Places are matched by id: one without an id that reads as a number other than 0 would be
  // stored as place 0 and overwritten by the next such place.
  if (!(id.isNumber() || id.isString()) || id.intValue() == 0) {
    fm::log::line("Skipped a place without a usable \"id\" (" + (id.isAbsent() ? std::string("none") : shown(id)) + ")");
    return fm::Value();
  }
  fm::Value record = fm::Value::newDict();
  for (const char* key :
       {"gps_long", "gps_lat", "type_name", "pin", "name", "informatii_specifice", "informatii_generale"}) {
    fm::Value v = item[key];
    if (!v.isAbsent()) record.set(key, v);
  }
  record.set("id", fm::Value(id.intValue()));
  record.set("views", integerOf(item, "views", id));
  record.set("zoom_level", integerOf(item, "zoom", id));
  for (const char* key : {"movies", "images", "largeimages", "last_comments"})
    record.set(key, archiveOf(item, key, id));
  return record;
}

}  // namespace tk
