#pragma once

// Strict JSON: a whole reply parsed into a Value (root object or array), and a Value written
// back as UTF-8 JSON text.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::json {

// How deeply lists and dictionaries may nest, reading and writing alike: what is read can always
// be written back.
inline constexpr int kMaxDepth = 1024;

// Parsers are kept for the next replies up to texts of this size (a places update of 10,000
// places is about 11 MB); one grown for a larger text is given back when its parse ends, so that
// a rare large reply does not keep hundreds of megabytes for the rest of the run.
inline constexpr std::size_t kKeptParserBytes = std::size_t{32} << 20;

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

// A reply whose root is an object holding one long list (a places update of a hundred thousand
// places is a hundred megabytes of text): read without building the list whole. scan() checks
// the whole text as parse() does and keeps the root's other members as values, and only where
// each element of the list lies; element() then parses one element at a time, so the memory in
// use at once is the text and one element, and the parsers and reply chunks stay at the sizes
// their pools keep. A root that is not an object is parsed whole (and has no list).
class ListByElement {
 public:
  // `text` must outlive the result. `readableAfter`: bytes that may be read past the text's end
  // (a string's spare capacity), which spares each element a copy.
  static Result<ListByElement> scan(std::string_view text, std::size_t readableAfter, std::string_view listKey);
  static Result<ListByElement> scan(const std::string& text, std::string_view listKey) {
    return scan(text, text.capacity() - text.size(), listKey);
  }

  // The root without the list (the whole root when it is not an object).
  const Value& rest() const { return rest_; }
  // Whether the root's member under the list key is a list (the last one, when it repeats).
  bool hasList() const { return hasList_; }
  std::size_t count() const { return elements_.size(); }
  // Element `index` of the list, parsed now (the text was checked by scan()).
  Result<Value> element(std::size_t index) const;

 private:
  std::string_view text_;
  std::size_t readableAfter_ = 0;
  Value rest_;
  bool hasList_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> elements_;  // offset and length in text_
};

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
