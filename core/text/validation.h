#pragma once

#include <string_view>

namespace tk {

// Whether the whole text is an e-mail address: a name of letters, digits and ._%+-, an "@", one
// or more dot-terminated domain labels, then a last label of two to four letters.
bool isValidEmail(std::string_view text);
// Whether the text has at least `n` characters (counted as the phone counts them, in UTF-16 units).
bool isLengthyEnough(std::string_view text, int n);

}  // namespace tk
