// What a notification row says: the sentence of each type, the names, the place, the date and
// the place a tap opens, including the records the server should not send.

#include "members/notifications/notification_text.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

fm::Value record(const std::string& type, const std::string& value, const std::string& date = "20140201") {
  return fm::Value::dict({{"id", 1}, {"type", type}, {"date", date}, {"value", value}});
}

const char* kFull = R"({"location_id": 121, "location_name": "Canalul Dunărea Veche", "first_name": "Ana", "last_name": "Constantinescu"})";

struct SentenceCase {
  const char* type;
  const char* sentence;
};

TEST(NotificationText, EachTypeHasItsSentence) {
  const SentenceCase cases[] = {
      {"like", "A dat like la Canalul Dunărea Veche."},
      {"comment", "A comentant la Canalul Dunărea Veche."},
      {"location", "A adaugat locatia Canalul Dunărea Veche."},
      {"locatie", "A adaugat locatia Canalul Dunărea Veche."},
      {"image", "A modificat fotografiile la Canalul Dunărea Veche."},
      {"video", "A modificat filmele la Canalul Dunărea Veche."},
      {"rating", "A avut o activitate nouă la Canalul Dunărea Veche."},
      {"", "A avut o activitate nouă la Canalul Dunărea Veche."},
  };
  for (const auto& c : cases) {
    NotificationText text = notificationTextFor(record(c.type, kFull));
    EXPECT_EQ(text.sentence, c.sentence) << c.type;
    EXPECT_EQ(text.name, "Ana Constantinescu") << c.type;
    EXPECT_EQ(text.locationID, 121) << c.type;
  }
}

TEST(NotificationText, DateIsDayMonthYear) {
  EXPECT_EQ(notificationTextFor(record("like", kFull, "20140201")).date, "01.02.2014");
  EXPECT_EQ(notificationTextFor(record("like", kFull, "20241231")).date, "31.12.2024");
  // A date stored as a number reads the same.
  auto numeric = fm::Value::dict({{"type", "like"}, {"date", 20190308}, {"value", kFull}});
  EXPECT_EQ(notificationTextFor(numeric).date, "08.03.2019");
}

struct PartsCase {
  const char* value;
  const char* name;
  const char* sentence;
  long long locationID;
};

TEST(NotificationText, MissingPartsOfTheValue) {
  const PartsCase cases[] = {
      // No place name: the sentence names "a place".
      {R"({"location_id": 5, "first_name": "Ana", "last_name": "Pop"})", "Ana Pop", "A dat like la o locație.", 5},
      {R"({"location_id": 5, "location_name": "", "first_name": "Ana", "last_name": "Pop"})", "Ana Pop",
       "A dat like la o locație.", 5},
      // No first name: the name begins with the blank.
      {R"({"location_id": 5, "location_name": "Lacul Sf. Ana", "last_name": "Pop"})", " Pop",
       "A dat like la Lacul Sf. Ana.", 5},
      {R"({"location_id": 5, "location_name": "Lacul Sf. Ana", "first_name": null, "last_name": "Pop"})", " Pop",
       "A dat like la Lacul Sf. Ana.", 5},
      // The id may come as text; none means the row opens nothing.
      {R"({"location_id": "77", "location_name": "Lacul Sf. Ana"})", " ", "A dat like la Lacul Sf. Ana.", 77},
      {R"({"location_name": "Lacul Sf. Ana"})", " ", "A dat like la Lacul Sf. Ana.", 0},
      // Not JSON, or JSON but no object: a blank name, no place, nothing to open.
      {"{nu este json", " ", "A dat like la o locație.", 0},
      {"[1, 2]", " ", "A dat like la o locație.", 0},
  };
  for (const auto& c : cases) {
    NotificationText text = notificationTextFor(record("like", c.value));
    EXPECT_EQ(text.name, c.name) << c.value;
    EXPECT_EQ(text.sentence, c.sentence) << c.value;
    EXPECT_EQ(text.locationID, c.locationID) << c.value;
  }
}

TEST(NotificationText, ANotificationWithoutValueTextIsGeneric) {
  for (const fm::Value& value : {fm::Value(), fm::Value::null(), fm::Value(""), fm::Value(12)}) {
    auto r = fm::Value::dict({{"type", "like"}, {"date", "20140201"}});
    if (!value.isAbsent()) r.set("value", value);
    NotificationText text = notificationTextFor(r);
    EXPECT_EQ(text.sentence, kNotificationWithoutDetails) << value.description();
    EXPECT_EQ(text.name, "");
    EXPECT_EQ(text.locationID, 0);
    EXPECT_EQ(text.date, "01.02.2014");
  }
}

}  // namespace
}  // namespace tk
