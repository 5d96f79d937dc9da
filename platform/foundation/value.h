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
//
// A value is 16 bytes. A parsed reply lives in one arena of its own (reply_arena.h): its texts,
// lists and dictionaries are carved out of the arena's chunks, and the values inside it count
// nothing; a value handed out of it (a copy) holds the whole arena. A list or dictionary of a
// reply that is changed afterwards moves its elements to the heap, behind the same container,
// so everyone holding it sees the change.

#include <atomic>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace fm {

class Value;
class List;
class Dict;
class ReplyArena;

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

namespace detail {
struct Counted;
struct Container;
struct SharedBox;
class ValueBuilder;
}  // namespace detail

class Value {
 public:
  enum class Kind : std::uint8_t { Absent, Null, Bool, Int, Double, String, Data, Date, List, Dict, Object };

  Value() : i_(0) {}  // absent
  static Value null();
  Value(bool b) : kind_(Kind::Bool), i_(b ? 1 : 0) {}
  Value(int i) : kind_(Kind::Int), i_(i) {}
  Value(long i) : kind_(Kind::Int), i_(i) {}
  Value(long long i) : kind_(Kind::Int), i_(i) {}
  Value(unsigned i) : kind_(Kind::Int), i_(i) {}
  Value(double d) : kind_(Kind::Double), d_(d) {}
  Value(float d) : kind_(Kind::Double), d_(d) {}
  Value(const char* s) : Value(std::string_view(s ? s : "")) {}
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(std::string_view s);
  Value(Bytes bytes);
  Value(BytesRef bytes);
  Value(Date date) : kind_(Kind::Date), d_(date.seconds) {}
  Value(ObjectRef object);
  template <class T>
  requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> object)
      : Value(ObjectRef(std::move(object))) {}

  Value(const Value& other) {
    bits(other);
    if (own_ != Own::None) retainCopied();
  }
  // A value borrowed from inside a reply is copied (it must hold the reply from now on); any
  // other is taken over and what was moved from is absent.
  Value(Value&& other) noexcept {
    bits(other);
    if (own_ == Own::Borrowed) {
      retainCopied();
    } else {
      other.clearBits();
    }
  }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Value copy(other);
      destroy();
      bits(copy);
      copy.clearBits();
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Value taken(std::move(other));
      destroy();
      bits(taken);
      taken.clearBits();
    }
    return *this;
  }
  ~Value() { destroy(); }

  // A new, empty shared list or dictionary.
  static Value newList();
  static Value newDict();
  static Value list(std::initializer_list<Value> items);
  static Value dict(std::initializer_list<std::pair<std::string_view, Value>> items);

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

  // The text held, or an empty text for anything that is not a text. A short text sits in the
  // value itself: the view is valid while this value lives and is not changed.
  std::string_view text() const {
    if (kind_ != Kind::String) return {};
    if (inline_) return {inlineText(), inlineLength_};
    return {text_, length_};
  }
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

  // Container access. Each gives nothing (absent), a null pointer or an empty result when the
  // value is of another kind, so readers never fail on a reply of the wrong shape. The pointers
  // are valid while this value (or another holder of the container) lives.
  const List* listRef() const { return kind_ == Kind::List ? list_ : nullptr; }
  const Dict* dictRef() const { return kind_ == Kind::Dict ? dict_ : nullptr; }
  // The same containers, to change in place.
  List* mutableList() const { return kind_ == Kind::List ? list_ : nullptr; }
  Dict* mutableDict() const { return kind_ == Kind::Dict ? dict_ : nullptr; }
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
  void set(std::string_view key, Value v) const;

  // Deep equality: numbers compare by value (1 == 1.0), containers element by element,
  // objects by identity.
  friend bool operator==(const Value& a, const Value& b);

  // A deep copy of lists and dictionaries (objects and data stay shared).
  Value deepCopy() const;

  // The value as one that keeps no reply alive: a text, list or dictionary lying in a reply's
  // arena comes out as a copy of its own (the texts of that reply inside it copied too); any
  // other value is itself. For what outlives its reply by far (a stored record's values): one
  // text kept from a reply keeps the whole reply's memory.
  Value withoutReply() const;

  // The reply arena this value points into, or nullptr (for tests and measurements).
  ReplyArena* arena() const;

 private:
  friend class List;
  friend class Dict;
  friend class detail::ValueBuilder;
  friend struct detail::Container;

  // Who keeps what the word points to alive.
  enum class Own : std::uint8_t {
    None,      // numbers, absent, null, texts inside the value, shared keys
    Heap,      // a counted block of its own (text, list, dictionary, data, object)
    Arena,     // a place inside a reply's arena; this value holds the arena
    Borrowed,  // a place inside a reply's arena, held by the arena's own containers only
  };

  void bits(const Value& other) noexcept { std::memcpy(static_cast<void*>(this), &other, sizeof(Value)); }
  void clearBits() noexcept {
    kind_ = Kind::Absent;
    own_ = Own::None;
    inline_ = false;
    inlineLength_ = 0;
    length_ = 0;
    i_ = 0;
  }
  void retainCopied() noexcept;
  void destroy() noexcept {
    if (own_ == Own::Heap || own_ == Own::Arena) release();
    own_ = Own::None;
  }
  void release() noexcept;
  // The start of what the word points to (its arena is found from it).
  const void* pointee() const noexcept { return text_; }
  // Stored into a container of `arena`: a value holding that same arena is borrowed instead
  // (the arena's containers must not keep their own arena alive).
  void storeInto(ReplyArena* arena);
  Value detachedFrom(const ReplyArena* arena, int depth) const;

  Kind kind_ = Kind::Absent;
  Own own_ = Own::None;
  bool inline_ = false;
  std::uint8_t inlineLength_ = 0;
  std::uint32_t length_ = 0;  // bytes of a text held elsewhere
  // Texts of up to 12 bytes (ids, coordinates, dates, numbers as text, short names) sit in the
  // value itself, over length_ and the word.
  static constexpr std::size_t kInlineBytes = 12;
  static constexpr std::size_t kInlineOffset = 4;
  const char* inlineText() const { return reinterpret_cast<const char*>(this) + kInlineOffset; }
  // Zeroes the value's last 12 bytes and writes `s` (at most kInlineBytes) there.
  void setInline(std::string_view s) {
    inline_ = true;
    inlineLength_ = static_cast<std::uint8_t>(s.size());
    char* at = reinterpret_cast<char*>(this) + kInlineOffset;
    std::memset(at, 0, kInlineBytes);
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
  }
  union {
    long long i_;
    double d_;
    const char* text_;
    List* list_;
    Dict* dict_;
    detail::SharedBox* box_;
  };
};
static_assert(sizeof(Value) == 16);
static_assert(std::is_standard_layout_v<Value>);

namespace detail {

// The head of every counted heap block; its first member.
struct Counted {
  std::atomic<std::uint32_t> refs{1};
};

// What lists and dictionaries share: their elements, in a reply's arena or on the heap.
struct Container : Counted {
  static constexpr std::uint32_t kInArena = 1;   // the container itself lives in an arena
  static constexpr std::uint32_t kArenaItems = 2;  // its elements are still in the arena
  std::uint32_t flags = 0;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  void* elements = nullptr;
  // Containers of one arena whose elements moved to the heap, for the arena to free.
  Container* nextMoved = nullptr;
  bool isList = true;

  ReplyArena* arena() const noexcept;
  // Before the first change of a reply's container: its elements move to the heap.
  void ownItems(std::size_t elementBytes);
  // Room for `needed` elements on the heap (moved there first if they are still in the arena).
  void growElements(std::size_t needed, std::size_t elementBytes);
  // Frees heap elements already destroyed; arena elements stay with their arena.
  void freeElements() noexcept;
  // `v` put into `slot` (a value of this container, destroyed first), as it is stored here.
  void place(Value& slot, Value& v);
  // Frees the heap elements of a container of a released arena.
  static void freeMoved(Container* c) noexcept;
};

}  // namespace detail

// A list: a std::vector-like sequence of values shared by every value that holds it.
class List : private detail::Container {
 public:
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const Value* begin() const { return data(); }
  const Value* end() const { return data() + count; }
  const Value* data() const { return static_cast<const Value*>(elements); }
  const Value& operator[](std::size_t i) const { return data()[i]; }
  // Throws std::out_of_range past the end, as std::vector's does.
  const Value& at(std::size_t i) const;
  const Value& front() const { return data()[0]; }
  const Value& back() const { return data()[count - 1]; }

  void push_back(Value v);
  void insert(std::size_t index, Value v);
  void set(std::size_t index, Value v);  // out of range: std::out_of_range
  void erase(std::size_t index);
  void pop_back() { erase(count - 1); }
  void clear();
  void reserve(std::size_t n);

 private:
  friend class Value;
  friend class detail::ValueBuilder;
  friend struct detail::Container;
  List() { isList = true; }
  Value* mutableData() { return static_cast<Value*>(elements); }
  void destroyItems() noexcept;
};

// A dictionary key: a text held like a value's (shared between replies for the server's field
// names). Reads as a std::string_view.
class Key {
 public:
  Key() = default;
  explicit Key(std::string_view s) : text_(s) {}
  std::string_view view() const { return text_.text(); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  // The key as a text value.
  const Value& value() const { return text_; }
  bool empty() const { return view().empty(); }
  std::size_t size() const { return view().size(); }
  const char* data() const { return view().data(); }
  friend bool operator==(const Key& a, const Key& b) { return a.view() == b.view(); }
  friend bool operator==(const Key& a, std::string_view b) { return a.view() == b; }
  friend auto operator<=>(const Key& a, std::string_view b) { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& out, const Key& k);

 private:
  friend class Dict;
  friend class detail::ValueBuilder;
  Value text_;
};
static_assert(sizeof(Key) == 16);

struct Field {
  Key first;
  Value second;
};
static_assert(sizeof(Field) == 32);

// A dictionary that keeps its keys in insertion order (so JSON output and dumps are stable)
// with hashed look-up past a few dozen keys.
class Dict : private detail::Container {
 public:
  // Absent when the key is not there.
  Value get(std::string_view key) const;
  // The value at the key, or nullptr; valid until the dictionary changes.
  const Value* find(std::string_view key) const;
  bool contains(std::string_view key) const { return position(key) != kNone; }
  // Sets a key; an absent value removes it.
  void set(std::string_view key, Value v);
  void remove(std::string_view key);
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::span<const Field> items() const { return {fields(), count}; }
  std::vector<std::string> keys() const;
  void reserve(std::size_t n);

 private:
  friend class Value;
  friend class detail::ValueBuilder;
  friend struct detail::Container;
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Up to this many keys a search in order beats hashing the key (most records of a reply).
  static constexpr std::size_t kLinearLimit = 24;

  Dict() { isList = false; }
  const Field* fields() const { return static_cast<const Field*>(elements); }
  Field* mutableFields() { return static_cast<Field*>(elements); }
  std::uint32_t position(std::string_view key) const;
  void rebuildSlots();
  void insertSlot(std::uint32_t index);
  void destroyItems() noexcept;

  // Open-addressing table of positions + 1 (0 is empty), kept only past kLinearLimit keys;
  // small dictionaries are searched in order. On the heap, or in the arena for a parsed
  // dictionary not changed since.
  std::uint32_t* slots_ = nullptr;
  std::uint32_t slotCount_ = 0;
  bool slotsInArena_ = false;
};

}  // namespace fm
