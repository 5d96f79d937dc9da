#include "platform/foundation/json.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>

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
      dict->reserve(object.size());
      for (auto field : object) dict->set(std::string(field.key), convert(field.value));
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

Result<Value> parseAny(std::string_view text, bool requireContainer) {
  // One parser per thread: replies are parsed on the main queue and on import queues at once.
  thread_local simdjson::dom::parser parser;
  simdjson::padded_string padded(text);
  element root;
  auto error = parser.parse(padded).get(root);
  if (error) return Error{"json", static_cast<int>(error), simdjson::error_message(error)};
  if (requireContainer && root.type() != element_type::ARRAY && root.type() != element_type::OBJECT)
    return Error{"json", 3840, "the root of the text is neither an object nor an array"};
  return convert(root);
}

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
  static constexpr int kMaxDepth = 512;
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
    // A list that holds itself (or absurd nesting) must not run the stack out.
    if (depth > kMaxDepth && (v.isList() || v.isDict() || v.isObject())) {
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
