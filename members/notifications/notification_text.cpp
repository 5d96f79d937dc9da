/*
 * Turns one stored notification record into the texts of a list row. The record's "type" picks how
 * the sentence starts. The JSON text in its "value" gives the member's name, the place name and
 * the place's id. A record with no value text gets only a date and a generic sentence.
 */
#include "members/notifications/notification_text.h"

#include "core/text/conversions.h"
#include "platform/foundation/json.h"

namespace tk {

std::string notificationPrefixFor(std::string_view type) {
  if (type == "comment") return "A comentant la ";
  if (type == "like") return "A dat like la ";
  if (type == "location" || type == "locatie") return "A adaugat locatia ";
  if (type == "image") return "A modificat fotografiile la ";
  if (type == "video") return "A modificat filmele la ";
  return kOtherActivityPrefix;
}

NotificationText notificationTextFor(const fm::Value& record) {
  NotificationText out;
  const fm::Value date = record["date"];
  // A string date is passed on as it is, a number as its description, and anything else as the
  // empty text.
  out.date = dateValueFromCrapyString(date.isString() ? date.text() : date.isNumber() ? date.description() : "");

  const fm::Value value = record["value"];
  if (!value.isString() || value.text().empty()) {
    out.sentence = kNotificationWithoutDetails;
    return out;
  }

  fm::Value details;
  // When the text is not JSON, or is not an object, details stays a default value, and the lookups
  // below read from that.
  if (auto parsed = fm::json::parse(value.text()); parsed.ok() && parsed.value().isDict()) details = parsed.value();

  out.locationID = details["location_id"].intValue();
  // An empty or missing name part is the empty text, so the blank between them always stays.
  out.name = std::string(details["first_name"].text()) + " " + std::string(details["last_name"].text());
  const std::string place(details["location_name"].text());
  // The unnamed-place text carries its own period, while a place name gets one added: type "like"
  // with place "Parc" gives "A dat like la Parc."
  out.sentence = notificationPrefixFor(record["type"].text()) + (place.empty() ? std::string(kUnnamedPlace) : place + ".");
  return out;
}

}  // namespace tk
