#pragma once

// Unicode text on ICU. Texts are UTF-8 std::strings throughout.

#include <string>
#include <string_view>
#include <vector>

namespace fm::text {

std::string lower(std::string_view s);
std::string upper(std::string_view s);
// Every word capitalised (first letter upper case, the rest lower case).
std::string capitalized(std::string_view s);
// The word segments of a text by UAX 29 word boundaries, only those holding a letter or digit.
std::vector<std::string> words(std::string_view s);
// Lossy ASCII: a character with a canonical decomposition becomes its base character
// (ă â î ș ț become a a i s t); any other character outside ASCII becomes "?".
std::string foldToAscii(std::string_view s);
// Whether `s` contains `needle`, ignoring case (full case folding). An empty needle is found
// nowhere, as on the phone.
bool containsIgnoringCase(std::string_view s, std::string_view needle);
// Whether the whole text matches an ICU regular expression.
bool matchesRegex(std::string_view pattern, std::string_view s);
// Every match of an ICU regular expression replaced by `replacement` ("$1" is the first
// group, "\\$" a dollar sign), as the phone's regular-expression search-and-replace does:
// replacingMatches("<b>Lac</b> mare", "<[^>]+>", "") is "Lac mare". A bad pattern leaves the
// text as it is (and writes a console line).
std::string replacingMatches(std::string_view s, std::string_view pattern, std::string_view replacement);
// Whether the bytes are valid UTF-8.
bool isValidUtf8(std::string_view s);
// Whether a character is a control (Unicode Cc) or format (Cf) character.
bool isControlOrFormat(char32_t c);
// The text without its control and format characters. Bytes that are not UTF-8 are kept as
// they are (a caller that must refuse them checks isValidUtf8 first).
std::string removingControlAndFormatCharacters(std::string_view s);
// The length in UTF-16 code units (a phone text's length).
std::size_t utf16Length(std::string_view s);

}  // namespace fm::text
