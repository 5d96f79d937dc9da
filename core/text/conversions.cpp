#include "core/text/conversions.h"

#include <vector>

#include "platform/foundation/calendar.h"
#include "platform/foundation/value.h"

namespace tk {

namespace {

// The text cut into characters (UTF-8 sequences); a stray byte counts as one character.
std::vector<std::string_view> characters(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

std::string dateValueWithCustomLayout(std::string_view text) {
  long long seconds = fm::Value(text).intValue();
  return fm::calendar::format(fm::Date{static_cast<double>(seconds)}, "dd.MM.yyyy");
}

std::string dateValueFromCrapyString(std::string_view text) {
  std::vector<std::string_view> c = characters(text);
  if (c.size() < 8) return std::string(text);
  std::string out;
  out.append(c[6]).append(c[7]).append(".");
  out.append(c[4]).append(c[5]).append(".");
  out.append(c[0]).append(c[1]).append(c[2]).append(c[3]);
  return out;
}

}  // namespace tk
