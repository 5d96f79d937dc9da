#pragma once

// The one dynamic value of the system: server replies, records, settings and archives are all
// read by key through it.
//
// Absent (nothing) and JSON null are different: an import leaves a stored attribute as it was
// when a key is absent and clears it when the key holds null. The null answers as empty
// everywhere (length 0, numbers 0, booleans false, any key gives nothing).
//
// Lists and dictionaries are shared, mutable references: copying a Value that holds a list
// copies the reference, so a list handed out is the same list everyone sees. They carry no lock
// of their own; state shared between queues is wrapped where it is shared.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fm {

class Value;
class Dict;

using List = std::vector<Value>;
using ListRef = std::shared_ptr<List>;
using DictRef = std::shared_ptr<Dict>;
using Bytes = std::vector<std::uint8_t>;
using BytesRef = std::shared_ptr<const Bytes>;

// A point in time, in seconds since 1970-01-01 00:00 UTC.
struct Date {
  double seconds = 0;
  // The phone's wall clock: the system clock, unless a source is installed (the run loop
  // installs its phone time so that the manual clock moves dates too; see dispatch.h).
  static Date now();
  static Date systemNow();
  using Source = double (*)();
  // nullptr goes back to the system clock. Safe from any thread.
  static void setSource(Source source);
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// Anything that answers valueForKey like a dictionary: a stored record of the object store,
// a model object. Code that reads places and members never asks which one it holds.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  virtual Value valueForKey(std::string_view key) const = 0;
  // The keys this object can answer, in a stable order (for dumps and JSON writing).
  virtual std::vector<std::string> keys() const = 0;
};
using ObjectRef = std::shared_ptr<Object>;

class Value {
 public:
  enum class Kind { Absent, Null, Bool, Int, Double, String, Data, Date, List, Dict, Object };

  Value() : i_(0) {}  // absent
  static Value null();
  Value(bool b) : kind_(Kind::Bool), i_(b ? 1 : 0) {}
  Value(int i) : kind_(Kind::Int), i_(i) {}
  Value(long i) : kind_(Kind::Int), i_(i) {}
  Value(long long i) : kind_(Kind::Int), i_(i) {}
  Value(unsigned i) : kind_(Kind::Int), i_(i) {}
  Value(double d) : kind_(Kind::Double), d_(d) {}
  Value(float d) : kind_(Kind::Double), d_(d) {}
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(Bytes bytes);
  Value(BytesRef bytes);
  Value(Date date) : kind_(Kind::Date), d_(date.seconds) {}
  Value(ListRef list);
  Value(DictRef dict);
  Value(ObjectRef object);
  template <class T>
  requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> object)
      : Value(ObjectRef(std::move(object))) {}

  Value(const Value& other) { copyFrom(other); }
  Value(Value&& other) noexcept { moveFrom(other); }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Value copy(other);
      destroy();
      moveFrom(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      destroy();
      moveFrom(other);
    }
    return *this;
  }
  ~Value() { destroy(); }

  // A new, empty shared list or dictionary.
  static Value newList();
  static Value newDict();
  static Value list(std::initializer_list<Value> items);
  static Value dict(std::initializer_list<std::pair<std::string, Value>> items);

  Kind kind() const { return kind_; }
  bool isAbsent() const { return kind_ == Kind::Absent; }
  bool isNull() const { return kind_ == Kind::Null; }
  // Absent or null: the value holds nothing usable.
  bool isNothing() const { return kind_ == Kind::Absent || kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isInt() const { return kind_ == Kind::Int; }
  bool isDouble() const { return kind_ == Kind::Double; }
  bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Double || kind_ == Kind::Bool; }
  bool isString() const { return kind_ == Kind::String; }
  bool isData() const { return kind_ == Kind::Data; }
  bool isDate() const { return kind_ == Kind::Date; }
  bool isList() const { return kind_ == Kind::List; }
  bool isDict() const { return kind_ == Kind::Dict; }
  bool isObject() const { return kind_ == Kind::Object; }
  // A dictionary or an object: something read by key.
  bool isRecord() const { return kind_ == Kind::Dict || kind_ == Kind::Object; }
  explicit operator bool() const = delete;  // say which question: isNothing(), boolValue()...

  // Numeric readings, as a phone's number and text classes answer them: a number converts,
  // a text is read from its start (leading spaces, a sign, digits; nothing readable gives 0),
  // null, absent and everything else give 0.
  long long intValue() const;
  double doubleValue() const;
  // A boolean reading: true, a non-zero number, or a text that after leading spaces, a sign and
  // zeros begins with Y, y, T, t or a digit 1 to 9. Everything else is false.
  bool boolValue() const;

  // The text held, or an empty text for anything that is not a text.
  const std::string& text() const;
  // The text form a format inserts: a text itself, numbers in decimal, a null "0(NSNull)"
  // (as a phone's JSON null formats), a date as "yyyy-MM-dd HH:mm:ss +0000", lists and
  // dictionaries as compact JSON, absent as "(null)".
  std::string description() const;
  // The length: characters (UTF-16 units) of a text, bytes of data, elements of a list or
  // dictionary; 0 for everything else, null included.
  std::size_t length() const;

  // A text split at each occurrence of `separator`, as a new list of texts ("a,,b" gives "a",
  // "", "b"; an empty text gives one empty text). The null answers an empty list, like every
  // other question put to it; anything else that is not a text gives nothing.
  Value componentsSeparatedByString(std::string_view separator) const;

  // Container access. Each gives nothing (absent) or an empty result when the value is of
  // another kind, so readers never fail on a reply of the wrong shape.
  const ListRef& listRef() const;  // null pointer unless a list
  const DictRef& dictRef() const;  // null pointer unless a dictionary
  const ObjectRef& objectRef() const;
  const BytesRef& dataRef() const;
  Date date() const { return Date{kind_ == Kind::Date ? d_ : 0}; }

  std::size_t count() const;                      // elements of a list or dictionary, else 0
  Value at(std::size_t index) const;              // list element, absent when out of range
  Value last() const;                             // last list element, absent when empty
  Value valueForKey(std::string_view key) const;  // dictionary or object; absent otherwise
  Value operator[](std::string_view key) const { return valueForKey(key); }
  Value operator[](const char* key) const { return valueForKey(key); }

  // Mutation of a held list or dictionary (no effect on other kinds).
  void append(Value v) const;
  void set(std::string key, Value v) const;

  // Deep equality: numbers compare by value (1 == 1.0), containers element by element,
  // objects by identity.
  friend bool operator==(const Value& a, const Value& b);

  // A deep copy of lists and dictionaries (objects and data stay shared).
  Value deepCopy() const;

 private:
  // What the union holds. Numbers, booleans and dates need nothing beyond i_ or d_.
  enum class Holds : std::uint8_t { Scalar, ShortText, LongText, Data, List, Dict, Object };

  void copyFrom(const Value& other);
  void moveFrom(Value& other) noexcept;
  template <class Other>
  void adopt(Other&& other);
  void destroy() noexcept {
    if (holds_ != Holds::Scalar) destroyHeld();
  }
  void destroyHeld() noexcept;

  Kind kind_ = Kind::Absent;
  Holds holds_ = Holds::Scalar;
  // One member at a time, as holds_ says: a value is 40 bytes, so a reply of many thousands of
  // them stays compact. Short texts (most of a reply: ids, numbers as text, dates, pins) sit in
  // the value itself and cost no allocation; longer ones are shared.
  union {
    long long i_;
    double d_;
    std::string shortText_;
    std::shared_ptr<const std::string> longText_;
    BytesRef data_;
    ListRef list_;
    DictRef dict_;
    ObjectRef object_;
  };
};

// A dictionary that keeps its keys in insertion order (so JSON output and dumps are stable)
// with hashed look-up.
class Dict {
 public:
  Dict() = default;
  Dict(std::initializer_list<std::pair<std::string, Value>> items);

  // Absent when the key is not there.
  Value get(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Sets a key; an absent value removes it.
  void set(std::string key, Value v);
  void remove(std::string_view key);
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<std::pair<std::string, Value>>& items() const { return items_; }
  std::vector<std::string> keys() const;
  void reserve(std::size_t n) { items_.reserve(n); }
  // Takes all the items at once (a parsed object): one pass instead of a search per key. A key
  // given twice keeps its first place and its last value, as set() one by one would.
  void assign(std::vector<std::pair<std::string, Value>> items);

 private:
  // Up to this many keys a search in order beats hashing the key (most records of a reply).
  static constexpr std::size_t kLinearLimit = 24;
  // The position of a key in items_, or npos.
  std::size_t find(std::string_view key) const;
  void rebuildSlots();
  void insertSlot(std::size_t index);

  std::vector<std::pair<std::string, Value>> items_;
  // Open-addressing table of positions + 1 (0 is empty), kept only past kLinearLimit keys;
  // small dictionaries are searched in order. No key is stored twice.
  std::vector<std::uint32_t> slots_;
};

}  // namespace fm
