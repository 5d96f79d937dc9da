#pragma once

// Wildcard patterns as the phone's "like" comparison reads them: "*" stands for any run of
// characters (none included), "?" for exactly one character, and everything else for itself,
// so dots, brackets and backslashes are plain letters. Letter case and diacritics count.
//
// A character is what a reader sees as one: a user-perceived character (grapheme cluster)
// after canonical composition, so "ș" is one character whether it arrived precomposed or as
// "s" with a combining comma, and "?" never splits a letter from its accent.
//
// The match runs in time proportional to the product of the two lengths at worst; a pattern
// from outside input cannot make it blow up.

#include <string_view>

namespace fm::text {

// Whether the whole of `text` matches `pattern`. Texts are UTF-8; bytes that are not valid
// UTF-8 match only themselves.
bool matchesWildcard(std::string_view pattern, std::string_view text);

}  // namespace fm::text
