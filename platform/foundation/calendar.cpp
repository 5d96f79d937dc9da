#include "platform/foundation/calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm::calendar {

namespace {

icu::TimeZone* phoneZone() {
  std::string name = phone::timeZone();
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name));
  // ICU answers an unknown name with GMT under the id "Etc/Unknown"; say so once per name.
  icu::UnicodeString id;
  zone->getID(id);
  if (id == UNICODE_STRING_SIMPLE("Etc/Unknown")) {
    static std::mutex mutex;
    static std::string reported;
    std::lock_guard lock(mutex);
    if (reported != name) {
      reported = name;
      log::line("Unknown time zone \"" + name + "\", using GMT");
    }
  }
  return zone;
}

// Dates are always reckoned in the Gregorian calendar and written with ASCII digits (the server
// reads "yyyyMMdd" that way), whatever calendar and digits the phone's locale would pick by
// default; the locale still names the months and the day periods.
icu::Locale phoneLocale() {
  icu::Locale locale(phone::locale().c_str());
  UErrorCode status = U_ZERO_ERROR;
  locale.setKeywordValue("calendar", "gregorian", status);
  status = U_ZERO_ERROR;
  locale.setKeywordValue("numbers", "latn", status);
  return locale;
}

// Formatters are costly to build and are asked for the same few patterns again and again; each
// thread keeps its own, rebuilt when the phone's zone or locale has changed.
icu::SimpleDateFormat* formatterFor(std::string_view pattern) {
  using Key = std::tuple<std::string, std::string, std::string>;
  thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> cache;
  Key key{std::string(pattern), phone::locale(), phone::timeZone()};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
      phoneLocale(), status);
  if (U_FAILURE(status)) {
    log::line("Bad date pattern \"" + std::string(pattern) + "\": " + u_errorName(status));
    return nullptr;
  }
  formatter->adoptTimeZone(phoneZone());
  formatter->setLenient(false);
  if (cache.size() > 64) cache.clear();
  return cache.emplace(std::move(key), std::move(formatter)).first->second.get();
}

}  // namespace

Date dateFrom(int day, int month, int year) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(phoneZone(), phoneLocale(), status));
  if (U_FAILURE(status)) return Date{};
  cal->clear();
  cal->set(year, month - 1, day, 0, 0, 0);
  UDate millis = cal->getTime(status);
  if (U_FAILURE(status)) return Date{};
  return Date{millis / 1000.0};
}

std::string format(Date date, std::string_view pattern) {
  icu::SimpleDateFormat* formatter = formatterFor(pattern);
  if (!formatter || !std::isfinite(date.seconds)) return "";
  icu::UnicodeString out;
  formatter->format(date.seconds * 1000.0, out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

std::optional<Date> parse(std::string_view text, std::string_view pattern) {
  icu::SimpleDateFormat* formatter = formatterFor(pattern);
  if (!formatter) return std::nullopt;
  icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition position(0);
  UDate millis = formatter->parse(input, position);
  if (input.isEmpty() || position.getErrorIndex() >= 0 || position.getIndex() != input.length())
    return std::nullopt;
  return Date{millis / 1000.0};
}

}  // namespace fm::calendar
