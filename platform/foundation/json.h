#pragma once

// Strict JSON: a whole reply parsed into a Value (root object or array), and a Value written
// back as UTF-8 JSON text.

#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::json {

// How deeply lists and dictionaries may nest, reading and writing alike: what is read can always
// be written back.
inline constexpr int kMaxDepth = 1024;

// Parses a whole JSON text. The root must be an object or an array; trailing garbage, invalid
// UTF-8, bad numbers and nesting deeper than kMaxDepth are errors. A UTF-8 byte-order mark before
// the text is skipped. Integers that fit 64 bits stay integers; other numbers, integers beyond
// 64 bits included, are floating point. Every null is Value::null().
Result<Value> parse(std::string_view text);
// The same; a string with room to spare after its text is parsed where it lies, not copied.
Result<Value> parse(const std::string& text);
Result<Value> parse(const char* text);
// The same, allowing any value at the root (a bare text, number...).
Result<Value> parseFragment(std::string_view text);

enum class Style { Compact, Pretty };

// Writes a value as JSON. Dates are written as their seconds since 1970, data as Base64 text,
// objects through their keys, absent values inside containers are skipped; a list or dictionary
// nested deeper than kMaxDepth (a list that holds itself) is written as null.
std::string write(const Value& v, Style style = Style::Compact);
// Strict writing for what goes to a peer: the root must be a list or a dictionary, and a
// non-finite number, a date, data, an object or nesting deeper than kMaxDepth is an error (as a
// phone's JSON writer refuses them).
Result<std::string> writeStrict(const Value& v, Style style = Style::Compact);

}  // namespace fm::json
