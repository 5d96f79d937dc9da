#pragma once

// Option lists of the server's field definitions of a place type (the "locationsTypeFields" of
// a form-fields reply): each definition has an "id" (the field number) and "options", its
// option titles separated by commas.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

// The titles of an options text, split at every ",": nothing trimmed, empty pieces kept, a text
// without a comma one title (an empty text one empty title).
std::vector<std::string> splitOptions(std::string_view options);

// The options of the definition whose "id" (read as a number) is one of `fieldNumbers`; where
// several definitions qualify, the last in the list wins. Nothing matching, a definitions value
// that is no list, and a null or missing "options" all give an empty list.
std::vector<std::string> optionsOfField(const fm::Value& definitions, std::initializer_list<int> fieldNumbers);

}  // namespace tk
