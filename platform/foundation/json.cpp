#include "platform/foundation/json.h"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/reply_arena.h"
#include "platform/foundation/value_builder.h"
#include "platform/foundation/crypto.h"

namespace fm::json {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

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
    if (buffer_.size() > kKeptParserBytes) std::vector<char>().swap(buffer_);
  }

 private:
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

// Parsers kept for the next replies, whoever parses them. A parser keeps the memory it grew for
// the largest text it read (for a places update of 10,000 places, over a hundred megabytes of
// address space and a fifth of that written), and replies are parsed on the main queue and on
// import queues, whose tasks run on any worker of the pool: a parser per thread would keep such a
// block on every worker. The pool holds as many parsers as replies were ever parsed at once.
class ParserPool {
 public:
  using Parser = std::unique_ptr<simdjson::dom::parser>;

  Parser take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        Parser p = std::move(free_.back());
        free_.pop_back();
        return p;
      }
    }
    auto p = std::make_unique<simdjson::dom::parser>();
    // simdjson counts the document itself as a level: kMaxDepth nested lists need one more.
    // (An empty list or dictionary takes no level there, so one more of those gets through:
    // the conversion refuses it.)
    // Fails only when memory is short; the first parse then allocates (and reports) again.
    [[maybe_unused]] simdjson::error_code allocated =
        p->allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaxDepth + 1);
    return p;
  }
  void give(Parser p) {
    if (p->capacity() > kKeptParserBytes) return;
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(p));
  }

 private:
  std::mutex mutex_;
  std::vector<Parser> free_;
};

// Never destroyed: a reply may be parsed while static objects are destroyed.
ParserPool& parsers() {
  static ParserPool* pool = new ParserPool;
  return *pool;
}

// A parser of the pool for as long as it lives.
class PooledParser {
 public:
  PooledParser() : parser_(parsers().take()) {}
  ~PooledParser() { parsers().give(std::move(parser_)); }
  PooledParser(const PooledParser&) = delete;
  PooledParser& operator=(const PooledParser&) = delete;
  simdjson::dom::parser& operator*() { return *parser_; }

 private:
  ParserPool::Parser parser_;
};

// Parses the text with a parser of the pool and hands the root to `convert`, whose result is
// returned; the root lives until `convert` returns.
template <class Converted, class Convert>
Result<Converted> parseWith(std::string_view text, std::size_t readableAfter, bool requireContainer,
                            Convert&& convert) {
  PooledParser pooled;
  simdjson::dom::parser& parser = *pooled;
  thread_local PaddedCopy copy;
  // A byte-order mark is not part of the JSON text; some servers send one.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Parsed where it lies when the bytes after it may be read (a caller's string with room to
  // spare); otherwise copied with the padding.
  std::string_view padded =
      readableAfter >= simdjson::SIMDJSON_PADDING ? text : copy.hold(text);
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

// Keys worth sharing are the server's field names: short and few. A reply whose keys are data
// (ids as keys, long texts) must not grow the table without bound, so it stops taking keys at a
// fixed size and those keys stay in their reply's arena.
constexpr std::size_t kSharedKeyMaxBytes = 48;
constexpr std::size_t kSharedKeysMax = 8192;

class KeyTable {
 public:
  const char* share(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    if (index_.size() >= kSharedKeysMax) return nullptr;
    const std::string& kept = keys_.emplace_back(key);
    index_.emplace(std::string_view(kept), kept.c_str());
    return kept.c_str();
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> keys_;  // stable addresses
  std::unordered_map<std::string_view, const char*> index_;
};

KeyTable& sharedKeys() {
  static KeyTable* table = new KeyTable();  // outlives every thread that holds a key
  return *table;
}

// Each thread asks the shared table once per key, and remembers the answers in a small
// direct-mapped cache: a reply repeats the same few dozen keys for every record, and hashing
// each of them in full was a quarter of the conversion. An entry is recognised by the key's
// length and its first and last 8 bytes, which for keys up to 16 bytes is the whole key.
struct LocalKeys {
  struct Words {
    std::uint64_t head = 0, tail = 0;
    std::size_t length = 0;
    friend bool operator==(const Words&, const Words&) = default;
  };
  struct Entry {
    Words words;
    const char* key = nullptr;
  };
  static constexpr std::size_t kEntries = 512;
  std::array<Entry, kEntries> entries{};

  // The key must be followed by at least 8 readable bytes, as texts in simdjson's string buffer
  // are (each ends in a NUL, and the buffer is padded): a short key is read as one word and
  // masked, with no byte-by-byte copy.
  static Words wordsOf(std::string_view key) {
    Words w;
    w.length = key.size();
    std::memcpy(&w.head, key.data(), 8);
    if (key.size() >= 8) {
      std::memcpy(&w.tail, key.data() + key.size() - 8, 8);
    } else {
      w.head &= (std::uint64_t{1} << (8 * key.size())) - 1;
    }
    return w;
  }
  static std::size_t slot(const Words& w) {
    std::uint64_t h = (w.head * 0x9E3779B97F4A7C15ull) ^ ((w.tail + w.length) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>((h ^ (h >> 29)) % kEntries);
  }
};

// `key` lies in simdjson's string buffer (see wordsOf); `local` is the calling thread's cache.
const char* sharedKey(std::string_view key, LocalKeys& local) {
  if (key.size() > kSharedKeyMaxBytes) return nullptr;
  LocalKeys::Words words = LocalKeys::wordsOf(key);
  LocalKeys::Entry& entry = local.entries[LocalKeys::slot(words)];
  if (entry.key != nullptr && entry.words == words &&
      (key.size() <= 16 || std::memcmp(entry.key + 8, key.data() + 8, key.size() - 16) == 0))
    return entry.key;
  const char* shared = sharedKeys().share(key);
  if (shared != nullptr) entry = {words, shared};
  return shared;
}

using detail::ValueBuilder;

// Into values in the reply's arena: sizes are known from simdjson's tape, so every container
// takes its memory once; simdjson does not reject a repeated key, so the search for one stays,
// on shared key addresses where both keys are shared.
class Converter {
 public:
  explicit Converter(ReplyArena& arena) : arena_(arena), keys_(localKeys()) {}

  // Whether lists and dictionaries nest deeper than kMaxDepth, which the writer cannot write back.
  bool tooDeep() const { return tooDeep_; }

  void convert(element e, Value* out) {
    switch (e.type()) {
      case element_type::ARRAY: {
        if (++depth_ > kMaxDepth) tooDeep_ = true;
        simdjson::dom::array array = e.get_array().value_unsafe();
        std::size_t n = sizeOf(array);
        Value* items = ValueBuilder::list(out, arena_, n);
        std::size_t i = 0;
        for (element child : array) convert(child, items + i++);
        ValueBuilder::setCount(out, i);
        --depth_;
        return;
      }
      case element_type::OBJECT: {
        if (++depth_ > kMaxDepth) tooDeep_ = true;
        simdjson::dom::object object = e.get_object().value_unsafe();
        std::size_t n = sizeOf(object);
        Field* fields = ValueBuilder::dict(out, arena_, n);
        std::size_t count = 0;
        std::uint64_t sharedSeen = 0;
        for (auto field : object) {
          KeyText key = keyOf(field.key);
          std::size_t at = count;
          if (n > kLinearLimit) {
            at = findHashed(key, fields, count);
          } else if (!key.shared) {
            at = findInOrder(key, fields, count);
          } else {
            // A shared key can only repeat an earlier shared key, which has the same address:
            // one bit per address says which keys surely came for the first time.
            std::uint64_t bit = std::uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(key.data) * 0x9E3779B97F4A7C15ull) >> 58);
            if ((sharedSeen & bit) != 0) at = findInOrder(key, fields, count);
            sharedSeen |= bit;
          }
          if (at == count) {
            if (key.shared) {
              ValueBuilder::sharedText(&fields[count].first, key.data, key.length);
            } else {
              ValueBuilder::keyText(&fields[count].first, {key.data, key.length}, arena_);
            }
            convert(field.value, &fields[count].second);
            ++count;
          } else {
            convert(field.value, &fields[at].second);  // first place, last value
          }
        }
        if (n > kLinearLimit) {
          seen_.clear();
          seenOwner_ = nullptr;
        }
        ValueBuilder::finishDict(out, count, arena_);
        --depth_;
        return;
      }
      case element_type::INT64:
        ValueBuilder::scalar(out, Value::Kind::Int, e.get_int64().value_unsafe());
        return;
      case element_type::UINT64:
        ValueBuilder::real(out, static_cast<double>(e.get_uint64().value_unsafe()));
        return;
      case element_type::DOUBLE:
        ValueBuilder::real(out, e.get_double().value_unsafe());
        return;
      case element_type::STRING:
        ValueBuilder::text(out, e.get_string().value_unsafe(), arena_);
        return;
      case element_type::BOOL:
        ValueBuilder::scalar(out, Value::Kind::Bool, e.get_bool().value_unsafe() ? 1 : 0);
        return;
      case element_type::NULL_VALUE:
        ValueBuilder::scalar(out, Value::Kind::Null, 0);
        return;
    }
  }

 private:
  static constexpr std::size_t kLinearLimit = 24;

  struct KeyText {
    const char* data;
    std::size_t length;
    bool shared;
    std::string_view view() const { return {data, length}; }
  };

  // simdjson keeps a container's size on its tape up to 2^24 - 1 (saturated beyond).
  template <class Container>
  static std::size_t sizeOf(Container c) {
    std::size_t n = c.size();
    if (n >= 0xFFFFFF) {
      n = 0;
      for (auto it = c.begin(); it != c.end(); ++it) ++n;
    }
    return n;
  }

  KeyText keyOf(std::string_view key) {
    if (const char* shared = sharedKey(key, keys_)) return {shared, key.size(), true};
    return {key.data(), key.size(), false};
  }

  static std::size_t findInOrder(const KeyText& key, const Field* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Key& other = fields[i].first;
      if (other.data() == key.data) return i;
      if ((!key.shared || !ValueBuilder::isShared(other)) && other.view() == key.view()) return i;
    }
    return count;
  }

  // Past kLinearLimit keys: the positions of the keys so far by their text. `seen_` belongs to
  // one object at a time (cleared when it is done; nested objects are converted after the key).
  std::size_t findHashed(const KeyText& key, const Field* fields, std::size_t count) {
    if (seenOwner_ != fields) {
      // A nested large object cleared the table: rebuild it for this one.
      seen_.clear();
      for (std::size_t i = 0; i < count; ++i) seen_.emplace(fields[i].first.view(), i);
      seenOwner_ = fields;
    }
    auto [it, inserted] = seen_.emplace(key.view(), count);
    return inserted ? count : it->second;
  }

  static LocalKeys& localKeys() {
    thread_local LocalKeys local;
    return local;
  }

  ReplyArena& arena_;
  LocalKeys& keys_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::unordered_map<std::string_view, std::size_t> seen_;
  const Field* seenOwner_ = nullptr;
};

Result<Value> parseAny(std::string_view text, std::size_t readableAfter, bool requireContainer) {
  bool tooDeep = false;
  auto parsed = parseWith<Value>(text, readableAfter, requireContainer, [&tooDeep](element root) {
    ArenaRef arena = ArenaRef::adopt(ReplyArena::create());
    Value inside;
    Converter converter(*arena.get());
    converter.convert(root, &inside);
    tooDeep = converter.tooDeep();
    // The root handed out holds the arena (a copy of a value inside it); a number or a short
    // text needs none and the arena goes.
    return Value(inside);
  });
  // Refused on reading, so that whatever is read can be written back whole.
  if (parsed.ok() && tooDeep)
    return Error{"json", static_cast<int>(simdjson::DEPTH_ERROR), simdjson::error_message(simdjson::DEPTH_ERROR)};
  return parsed;
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Past the closing quote of the text whose opening quote is at `at`; npos when the text never
// closes. A quote is escaped when an odd number of backslashes stands right before it.
std::size_t textEnd(std::string_view t, std::size_t at) {
  std::size_t from = at + 1;
  for (;;) {
    const void* hit = from < t.size() ? std::memchr(t.data() + from, '"', t.size() - from) : nullptr;
    if (hit == nullptr) return std::string_view::npos;
    std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(hit) - t.data());
    std::size_t slashes = 0;
    while (quote - slashes > at + 1 && t[quote - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return quote + 1;
    from = quote + 1;
  }
}

// Past the end of the value that begins at `at` (not a space); npos when the text ends first.
// Only its extent: what lies inside is the parser's to check.
std::size_t valueEnd(std::string_view t, std::size_t at) {
  char c = t[at];
  if (c == '"') return textEnd(t, at);
  if (c == '{' || c == '[') {
    std::size_t depth = 0;
    for (std::size_t i = at; i < t.size(); ++i) {
      c = t[i];
      if (c == '"') {
        std::size_t end = textEnd(t, i);
        if (end == std::string_view::npos) return end;
        i = end - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return std::string_view::npos;
  }
  std::size_t i = at;
  while (i < t.size() && !isJsonSpace(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
  return i;
}

Error malformed(const char* what) { return Error{"json", static_cast<int>(simdjson::TAPE_ERROR), what}; }

void writeString(std::string& out, std::string_view s) {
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
        std::vector<std::pair<std::string, Value>> objectItems;
        std::vector<std::pair<std::string_view, const Value*>> items;
        if (v.isDict()) {
          items.reserve(v.dictRef()->size());
          for (const Field& f : v.dictRef()->items()) items.emplace_back(f.first.view(), &f.second);
        } else {
          for (auto& key : v.objectRef()->keys()) objectItems.emplace_back(key, v.valueForKey(key));
          for (const auto& [key, item] : objectItems) items.emplace_back(key, &item);
        }
        out += '{';
        bool first = true;
        for (const auto& [key, itemRef] : items) {
          const Value& item = *itemRef;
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

Result<Value> parse(std::string_view text) { return parseAny(text, 0, true); }

Result<Value> parse(const std::string& text) {
  // A string's storage holds capacity() + 1 bytes: what lies past the text can be read.
  return parseAny(text, text.capacity() - text.size(), true);
}

Result<Value> parse(const char* text) { return parseAny(text, 0, true); }

Result<Value> parseFragment(std::string_view text) { return parseAny(text, 0, false); }

Result<ListByElement> ListByElement::scan(std::string_view text, std::size_t readableAfter,
                                          std::string_view listKey) {
  ListByElement out;
  out.text_ = text;
  out.readableAfter_ = readableAfter;
  const std::size_t n = text.size();
  auto readable = [&](std::size_t end) { return n - end + readableAfter; };
  std::size_t i = 0;
  auto skipSpaces = [&] {
    while (i < n && isJsonSpace(text[i])) ++i;
  };
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) i = kByteOrderMark.size();
  // Only the text's very start may carry a byte order mark, as parse() reads it; the parser skips
  // one at the start of every piece handed to it, so a value that starts with one is refused here.
  // Where the value starting at i ends; npos with `problem` set when it does not end or starts
  // with a mark.
  const char* problem = nullptr;
  auto valueHere = [&](const char* unended) {
    if (text.substr(i).starts_with(kByteOrderMark)) {
      problem = "a byte order mark stands inside the text";
      return std::string_view::npos;
    }
    std::size_t end = valueEnd(text, i);
    if (end == std::string_view::npos) problem = unended;
    return end;
  };
  // After an item: true past a comma (another item follows), false past `close` (the container
  // ended); nothing when neither stands there.
  auto nextOrEnd = [&](char close) -> std::optional<bool> {
    skipSpaces();
    if (i < n && text[i] == ',') {
      ++i;
      skipSpaces();
      return true;
    }
    if (i < n && text[i] == close) {
      ++i;
      return false;
    }
    return std::nullopt;
  };
  skipSpaces();
  if (i >= n || text[i] != '{') {
    Result<Value> whole = parseAny(text, readableAfter, true);
    if (!whole) return whole.error();
    out.rest_ = std::move(*whole);
    return out;
  }
  out.rest_ = Value::newDict();
  // A repeated key counts with its last value, as parse() reads it.
  Value listRival;
  ++i;
  skipSpaces();
  if (i < n && text[i] == '}') {
    ++i;
  } else {
    for (;;) {
      if (i >= n || text[i] != '"') return malformed("a key was expected");
      std::size_t keyEnd = textEnd(text, i);
      if (keyEnd == std::string_view::npos) return malformed("a text does not end");
      Result<Value> key = parseAny(text.substr(i, keyEnd - i), readable(keyEnd), false);
      if (!key) return key.error();
      i = keyEnd;
      skipSpaces();
      if (i >= n || text[i] != ':') return malformed("a colon was expected after a key");
      ++i;
      skipSpaces();
      if (i >= n) return malformed("a value was expected after a key");
      if (key->text() == listKey && text[i] == '[') {
        out.hasList_ = true;
        out.elements_.clear();
        listRival = Value();
        ++i;
        skipSpaces();
        if (i < n && text[i] == ']') {
          ++i;
        } else {
          for (;;) {
            if (i >= n) return malformed("the list does not end");
            std::size_t end = valueHere("an element of the list does not end");
            if (end == std::string_view::npos) return malformed(problem);
            // Checked whole now, so that nothing is handed on from a text that proves malformed
            // further on; converted only when asked for.
            Result<bool> checked = parseWith<bool>(text.substr(i, end - i), readable(end), false,
                                                   [](simdjson::dom::element) { return true; });
            if (!checked) return checked.error();
            out.elements_.emplace_back(i, end - i);
            i = end;
            std::optional<bool> more = nextOrEnd(']');
            if (!more) return malformed("a comma or the end of the list was expected");
            if (!*more) break;
          }
        }
      } else {
        std::size_t end = valueHere("a value does not end");
        if (end == std::string_view::npos) return malformed(problem);
        Result<Value> value = parseAny(text.substr(i, end - i), readable(end), false);
        if (!value) return value.error();
        // Copied out of its chunk: a member kept for the whole import must not hold a chunk.
        if (key->text() == listKey) {
          out.hasList_ = false;
          out.elements_.clear();
          listRival = value->withoutReply();
        } else {
          out.rest_.set(key->text(), value->withoutReply());
        }
        i = end;
      }
      std::optional<bool> more = nextOrEnd('}');
      if (!more) return malformed("a comma or the end of the object was expected");
      if (!*more) break;
    }
  }
  skipSpaces();
  if (i != n) return malformed("the text goes on after its root");
  if (!out.hasList_ && !listRival.isAbsent()) out.rest_.set(listKey, listRival);
  return out;
}

Result<Value> ListByElement::element(std::size_t index) const {
  auto [offset, length] = elements_.at(index);
  return parseAny(text_.substr(offset, length), text_.size() - offset - length + readableAfter_, false);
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
