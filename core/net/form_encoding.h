#pragma once

// The form encoding of request bodies ("application/x-www-form-urlencoded").

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

// Letters, digits, "*", "-", "." and "_" stay; a space becomes "+"; every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string formEscape(std::string_view bytes);

// A value's text in a body: the text itself, numbers in decimal, nothing for an absent value.
std::string formText(const fm::Value& value);

// How values are reduced before escaping: every body but the photo's loses what ASCII cannot
// hold (letters with diacritics become their base letters, anything else "?"); the photo's is
// escaped from its UTF-8 bytes.
enum class FormCharset { Ascii, Utf8 };

std::string formValue(const fm::Value& value, FormCharset charset);

// A body field: the key and its value, already in body form.
using FormPair = std::pair<std::string, std::string>;
// "key=value" joined with "&", in the given order.
std::string joinForm(const std::vector<FormPair>& pairs);

}  // namespace tk
