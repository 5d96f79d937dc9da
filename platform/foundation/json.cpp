#include "platform/foundation/json.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/compact_value.h"
#include "platform/foundation/crypto.h"

namespace fm::json {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

Value convert(element e) {
  switch (e.type()) {
    case element_type::ARRAY: {
      auto list = std::make_shared<List>();
      simdjson::dom::array array;
      if (e.get_array().get(array)) return Value::null();
      list->reserve(array.size());
      for (element child : array) list->push_back(convert(child));
      return Value(std::move(list));
    }
    case element_type::OBJECT: {
      auto dict = std::make_shared<Dict>();
      simdjson::dom::object object;
      if (e.get_object().get(object)) return Value::null();
      std::vector<std::pair<std::string, Value>> items;
      items.reserve(object.size());
      for (auto field : object) items.emplace_back(std::string(field.key), convert(field.value));
      dict->assign(std::move(items));
      return Value(std::move(dict));
    }
    case element_type::INT64:
      return Value(static_cast<long long>(e.get_int64().value_unsafe()));
    case element_type::UINT64:
      return Value(static_cast<double>(e.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
      return Value(e.get_double().value_unsafe());
    case element_type::STRING:
      return Value(std::string(e.get_string().value_unsafe()));
    case element_type::BOOL:
      return Value(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      return Value::null();
  }
  return {};
}

// The reply copied into a buffer with the padding simdjson reads past the end, kept per thread
// for the next reply rather than allocated, faulted in and freed for each one.
class PaddedCopy {
 public:
  std::string_view hold(std::string_view text) {
    std::size_t need = text.size() + simdjson::SIMDJSON_PADDING;
    if (buffer_.size() < need) buffer_.assign(need + need / 4, 0);
    std::memcpy(buffer_.data(), text.data(), text.size());
    std::memset(buffer_.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    return {buffer_.data(), text.size()};
  }
  // A buffer grown for an unusually large reply is not kept.
  void release() {
    if (buffer_.size() > kKeep) std::vector<char>().swap(buffer_);
  }

 private:
  static constexpr std::size_t kKeep = 32u << 20;
  std::vector<char> buffer_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the digits (no sign) exceed what 64 bits hold: above 18446744073709551615 for a
// positive integer, below -9223372036854775808 for a negative one.
bool beyond64Bits(std::string_view digits, bool negative) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

// The text with every integer beyond 64 bits outside texts turned into a floating-point number
// (".0" added), or nothing when there is none.
std::optional<std::string> bigIntegersAsFloats(std::string_view text) {
  std::string out;
  bool changed = false, inText = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inText) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inText = false;
      }
      continue;
    }
    if (c == '"') {
      inText = true;
      continue;
    }
    if (c != '-' && !isDigit(c)) continue;
    std::size_t start = i + (c == '-' ? 1 : 0), end = start;
    while (end < text.size() && isDigit(text[end])) ++end;
    bool integer = end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
    if (integer && end > start && beyond64Bits(text.substr(start, end - start), c == '-')) {
      out.append(text.substr(copied, end - copied));
      out += ".0";
      copied = end;
      changed = true;
    }
    // Skip the rest of the number (fraction and exponent hold no integer to change).
    while (end < text.size() && (isDigit(text[end]) || text[end] == '.' || text[end] == 'e' ||
                                 text[end] == 'E' || text[end] == '+' || text[end] == '-'))
      ++end;
    i = end - 1;
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

// Parses the text with this thread's parser and hands the root to `convert`, whose result is
// returned; the root lives until `convert` returns.
template <class Converted, class Convert>
Result<Converted> parseWith(std::string_view text, bool requireContainer, Convert&& convert) {
  // One parser per thread: replies are parsed on the main queue and on import queues at once.
  thread_local simdjson::dom::parser parser = [] {
    simdjson::dom::parser p;
    // simdjson counts the document itself as a level: kMaxDepth nested lists need one more.
    // Fails only when memory is short; the first parse then allocates (and reports) again.
    if (p.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaxDepth + 1) != simdjson::SUCCESS) return p;
    return p;
  }();
  thread_local PaddedCopy copy;
  // A byte-order mark is not part of the JSON text; some servers send one.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string_view padded = copy.hold(text);
  element root;
  auto error = parser.parse(padded.data(), padded.size(), false).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    // simdjson refuses integers beyond 64 bits; the phone reads them as floating point. Rare
    // enough to parse such a reply twice.
    if (std::optional<std::string> floats = bigIntegersAsFloats(text)) {
      padded = copy.hold(*floats);
      error = parser.parse(padded.data(), padded.size(), false).get(root);
    }
  }
  if (error) {
    copy.release();
    return Error{"json", static_cast<int>(error), simdjson::error_message(error)};
  }
  if (requireContainer && root.type() != element_type::ARRAY && root.type() != element_type::OBJECT) {
    copy.release();
    return Error{"json", 3840, "the root of the text is neither an object nor an array"};
  }
  Converted converted = convert(root);
  copy.release();
  return converted;
}

Result<Value> parseAny(std::string_view text, bool requireContainer) {
  return parseWith<Value>(text, requireContainer, [](element root) { return convert(root); });
}

// Into the compact tree: sizes are known from simdjson's tape, so every container takes its
// memory once; simdjson does not reject a repeated key, so the search for one stays, on interned
// pointers where both keys are interned.
class CompactConverter {
 public:
  explicit CompactConverter(ReplyArena& arena) : arena_(arena) {}

  void convert(element e, CompactNode& out) {
    using Kind = CompactNode::Kind;
    out.flags = 0;
    out.spare = 0;
    out.length = 0;
    switch (e.type()) {
      case element_type::ARRAY: {
        simdjson::dom::array array = e.get_array().value_unsafe();
        std::size_t n = array.size();
        auto* header = arena_.takeArray<CompactHeader>(1);
        auto* items = arena_.takeArray<CompactNode>(n);
        std::size_t i = 0;
        for (element child : array) convert(child, items[i++]);
        header->count = header->capacity = static_cast<std::uint32_t>(i);
        header->items = items;
        out.kind = Kind::List;
        out.container = header;
        return;
      }
      case element_type::OBJECT: {
        simdjson::dom::object object = e.get_object().value_unsafe();
        std::size_t n = object.size();
        auto* header = arena_.takeArray<CompactHeader>(1);
        auto* fields = arena_.takeArray<CompactField>(n);
        std::size_t count = 0;
        for (auto field : object) {
          CompactKey key = keyOf(field.key);
          std::size_t at =
              n > kLinearLimit ? findHashed(key, fields, count) : findInOrder(key, fields, count);
          if (at == count) {
            fields[count].key = key;
            convert(field.value, fields[count].value);
            ++count;
          } else {
            convert(field.value, fields[at].value);  // first place, last value
          }
        }
        if (n > kLinearLimit) {
          seen_.clear();
          seenOwner_ = nullptr;
        }
        header->count = header->capacity = static_cast<std::uint32_t>(count);
        header->items = fields;
        out.kind = Kind::Dict;
        out.container = header;
        return;
      }
      case element_type::INT64:
        out.kind = Kind::Int;
        out.i = e.get_int64().value_unsafe();
        return;
      case element_type::UINT64:
        out.kind = Kind::Double;
        out.d = static_cast<double>(e.get_uint64().value_unsafe());
        return;
      case element_type::DOUBLE:
        out.kind = Kind::Double;
        out.d = e.get_double().value_unsafe();
        return;
      case element_type::STRING: {
        std::string_view s = e.get_string().value_unsafe();
        out.kind = Kind::String;
        out.length = static_cast<std::uint32_t>(s.size());
        if (s.size() <= CompactNode::kInlineBytes) {
          out.flags = CompactNode::kInlineText;
          out.i = 0;
          std::memcpy(out.inlineText, s.data(), s.size());
        } else {
          out.text = arena_.copyText(s).data();
        }
        return;
      }
      case element_type::BOOL:
        out.kind = Kind::Bool;
        out.i = e.get_bool().value_unsafe() ? 1 : 0;
        return;
      case element_type::NULL_VALUE:
        out.kind = Kind::Null;
        out.i = 0;
        return;
    }
  }

 private:
  static constexpr std::size_t kLinearLimit = 24;

  CompactKey keyOf(std::string_view key) {
    if (const char* interned = internKey(key)) return {interned, static_cast<std::uint32_t>(key.size()), 1};
    std::string_view copy = arena_.copyText(key);
    return {copy.data(), static_cast<std::uint32_t>(key.size()), 0};
  }

  static std::size_t findInOrder(const CompactKey& key, const CompactField* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const CompactKey& other = fields[i].key;
      if (other.data == key.data) return i;
      if ((!other.interned || !key.interned) && other.view() == key.view()) return i;
    }
    return count;
  }

  // Past kLinearLimit keys: the positions of the keys so far by their text. `seen_` belongs to
  // one object at a time (cleared when it is done; nested objects are converted after the key).
  std::size_t findHashed(const CompactKey& key, const CompactField* fields, std::size_t count) {
    if (seenOwner_ != fields) {
      // A nested large object cleared the table: rebuild it for this one.
      seen_.clear();
      for (std::size_t i = 0; i < count; ++i) seen_.emplace(fields[i].key.view(), i);
      seenOwner_ = fields;
    }
    auto [it, inserted] = seen_.emplace(key.view(), count);
    return inserted ? count : it->second;
  }

  ReplyArena& arena_;
  std::unordered_map<std::string_view, std::size_t> seen_;
  const CompactField* seenOwner_ = nullptr;
};

void writeString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

struct Writer {
  Style style;
  bool strict;
  std::string out;
  std::string error;

  void newline(int depth) {
    if (style != Style::Pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  bool number(double d) {
    if (!std::isfinite(d)) {
      if (strict) {
        error = "a number that is not finite cannot be written";
        return false;
      }
      out += "null";
      return true;
    }
    out += Value(d).description();
    return true;
  }

  bool write(const Value& v, int depth) {
    using K = Value::Kind;
    // A list that holds itself (or absurd nesting) must not run the stack out. The root is at
    // depth 0, so a container at depth kMaxDepth is one nesting level too many.
    if (depth >= kMaxDepth && (v.isList() || v.isDict() || v.isObject())) {
      if (strict) {
        error = "the value is nested too deeply to be written";
        return false;
      }
      out += "null";
      return true;
    }
    switch (v.kind()) {
      case K::Absent:
      case K::Null:
        out += "null";
        return true;
      case K::Bool:
        out += v.boolValue() ? "true" : "false";
        return true;
      case K::Int:
        out += std::to_string(v.intValue());
        return true;
      case K::Double:
        return number(v.doubleValue());
      case K::String:
        writeString(out, v.text());
        return true;
      case K::Date:
        if (strict) {
          error = "a date cannot be written as JSON";
          return false;
        }
        return number(v.date().seconds);
      case K::Data:
        if (strict) {
          error = "data cannot be written as JSON";
          return false;
        }
        writeString(out, crypto::base64Encode(*v.dataRef()));
        return true;
      case K::List: {
        out += '[';
        bool first = true;
        for (const Value& item : *v.listRef()) {
          if (item.isAbsent()) continue;
          if (!first) out += ',';
          first = false;
          newline(depth + 1);
          if (!write(item, depth + 1)) return false;
        }
        if (!first) newline(depth);
        out += ']';
        return true;
      }
      case K::Dict:
      case K::Object: {
        if (v.isObject() && strict) {
          error = "an object cannot be written as JSON";
          return false;
        }
        std::vector<std::pair<std::string, Value>> items;
        if (v.isDict()) {
          items = v.dictRef()->items();
        } else {
          for (auto& key : v.objectRef()->keys()) items.emplace_back(key, v.valueForKey(key));
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : items) {
          if (item.isAbsent()) continue;
          if (!first) out += ',';
          first = false;
          newline(depth + 1);
          writeString(out, key);
          out += style == Style::Pretty ? " : " : ":";
          if (!write(item, depth + 1)) return false;
        }
        if (!first) newline(depth);
        out += '}';
        return true;
      }
    }
    return true;
  }
};

}  // namespace

Result<Value> parse(std::string_view text) { return parseAny(text, true); }

Result<Value> parseFragment(std::string_view text) { return parseAny(text, false); }

Result<CompactReply> parsePooled(std::string_view text) {
  return parseWith<CompactReply>(text, true, [](element root) {
    ArenaRef arena = ArenaRef::adopt(ReplyArena::create());
    CompactNode node;
    CompactConverter(*arena.get()).convert(root, node);
    return CompactReply(std::move(arena), node);
  });
}

std::string write(const Value& v, Style style) {
  Writer w{style, false, {}, {}};
  w.write(v, 0);
  return std::move(w.out);
}

Result<std::string> writeStrict(const Value& v, Style style) {
  if (!v.isList() && !v.isDict())
    return Error{"json", 3851, "the root to write must be a list or a dictionary"};
  Writer w{style, true, {}, {}};
  if (!w.write(v, 0)) return Error{"json", 3851, w.error};
  return std::move(w.out);
}

}  // namespace fm::json
