/*
 * Turns one element of a places reply into the dictionary the store keeps.
 * locationRecordFromReplyItem first rejects anything that is not a dictionary or has no exact
 * nonzero id (exactId), then copies the plain keys as received. It passes "views" and "zoom"
 * through integerOf and the four list keys through archiveOf; both log a bad value under the
 * place's shortened id (shown) and store a default instead.
 */
#include "core/store/location_record.h"

#include <charconv>

#include "platform/foundation/archive.h"
#include "platform/foundation/log.h"

namespace tk {

namespace {

// Keeps a console line short: any description over 60 characters is cut to its first 57 plus
// "...", 60 in all.
std::string shown(const fm::Value& v) {
  std::string text = v.description();
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Nothing, numbers and texts are converted without a line; any other kind (a list, a dictionary, a
// bool) is logged before its intValue is stored.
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
  // An empty text is taken as "no list", like an absent or null value, so it gets the empty
  // archive without a console line.
  bool emptyText = v.isString() && v.text().empty();
  if (!v.isNothing() && !emptyText)
    fm::log::line("Place " + shown(idForLog) + ": \"" + key + "\" is not a list; stored as an empty list");
  return fm::Value(fm::archive::archiveList(fm::Value::newList()));
}

}  // namespace

std::optional<long long> exactId(const fm::Value& id) {
  if (id.isInt()) return id.intValue();
  if (!id.isString()) return std::nullopt;
  const std::string_view text = id.text();
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts no leading space or '+', so " 12" fails here. at != end rejects trailing
  // text ("12abc" stops at 'a'), and an out-of-range number reports result_out_of_range, so
  // neither gives an id.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

fm::Value locationRecordFromReplyItem(const fm::Value& item) {
  if (!item.isDict()) {
    fm::log::line("Skipped a place that is not a dictionary");
    return fm::Value();
  }
  fm::Value id = item["id"];
  // Places are matched by id: one without an exact id other than 0 would be stored over another
  // place (place 0, or the place its id reads loosely as).
  std::optional<long long> exact = exactId(id);
  if (!exact || *exact == 0) {
    fm::log::line("Skipped a place without a usable \"id\" (" + (id.isAbsent() ? std::string("none") : shown(id)) + ")");
    return fm::Value();
  }
  fm::Value record = fm::Value::newDict();
  for (const char* key :
       {"gps_long", "gps_lat", "type_name", "pin", "name", "informatii_specifice", "informatii_generale"}) {
    fm::Value v = item[key];
    if (!v.isAbsent()) record.set(key, v);
  }
  // Stored as the integer even when the reply sent a text ("12" becomes 12), so the match by id
  // finds the same record either way.
  record.set("id", fm::Value(*exact));
  record.set("views", integerOf(item, "views", id));
  // The reply's "zoom" is stored under "zoom_level".
  record.set("zoom_level", integerOf(item, "zoom", id));
  for (const char* key : {"movies", "images", "largeimages", "last_comments"})
    record.set(key, archiveOf(item, key, id));
  return record;
}

}  // namespace tk
