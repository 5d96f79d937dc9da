#pragma once

// Strict JSON: a whole reply parsed into a Value (root object or array), and a Value written
// back as UTF-8 JSON text.

#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::json {

// Parses a whole JSON text. The root must be an object or an array; trailing garbage, invalid
// UTF-8, bad numbers and nesting deeper than 1024 levels are errors. Integers that fit 64 bits
// stay integers; other numbers are floating point. Every null is Value::null().
Result<Value> parse(std::string_view text);
// The same, allowing any value at the root (a bare text, number...).
Result<Value> parseFragment(std::string_view text);

enum class Style { Compact, Pretty };

// Writes a value as JSON. Dates are written as their seconds since 1970, data as Base64 text,
// objects through their keys, absent values inside containers are skipped.
std::string write(const Value& v, Style style = Style::Compact);
// Strict writing for what goes to a peer: the root must be a list or a dictionary, and a
// non-finite number, a date, data or an object is an error (as a phone's JSON writer refuses
// them).
Result<std::string> writeStrict(const Value& v, Style style = Style::Compact);

}  // namespace fm::json
