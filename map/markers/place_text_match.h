#pragma once

// The map's text match: a place matches a search text when one of its searchable values,
// lower-cased, contains the lower-cased text. Diacritics are not folded.

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

// Unicode lower-casing, with a shortcut for plain ASCII (most values are).
std::string lowerForSearch(std::string_view s);
// Whether `value` is a text whose lower-cased form contains `loweredNeedle`.
bool textValueContains(const fm::Value& value, std::string_view loweredNeedle);
// Whether any searchable value of the record, in key order, contains the lowered text.
bool placeMatchesText(const fm::Value& record, std::string_view loweredNeedle);

}  // namespace tk
