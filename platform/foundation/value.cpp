/*
 * Implements the 16-byte dynamic Value and the lists and dictionaries it shares. A Value records
 * who keeps its pointee alive: nothing, a counted heap block, or a reply arena that it holds or
 * only borrows. Copies go through retainCopied and destruction through release. Lists and
 * dictionaries sit on Container, whose elements may start in a reply's arena and move to the heap
 * on their first change through ownItems. Every element written goes through place, which calls
 * storeInto so an arena's container never holds its own arena. Dictionaries search in order up to
 * kLinearLimit keys and use a linear-probing slot table past that.
 */
#include "platform/foundation/value.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <ctime>

#include "platform/foundation/json.h"
#include "platform/foundation/reply_arena.h"

namespace fm {

namespace {

// Returned by reference from objectRef and dataRef for other kinds, so the references they give
// stay valid for the whole run.
const ObjectRef kNoObject;
const BytesRef kNoBytes;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads a number from the start of a text the way a phone's text class does: leading white space,
// an optional sign, then digits (with a fraction and exponent for floating point).
double leadingDouble(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  // strtod reads up to a NUL: the text is copied with one (on the stack when it is short).
  char buffer[64];
  std::string longer;
  std::string_view rest = text.substr(i);
  const char* begin = buffer;
  // A text shorter than 64 bytes fits with its NUL in the stack buffer: 63 bytes fill indices 0 to
  // 62 and the NUL goes at 63.
  if (rest.size() < sizeof buffer) {
    std::memcpy(buffer, rest.data(), rest.size());
    buffer[rest.size()] = 0;
  } else {
    longer.assign(rest);
    begin = longer.c_str();
  }
  char* end = nullptr;
  double d = std::strtod(begin, &end);
  // With no digits read, end stays at begin and d is 0, so 0 comes back. An infinity or NaN that
  // strtod read is returned as it is.
  if (end == begin || !std::isfinite(d)) return std::isfinite(d) ? 0 : d;
  return d;
}

// Stops at the first non-digit and saturates instead of wrapping: "12abc" gives 12, "  -7" gives
// -7, and a text with no digits gives 0.
long long leadingInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int digit = s[i] - '0';
    // This tests whether v * 10 + digit would pass INT64_MAX before computing it. With v =
    // 922337203685477580, digit 7 still fits and gives INT64_MAX exactly, while digit 8 saturates.
    if (v > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

// The lead byte gives the sequence length. A 4-byte sequence counts as two UTF-16 units, any other
// as one, and stray continuation or invalid bytes count one each: "é€😀" gives 4.
std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

std::string formatDouble(double d) {
  // Whole numbers under 1e15 print with no fraction or exponent, so 3.0 gives "3".
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // Prefer the shortest text that reads back the same.
  for (int precision = 1; precision <= 17; ++precision) {
    char shorter[32];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
    if (std::strtod(shorter, nullptr) == d) return shorter;
  }
  return buf;
}

}  // namespace

namespace {
// Atomic, so a source installed on one thread is seen by now() on another; null means the system
// clock.
std::atomic<Date::Source> dateSource{nullptr};
}

Date Date::systemNow() {
  using namespace std::chrono;
  // Fractional seconds are kept in the double.
  return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

Date Date::now() {
  // Loaded once, so the pointer tested is the one called even if setSource runs at the same time.
  if (Source source = dateSource.load()) return Date{source()};
  return systemNow();
}

void Date::setSource(Source source) { dateSource.store(source); }

namespace detail {

// Data and objects: shared pointers of their own, behind one counted box.
struct SharedBox : Counted {
  // Only one of the two is set, by the Bytes/BytesRef or ObjectRef constructor; the box gives both
  // kinds the same Counted header that release works through.
  BytesRef data;
  ObjectRef object;
};

namespace {

// A heap text: its count, then its bytes (the value points at the bytes).
constexpr std::size_t kTextHeader = 8;
static_assert(sizeof(Counted) <= kTextHeader);

// Undoes the constructor's block + kTextHeader, from the text pointer back to its count.
Counted* textBlock(const char* text) { return reinterpret_cast<Counted*>(const_cast<char*>(text) - kTextHeader); }

}  // namespace

// Only a container flagged kInArena asks ReplyArena::of; any other has no arena.
ReplyArena* Container::arena() const noexcept { return (flags & kInArena) != 0 ? ReplyArena::of(this) : nullptr; }

// The arena's elements are copied as bytes, without retaining anything. They counted nothing in
// the arena and still count nothing, so the copy keeps the books right.
void Container::ownItems(std::size_t elementBytes) {
  if ((flags & kArenaItems) == 0) return;
  // At least 4, so the next few pushes do not each reallocate.
  std::size_t capacityNow = std::max<std::size_t>(count, 4);
  void* heap = std::malloc(capacityNow * elementBytes);
  if (heap == nullptr) throw std::bad_alloc();
  if (count != 0) std::memcpy(heap, elements, count * elementBytes);
  elements = heap;
  capacity = static_cast<std::uint32_t>(capacityNow);
  flags &= ~kArenaItems;
  if (!isList) {
    Dict* dict = static_cast<Dict*>(this);
    // slots_ is nulled and slotsInArena_ cleared first, so the free inside rebuildSlots sees
    // nullptr and never touches arena memory; the table is rebuilt on the heap.
    if (dict->slotsInArena_) {
      dict->slots_ = nullptr;
      dict->slotCount_ = 0;
      dict->slotsInArena_ = false;
      dict->rebuildSlots();
    }
  }
  // Registered so that when the arena is freed it frees these heap elements through freeMoved.
  arena()->addMoved(this);
}

void Container::growElements(std::size_t needed, std::size_t elementBytes) {
  ownItems(elementBytes);
  if (needed <= capacity) return;
  // Keeps the doubled capacity within the 32-bit capacity field.
  if (needed > UINT32_MAX / 2) throw std::length_error("a container of more than 2 billion elements");
  // Doubling: with capacity 4 and 5 needed, the new capacity is max(5, 8, 4) = 8.
  std::size_t next = std::max<std::size_t>({needed, std::size_t{capacity} * 2, 4});
  // Values and fields hold no pointer to themselves: they move as bytes.
  void* moved = std::realloc(elements, next * elementBytes);
  if (moved == nullptr) throw std::bad_alloc();
  elements = moved;
  capacity = static_cast<std::uint32_t>(next);
}

void Container::freeElements() noexcept {
  if ((flags & kArenaItems) != 0) return;  // nothing counted, freed with the arena
  std::free(elements);
  elements = nullptr;
  capacity = 0;
}

void Container::place(Value& slot, Value& v) {
  // Converted for this container's arena before anything changes, so if it throws the slot is
  // untouched.
  v.storeInto(arena());
  // Placed as it is: a value borrowed by this arena's container must stay borrowed.
  slot.destroy();
  slot.bits(v);
  // v is left absent, so its destructor releases nothing: the count now belongs to the slot.
  v.clearBits();
}

void Container::freeMoved(Container* c) noexcept {
  if (c->isList) {
    static_cast<List*>(c)->destroyItems();
  } else {
    static_cast<Dict*>(c)->destroyItems();
  }
}

}  // namespace detail

std::ostream& operator<<(std::ostream& out, const Key& k) { return out << k.view(); }

// ---- values ----

Value Value::null() {
  // Inline texts overlay length_ and the union, starting at byte 4 of the value.
  static_assert(offsetof(Value, length_) == kInlineOffset, "inline texts start at length_");
  Value v;
  v.kind_ = Kind::Null;
  return v;
}

Value::Value(std::string_view s) : kind_(Kind::String), i_(0) {
  if (s.size() > UINT32_MAX) throw std::length_error("a text longer than 4 GB");
  // Up to 12 bytes stay inline with no allocation.
  if (s.size() <= kInlineBytes) {
    setInline(s);
    return;
  }
  length_ = static_cast<std::uint32_t>(s.size());
  // A 20-byte text takes a 28-byte block: the 8-byte header, then the bytes with no NUL after
  // them.
  char* block = static_cast<char*>(std::malloc(detail::kTextHeader + s.size()));
  if (block == nullptr) throw std::bad_alloc();
  // The count starts at 1, which is this value's reference.
  new (block) detail::Counted();
  std::memcpy(block + detail::kTextHeader, s.data(), s.size());
  own_ = Own::Heap;
  text_ = block + detail::kTextHeader;
}

Value::Value(Bytes bytes) : kind_(Kind::Data), own_(Own::Heap), i_(0) {
  box_ = new detail::SharedBox();
  box_->data = std::make_shared<const Bytes>(std::move(bytes));
}

Value::Value(BytesRef bytes) : i_(0) {
  // A null pointer gives an absent value, not empty data; the object constructor below does the
  // same.
  if (!bytes) return;
  kind_ = Kind::Data;
  own_ = Own::Heap;
  box_ = new detail::SharedBox();
  box_->data = std::move(bytes);
}

Value::Value(ObjectRef object) : i_(0) {
  if (!object) return;
  kind_ = Kind::Object;
  own_ = Own::Heap;
  box_ = new detail::SharedBox();
  box_->object = std::move(object);
}

// Runs after a bitwise copy. A heap value bumps the count of its block, found by kind. An arena
// value or a borrowed one takes a hold on the whole reply and becomes Arena, which is how an
// element handed out of a reply keeps that reply alive.
void Value::retainCopied() noexcept {
  switch (own_) {
    case Own::None:
      return;
    case Own::Heap: {
      detail::Counted* block = kind_ == Kind::String ? detail::textBlock(text_)
                               : kind_ == Kind::List ? static_cast<detail::Counted*>(list_)
                               : kind_ == Kind::Dict ? static_cast<detail::Counted*>(dict_)
                                                     : static_cast<detail::Counted*>(box_);
      block->refs.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    case Own::Arena:
    case Own::Borrowed:
      ReplyArena::of(pointee())->retain();
      own_ = Own::Arena;
      return;
  }
}

// destroy calls this only for Heap and Arena, so a borrowed value never releases. The last holder
// of a heap list or dictionary destroys its items before deleting it; acq_rel makes other holders'
// writes visible before the free.
void Value::release() noexcept {
  if (own_ == Own::Arena) {
    ReplyArena::of(pointee())->release();
    return;
  }
  switch (kind_) {
    case Kind::String: {
      detail::Counted* block = detail::textBlock(text_);
      if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Counted();
        std::free(block);
      }
      return;
    }
    case Kind::List:
      if (list_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        list_->destroyItems();
        delete list_;
      }
      return;
    case Kind::Dict:
      if (dict_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        dict_->destroyItems();
        delete dict_;
      }
      return;
    case Kind::Data:
    case Kind::Object:
      if (box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
      return;
    default:
      return;
  }
}

namespace {

// Deeper than any text the parser accepts (json::kMaxDepth): only a container that holds itself
// gets there.
constexpr int kMaxWalk = 2 * json::kMaxDepth;

// Whether the value, or anything in the heap lists and dictionaries it holds, holds `arena`.
bool holdsArena(const Value& v, const ReplyArena* arena, int depth) {
  // Past the limit the rest is treated as not holding the arena.
  if (depth > kMaxWalk) return false;
  // Only heap containers are walked; a value in some arena answers by comparing that arena.
  if (v.arena() != nullptr) return v.arena() == arena;
  if (const List* list = v.listRef()) {
    for (const Value& item : *list)
      if (holdsArena(item, arena, depth + 1)) return true;
  } else if (const Dict* dict = v.dictRef()) {
    // Keys are checked too, since a key's text can lie in an arena.
    for (const Field& f : dict->items())
      if (holdsArena(f.first.value(), arena, depth + 1) || holdsArena(f.second, arena, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// A copy of the lists and dictionaries that holds nothing of `arena` (its texts copied out); with
// no arena, a plain deep copy.
Value Value::detachedFrom(const ReplyArena* arena, int depth) const {
  // A container that holds itself is cut off here as null.
  if (depth > kMaxWalk) return Value::null();
  // Only texts of the given arena are copied into values of their own. With no arena, texts stay
  // shared.
  if (kind_ == Kind::String) return arena != nullptr && this->arena() == arena ? Value(text()) : *this;
  if (kind_ == Kind::List) {
    Value copy = newList();
    copy.list_->reserve(list_->size());
    for (const Value& item : *list_) copy.list_->push_back(item.detachedFrom(arena, depth + 1));
    return copy;
  }
  if (kind_ == Kind::Dict) {
    Value copy = newDict();
    copy.dict_->reserve(dict_->size());
    // set builds a new Key from the view, so every key is copied out, the arena's included.
    for (const Field& f : dict_->items()) copy.dict_->set(f.first.view(), f.second.detachedFrom(arena, depth + 1));
    return copy;
  }
  // Numbers, dates, data and objects come back as they are; data and objects stay shared.
  return *this;
}

void Value::storeInto(ReplyArena* arena) {
  // A heap container has no arena, so its values go in as they are.
  if (arena == nullptr) return;
  if (own_ == Own::Arena) {
    // The arena's own containers never hold their arena (it would never be freed). Were this
    // the arena's last holder (a reply stored into itself and dropped), the cycle is kept rather
    // than the arena freed under the caller.
    if (ReplyArena::of(pointee()) == arena && arena->holders() > 1) {
      arena->release();
      own_ = Own::Borrowed;
    }
    return;
  }
  // A list or dictionary of our own that holds something of the same reply (elements copied out
  // of it, say) would keep the reply alive from inside: it goes in as a copy holding none of it.
  if (own_ == Own::Heap && (kind_ == Kind::List || kind_ == Kind::Dict) && holdsArena(*this, arena, 0))
    *this = detachedFrom(arena, 0);
}

ReplyArena* Value::arena() const {
  // Inline, heap and plain values answer nullptr.
  return own_ == Own::Arena || own_ == Own::Borrowed ? ReplyArena::of(pointee()) : nullptr;
}

Value Value::newList() {
  Value v;
  v.kind_ = Kind::List;
  v.own_ = Own::Heap;
  v.list_ = new List();
  return v;
}

Value Value::newDict() {
  Value v;
  v.kind_ = Kind::Dict;
  v.own_ = Own::Heap;
  v.dict_ = new Dict();
  return v;
}

Value Value::list(std::initializer_list<Value> items) {
  Value v = newList();
  v.list_->reserve(items.size());
  // Each item is copied into the list, so push_back's place converts it as any stored value.
  for (const Value& item : items) v.list_->push_back(item);
  return v;
}

Value Value::dict(std::initializer_list<std::pair<std::string_view, Value>> items) {
  Value v = newDict();
  v.dict_->reserve(items.size());
  // Goes through Dict::set, so a repeated key keeps its first position with the later value, and
  // an absent item leaves the key out.
  for (const auto& [key, item] : items) v.dict_->set(key, item);
  return v;
}

long long Value::intValue() const {
  switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
      return i_;
    case Kind::Double:
      if (!std::isfinite(d_)) return 0;
      // 9.2e18 is just below 2^63, so the cast cannot overflow. Fractions truncate toward zero,
      // and dates fall to the default 0.
      if (d_ >= 9.2e18) return INT64_MAX;
      if (d_ <= -9.2e18) return INT64_MIN;
      return static_cast<long long>(d_);
    case Kind::String:
      return leadingInt(text());
    default:
      return 0;
  }
}

Value Value::componentsSeparatedByString(std::string_view separator) const {
  if (kind_ == Kind::Null) return newList();
  if (kind_ != Kind::String) return Value();
  Value out = newList();
  std::string_view whole = text();
  // An empty separator would match at every position, so the whole text comes back as one element.
  if (separator.empty()) {
    out.append(Value(whole));
    return out;
  }
  std::size_t from = 0;
  // "a,,b" split at ",": found at 1 gives "a", from 2 found at 2 gives "", then the tail gives
  // "b".
  for (std::size_t at = whole.find(separator); at != std::string_view::npos; at = whole.find(separator, from)) {
    out.append(Value(whole.substr(from, at - from)));
    from = at + separator.size();
  }
  out.append(Value(whole.substr(from)));
  return out;
}

double Value::doubleValue() const {
  switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
      return static_cast<double>(i_);
    case Kind::Double:
    // Dates read as their seconds here, though intValue gives 0 for them.
    case Kind::Date:
      return d_;
    case Kind::String:
      return leadingDouble(text());
    default:
      return 0;
  }
}

bool Value::boolValue() const {
  switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
      return i_ != 0;
    case Kind::Double:
      return d_ != 0;
    case Kind::String: {
      std::string_view s = text();
      std::size_t i = 0;
      while (i < s.size() && isSpace(s[i])) ++i;
      // " -007" skips the space, the sign and the zeros and reaches '7', so true. "0" is used up,
      // so false. "0.5" stops at '.', so false.
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < s.size() && s[i] == '0') ++i;
      if (i >= s.size()) return false;
      char c = s[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return false;
  }
}

std::string Value::description() const {
  switch (kind_) {
    case Kind::Absent:
      return "(null)";
    case Kind::Null:
      return "0(NSNull)";
    case Kind::Bool:
    case Kind::Int:
      return std::to_string(i_);
    case Kind::Double:
      return formatDouble(d_);
    case Kind::String:
      return std::string(text());
    case Kind::Date: {
      // floor rounds times before 1970 down: -0.5 becomes -1, 1969-12-31 23:59:59.
      std::time_t t = static_cast<std::time_t>(std::floor(d_));
      std::tm tm{};
      gmtime_r(&t, &tm);
      char buf[40];
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
      return buf;
    }
    case Kind::Data: {
      static const char* hex = "0123456789abcdef";
      std::string out = "<";
      const Bytes& b = *dataRef();
      for (std::size_t i = 0; i < b.size(); ++i) {
        // A space goes before every fourth byte after the first: five bytes print as "<01020304
        // 05>".
        if (i && i % 4 == 0) out += ' ';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
      }
      return out + ">";
    }
    case Kind::List:
    case Kind::Dict:
    case Kind::Object:
      // Objects are written through the JSON writer as well.
      return json::write(*this, json::Style::Compact);
  }
  return {};
}

std::size_t Value::length() const {
  switch (kind_) {
    case Kind::String:
      return utf16Length(text());
    case Kind::Data:
      return dataRef()->size();
    case Kind::List:
    case Kind::Dict:
      return count();
    default:
      return 0;
  }
}

const ObjectRef& Value::objectRef() const { return kind_ == Kind::Object ? box_->object : kNoObject; }

const BytesRef& Value::dataRef() const { return kind_ == Kind::Data ? box_->data : kNoBytes; }

std::size_t Value::count() const {
  if (kind_ == Kind::List) return list_->size();
  if (kind_ == Kind::Dict) return dict_->size();
  return 0;
}

Value Value::at(std::size_t index) const {
  if (kind_ != Kind::List) return {};
  // A copy: a borrowed element turns into one that holds its reply.
  return index < list_->size() ? (*list_)[index] : Value();
}

Value Value::last() const {
  if (kind_ != Kind::List) return {};
  return list_->empty() ? Value() : list_->back();
}

Value Value::valueForKey(std::string_view key) const {
  if (kind_ == Kind::Dict) return dict_->get(key);
  // The constructor never boxes a null object, so box_->object is set here.
  if (kind_ == Kind::Object) return box_->object->valueForKey(key);
  return {};
}

// const because it changes the shared container, not this value.
void Value::append(Value v) const {
  if (kind_ == Kind::List) list_->push_back(std::move(v));
}

void Value::set(std::string_view key, Value v) const {
  if (kind_ == Kind::Dict) dict_->set(key, std::move(v));
}

bool operator==(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.isNumber() && b.isNumber()) {
    // Bool counts as a number, so true == 1, and 1 == 1.0 through the doubles. Two integers
    // compare exactly, without going through double. NaN is never equal.
    if (a.kind_ == K::Double || b.kind_ == K::Double) return a.doubleValue() == b.doubleValue();
    return a.i_ == b.i_;
  }
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case K::Absent:
    case K::Null:
      return true;
    case K::String:
      return a.text() == b.text();
    case K::Date:
      return a.d_ == b.d_;
    case K::Data:
      return *a.dataRef() == *b.dataRef();
    case K::List: {
      const List& x = *a.listRef();
      const List& y = *b.listRef();
      if (&x == &y) return true;
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] == y[i])) return false;
      return true;
    }
    case K::Dict: {
      const Dict& x = *a.dictRef();
      const Dict& y = *b.dictRef();
      if (&x == &y) return true;
      if (x.size() != y.size()) return false;
      // Order does not matter: with equal sizes and unique keys, finding every key of x in y with
      // an equal value is enough.
      for (const Field& f : x.items()) {
        const Value* other = y.find(f.first);
        if (other == nullptr || !(*other == f.second)) return false;
      }
      return true;
    }
    case K::Object:
      return a.objectRef() == b.objectRef();
    default:
      return false;
  }
}

// No arena is given, so lists and dictionaries are copied while texts, data and objects stay
// shared.
Value Value::deepCopy() const { return detachedFrom(nullptr, 0); }

Value Value::withoutReply() const {
  if (own_ != Own::Arena && own_ != Own::Borrowed) return *this;
  return detachedFrom(arena(), 0);
}

// ---- lists ----

const Value& List::at(std::size_t i) const {
  if (i >= count) throw std::out_of_range("list index out of range");
  return data()[i];
}

void List::reserve(std::size_t n) { growElements(n, sizeof(Value)); }

void List::push_back(Value v) {
  // Computed in size_t so count + 1 cannot wrap. growElements also moves arena elements out first.
  growElements(std::size_t{count} + 1, sizeof(Value));
  // A blank value is constructed in the new slot so place can destroy it without effect.
  place(*new (mutableData() + count) Value(), v);
  ++count;
}

void List::insert(std::size_t index, Value v) {
  if (index > count) throw std::out_of_range("list index out of range");
  growElements(std::size_t{count} + 1, sizeof(Value));
  Value* d = mutableData();
  // Values move as bytes. The bits left at index are a duplicate of the element now at index + 1,
  // and they are overwritten without being destroyed.
  std::memmove(static_cast<void*>(d + index + 1), d + index, (count - index) * sizeof(Value));
  place(*new (d + index) Value(), v);
  ++count;
}

void List::set(std::size_t index, Value v) {
  if (index >= count) throw std::out_of_range("list index out of range");
  // Moves arena elements to the heap first, so the write never lands in arena memory.
  ownItems(sizeof(Value));
  place(mutableData()[index], v);
}

void List::erase(std::size_t index) {
  if (index >= count) throw std::out_of_range("list index out of range");
  ownItems(sizeof(Value));
  Value* d = mutableData();
  // Destroyed first; the bits left past the new count after the shift are never read.
  d[index].~Value();
  std::memmove(static_cast<void*>(d + index), d + index + 1, (count - index - 1) * sizeof(Value));
  --count;
}

void List::clear() {
  ownItems(sizeof(Value));
  Value* d = mutableData();
  // Taken out first: a value released here may reach this list again.
  std::uint32_t n = count;
  count = 0;
  for (std::uint32_t i = 0; i < n; ++i) d[i].~Value();
}

void List::destroyItems() noexcept {
  // Elements still in the arena count nothing and stay with it.
  if ((flags & kArenaItems) != 0) return;  // nothing counted, freed with the arena
  Value* d = mutableData();
  std::uint32_t n = count;
  count = 0;
  for (std::uint32_t i = 0; i < n; ++i) d[i].~Value();
  freeElements();
}

// ---- dictionaries ----

namespace {
std::size_t hashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

// Small dictionaries are searched in order. Past that, linear probing runs from hash & mask
// (slotCount_ is a power of two) and stops at the first empty slot; the table is kept at most half
// full, so one always exists.
std::uint32_t Dict::position(std::string_view key) const {
  const Field* f = fields();
  if (slots_ == nullptr) {
    for (std::uint32_t i = 0; i < count; ++i)
      if (f[i].first.view() == key) return i;
    return kNone;
  }
  std::size_t mask = slotCount_ - 1;
  for (std::size_t h = hashKey(key) & mask;; h = (h + 1) & mask) {
    std::uint32_t slot = slots_[h];
    if (slot == 0) return kNone;
    if (f[slot - 1].first.view() == key) return slot - 1;
  }
}

const Value* Dict::find(std::string_view key) const {
  std::uint32_t i = position(key);
  return i == kNone ? nullptr : &fields()[i].second;
}

Value Dict::get(std::string_view key) const {
  std::uint32_t i = position(key);
  return i == kNone ? Value() : fields()[i].second;
}

void Dict::insertSlot(std::uint32_t index) {
  std::size_t mask = slotCount_ - 1;
  std::size_t h = hashKey(fields()[index].first.view()) & mask;
  while (slots_[h] != 0) h = (h + 1) & mask;
  // Positions are stored plus one, because 0 marks an empty slot.
  slots_[h] = index + 1;
}

void Dict::rebuildSlots() {
  if (!slotsInArena_) std::free(slots_);
  slots_ = nullptr;
  slotCount_ = 0;
  slotsInArena_ = false;
  if (count <= kLinearLimit) return;
  std::uint32_t capacityNow = 16;
  while (capacityNow < std::size_t{count} * 2) capacityNow *= 2;
  slots_ = static_cast<std::uint32_t*>(std::calloc(capacityNow, sizeof(std::uint32_t)));
  if (slots_ == nullptr) throw std::bad_alloc();
  slotCount_ = capacityNow;
  for (std::uint32_t i = 0; i < count; ++i) insertSlot(i);
}

void Dict::reserve(std::size_t n) { growElements(n, sizeof(Field)); }

void Dict::set(std::string_view key, Value v) {
  if (v.isAbsent()) {
    remove(key);
    return;
  }
  std::uint32_t i = position(key);
  if (i != kNone) {
    // An existing key keeps its position; only its value is replaced.
    ownItems(sizeof(Field));
    place(mutableFields()[i].second, v);
    return;
  }
  // The key may point into this dictionary (a key read from it): copied before anything moves.
  Key newKey(key);
  growElements(std::size_t{count} + 1, sizeof(Field));
  Field* f = new (mutableFields() + count) Field();
  // The key's bits move into the new field, and clearing newKey keeps its destructor from
  // releasing them.
  f->first.text_.bits(newKey.text_);
  newKey.text_.clearBits();
  place(f->second, v);
  ++count;
  if (count <= kLinearLimit) return;
  // Rebuilt when the table would pass half full: the 25th key builds 64 slots, then each key goes
  // in by insertSlot until the 33rd, which rebuilds to 128.
  if (slots_ == nullptr || std::size_t{count} * 2 > slotCount_) {
    rebuildSlots();
  } else {
    insertSlot(count - 1);
  }
}

void Dict::remove(std::string_view key) {
  std::uint32_t i = position(key);
  if (i == kNone) return;
  ownItems(sizeof(Field));
  Field* f = mutableFields();
  Field gone;
  // After the shift, the bits at f[i] belong to the next field, so only gone owns the removed key
  // and value until it is destroyed on return.
  gone.first.text_.bits(f[i].first.text_);
  gone.second.bits(f[i].second);
  std::memmove(static_cast<void*>(f + i), f + i + 1, (count - i - 1) * sizeof(Field));
  --count;
  // Every later position moved down by one, so the table is rebuilt; at or under the limit this
  // just drops it.
  rebuildSlots();
  // Released last: what it holds may reach this dictionary again.
}

std::vector<std::string> Dict::keys() const {
  std::vector<std::string> out;
  out.reserve(count);
  for (const Field& f : items()) out.emplace_back(f.first.view());
  return out;
}

void Dict::destroyItems() noexcept {
  // Heap slots go even when the items stay in the arena; arena slots stay with the arena.
  if (!slotsInArena_) std::free(slots_);
  slots_ = nullptr;
  slotCount_ = 0;
  slotsInArena_ = false;
  if ((flags & kArenaItems) != 0) return;
  Field* f = mutableFields();
  std::uint32_t n = count;
  count = 0;
  for (std::uint32_t i = 0; i < n; ++i) f[i].~Field();
  freeElements();
}

}  // namespace fm
