#pragma once

// Texts as names: a server's field label turned into the name of a store attribute, and two
// small text checks.

#include <string>
#include <string_view>

namespace tk {

// A field label as an attribute name: lower case, each word's first letter capitalised (words
// by Unicode word boundaries), the separators " ", "(", ")", "." and "-" dropped and the first
// letter lowered: "Pescuit din barca" gives "pescuitDinBarca", "E-mail" gives "eMail". The label
// "S-a nadit locul" gives "locNadit", the attribute's established name. A label without letters
// or digits gives "".
std::string camelCasification(std::string_view label);

// Whether the text has no characters.
bool isEmpty(std::string_view text);

// The text without its control and format characters (Unicode Cc and Cf).
std::string stringByRemovingControlCharacters(std::string_view text);

}  // namespace tk
