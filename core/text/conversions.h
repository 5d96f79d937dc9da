#pragma once

#include <string>
#include <string_view>

namespace tk {

// The text's integer value (read from its start; nothing readable is 0) taken as seconds since
// 1970-01-01 00:00 UTC, as "dd.MM.yyyy" in the phone's time zone.
std::string dateValueWithCustomLayout(std::string_view text);
// A "yyyyMMdd" text as "dd.MM.yyyy" (the characters are moved, not read as a date). A text of
// fewer than eight characters comes back unchanged.
std::string dateValueFromCrapyString(std::string_view text);

}  // namespace tk
