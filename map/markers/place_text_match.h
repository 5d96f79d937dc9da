#pragma once

// The map's text match: a place matches a search text when one of its searchable values,
// lower-cased, contains the lower-cased text. Diacritics are not folded.

#include <string>
#include <string_view>

#include "platform/foundation/key_reader.h"
#include "platform/foundation/value.h"

namespace tk {

// Unicode lower-casing, with a shortcut for plain ASCII (most values are).
std::string lowerForSearch(std::string_view s);
// Whether `value` is a text whose lower-cased form contains `loweredNeedle`.
bool textValueContains(const fm::Value& value, std::string_view loweredNeedle);
// Whether `text` lower-cased contains `loweredNeedle`.
bool textContains(std::string_view text, std::string_view loweredNeedle);
// A reader of the searchable keys (TKLocationInfo::keyNames), for placeMatchesText.
fm::KeyReader searchableKeysReader();
// Whether any searchable value of the record contains the lowered text. The texts are read
// where the record holds them, through `reader` (from searchableKeysReader), no value made.
bool placeMatchesText(const fm::Value& record, std::string_view loweredNeedle, fm::KeyReader& reader);

}  // namespace tk
