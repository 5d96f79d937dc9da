#include "platform/foundation/value.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <ctime>

#include "platform/foundation/json.h"

namespace fm {

namespace {

const std::string kEmptyText;
const ListRef kNoList;
const DictRef kNoDict;
const ObjectRef kNoObject;
const BytesRef kNoBytes;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads a number from the start of a text the way a phone's text class does: leading white space,
// an optional sign, then digits (with a fraction and exponent for floating point).
double leadingDouble(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  const char* begin = s.c_str() + i;
  char* end = nullptr;
  double d = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(d)) return std::isfinite(d) ? 0 : d;
  return d;
}

long long leadingInt(const std::string& s) {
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
    if (v > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

std::size_t utf16Length(const std::string& s) {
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
std::atomic<Date::Source> dateSource{nullptr};
}

Date Date::systemNow() {
  using namespace std::chrono;
  return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

Date Date::now() {
  if (Source source = dateSource.load()) return Date{source()};
  return systemNow();
}

void Date::setSource(Source source) { dateSource.store(source); }

Value Value::null() {
  Value v;
  v.kind_ = Kind::Null;
  return v;
}

// Constructs this value's member from `other`'s, copied or moved as `other` is passed.
template <class Other>
void Value::adopt(Other&& other) {
  kind_ = other.kind_;
  holds_ = other.holds_;
  switch (holds_) {
    case Holds::Scalar:
      // i_ and d_ share their bytes: whichever was written is copied.
      std::memcpy(&i_, &other.i_, sizeof i_);
      break;
    case Holds::ShortText:
      new (&shortText_) std::string(std::forward<Other>(other).shortText_);
      break;
    case Holds::LongText:
      new (&longText_) std::shared_ptr<const std::string>(std::forward<Other>(other).longText_);
      break;
    case Holds::Data:
      new (&data_) BytesRef(std::forward<Other>(other).data_);
      break;
    case Holds::List:
      new (&list_) ListRef(std::forward<Other>(other).list_);
      break;
    case Holds::Dict:
      new (&dict_) DictRef(std::forward<Other>(other).dict_);
      break;
    case Holds::Object:
      new (&object_) ObjectRef(std::forward<Other>(other).object_);
      break;
  }
}

void Value::copyFrom(const Value& other) { adopt(other); }

// What was moved from keeps its kind and stays valid (an empty text, a null pointer), as the
// members' own moves leave them.
void Value::moveFrom(Value& other) noexcept { adopt(std::move(other)); }

void Value::destroyHeld() noexcept {
  using std::string;
  using TextRef = std::shared_ptr<const std::string>;
  switch (holds_) {
    case Holds::Scalar:
      break;
    case Holds::ShortText:
      shortText_.~string();
      break;
    case Holds::LongText:
      longText_.~TextRef();
      break;
    case Holds::Data:
      data_.~BytesRef();
      break;
    case Holds::List:
      list_.~ListRef();
      break;
    case Holds::Dict:
      dict_.~DictRef();
      break;
    case Holds::Object:
      object_.~ObjectRef();
      break;
  }
  holds_ = Holds::Scalar;
  i_ = 0;
}

Value::Value(const char* s) : Value(std::string(s ? s : "")) {}
Value::Value(std::string s) : kind_(Kind::String) {
  // Within the library's small-string buffer a copy is cheaper than a shared allocation.
  if (s.size() <= 15) {
    holds_ = Holds::ShortText;
    new (&shortText_) std::string(std::move(s));
  } else {
    holds_ = Holds::LongText;
    new (&longText_) std::shared_ptr<const std::string>(std::make_shared<const std::string>(std::move(s)));
  }
}
Value::Value(Bytes bytes) : kind_(Kind::Data), holds_(Holds::Data) {
  new (&data_) BytesRef(std::make_shared<const Bytes>(std::move(bytes)));
}
Value::Value(BytesRef bytes) : i_(0) {
  if (!bytes) return;
  kind_ = Kind::Data;
  holds_ = Holds::Data;
  new (&data_) BytesRef(std::move(bytes));
}
Value::Value(ListRef list) : i_(0) {
  if (!list) return;
  kind_ = Kind::List;
  holds_ = Holds::List;
  new (&list_) ListRef(std::move(list));
}
Value::Value(DictRef dict) : i_(0) {
  if (!dict) return;
  kind_ = Kind::Dict;
  holds_ = Holds::Dict;
  new (&dict_) DictRef(std::move(dict));
}
Value::Value(ObjectRef object) : i_(0) {
  if (!object) return;
  kind_ = Kind::Object;
  holds_ = Holds::Object;
  new (&object_) ObjectRef(std::move(object));
}

Value Value::newList() { return Value(std::make_shared<List>()); }
Value Value::newDict() { return Value(std::make_shared<Dict>()); }

Value Value::list(std::initializer_list<Value> items) { return Value(std::make_shared<List>(items)); }

Value Value::dict(std::initializer_list<std::pair<std::string, Value>> items) {
  return Value(std::make_shared<Dict>(items));
}

long long Value::intValue() const {
  switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
      return i_;
    case Kind::Double:
      if (!std::isfinite(d_)) return 0;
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
  const std::string& whole = text();
  if (separator.empty()) {
    out.append(Value(whole));
    return out;
  }
  std::size_t from = 0;
  for (std::size_t at = whole.find(separator); at != std::string::npos; at = whole.find(separator, from)) {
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
      const std::string& s = text();
      std::size_t i = 0;
      while (i < s.size() && isSpace(s[i])) ++i;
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

const std::string& Value::text() const {
  if (holds_ == Holds::ShortText) return shortText_;
  if (holds_ == Holds::LongText) return *longText_;
  return kEmptyText;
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
      return text();
    case Kind::Date: {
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
        if (i && i % 4 == 0) out += ' ';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
      }
      return out + ">";
    }
    case Kind::List:
    case Kind::Dict:
    case Kind::Object:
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

const ListRef& Value::listRef() const { return holds_ == Holds::List ? list_ : kNoList; }

const DictRef& Value::dictRef() const { return holds_ == Holds::Dict ? dict_ : kNoDict; }

const ObjectRef& Value::objectRef() const { return holds_ == Holds::Object ? object_ : kNoObject; }

const BytesRef& Value::dataRef() const { return holds_ == Holds::Data ? data_ : kNoBytes; }

std::size_t Value::count() const {
  if (holds_ == Holds::List) return list_->size();
  if (holds_ == Holds::Dict) return dict_->size();
  return 0;
}

Value Value::at(std::size_t index) const {
  if (holds_ != Holds::List) return {};
  const List& l = *list_;
  return index < l.size() ? l[index] : Value();
}

Value Value::last() const {
  if (holds_ != Holds::List) return {};
  const List& l = *list_;
  return l.empty() ? Value() : l.back();
}

Value Value::valueForKey(std::string_view key) const {
  if (holds_ == Holds::Dict) return dict_->get(key);
  if (holds_ == Holds::Object) return object_->valueForKey(key);
  return {};
}

void Value::append(Value v) const {
  if (holds_ == Holds::List) list_->push_back(std::move(v));
}

void Value::set(std::string key, Value v) const {
  if (holds_ == Holds::Dict) dict_->set(std::move(key), std::move(v));
}

bool operator==(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.isNumber() && b.isNumber()) {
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
      for (const auto& [k, v] : x.items())
        if (!(y.get(k) == v)) return false;
      return true;
    }
    case K::Object:
      return a.objectRef() == b.objectRef();
    default:
      return false;
  }
}

Value Value::deepCopy() const {
  if (kind_ == Kind::List) {
    auto copy = std::make_shared<List>();
    copy->reserve(count());
    for (const Value& v : *listRef()) copy->push_back(v.deepCopy());
    return Value(copy);
  }
  if (kind_ == Kind::Dict) {
    auto copy = std::make_shared<Dict>();
    for (const auto& [k, v] : dictRef()->items()) copy->set(k, v.deepCopy());
    return Value(copy);
  }
  return *this;
}

Dict::Dict(std::initializer_list<std::pair<std::string, Value>> items) {
  for (const auto& [k, v] : items) set(k, v);
}

std::size_t Dict::find(std::string_view key) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].first == key) return i;
    return std::string::npos;
  }
  std::size_t mask = slots_.size() - 1;
  for (std::size_t h = std::hash<std::string_view>{}(key)&mask;; h = (h + 1) & mask) {
    std::uint32_t slot = slots_[h];
    if (slot == 0) return std::string::npos;
    if (items_[slot - 1].first == key) return slot - 1;
  }
}

void Dict::insertSlot(std::size_t index) {
  std::size_t mask = slots_.size() - 1;
  std::size_t h = std::hash<std::string_view>{}(items_[index].first) & mask;
  while (slots_[h] != 0) h = (h + 1) & mask;
  slots_[h] = static_cast<std::uint32_t>(index + 1);
}

void Dict::rebuildSlots() {
  slots_.clear();
  if (items_.size() <= kLinearLimit) return;
  std::size_t capacity = 16;
  while (capacity < items_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  for (std::size_t i = 0; i < items_.size(); ++i) insertSlot(i);
}

Value Dict::get(std::string_view key) const {
  std::size_t i = find(key);
  return i == std::string::npos ? Value() : items_[i].second;
}

bool Dict::contains(std::string_view key) const { return find(key) != std::string::npos; }

void Dict::set(std::string key, Value v) {
  if (v.isAbsent()) {
    remove(key);
    return;
  }
  std::size_t i = find(key);
  if (i != std::string::npos) {
    items_[i].second = std::move(v);
    return;
  }
  items_.emplace_back(std::move(key), std::move(v));
  if (items_.size() <= kLinearLimit) return;
  if (slots_.empty() || items_.size() * 2 > slots_.size()) {
    rebuildSlots();
  } else {
    insertSlot(items_.size() - 1);
  }
}

void Dict::assign(std::vector<std::pair<std::string, Value>> items) {
  items_ = std::move(items);
  slots_.clear();
  bool repeated = false;
  bool anyAbsent = false;
  for (const auto& item : items_) anyAbsent |= item.second.isAbsent();
  if (items_.size() <= kLinearLimit) {
    for (std::size_t i = 1; i < items_.size() && !repeated; ++i)
      for (std::size_t j = 0; j < i && !repeated; ++j) repeated = items_[i].first == items_[j].first;
  } else {
    std::size_t capacity = 16;
    while (capacity < items_.size() * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < items_.size() && !repeated; ++i) {
      std::size_t h = std::hash<std::string_view>{}(items_[i].first) & mask;
      for (; slots_[h] != 0; h = (h + 1) & mask) {
        if (items_[slots_[h] - 1].first == items_[i].first) {
          repeated = true;
          break;
        }
      }
      slots_[h] = static_cast<std::uint32_t>(i + 1);
    }
  }
  if (!repeated && !anyAbsent) return;
  // Rare: set them one by one.
  std::vector<std::pair<std::string, Value>> given = std::move(items_);
  items_.clear();
  slots_.clear();
  items_.reserve(given.size());
  for (auto& [key, value] : given) set(std::move(key), std::move(value));
}

void Dict::remove(std::string_view key) {
  std::size_t i = find(key);
  if (i == std::string::npos) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  rebuildSlots();
}

std::vector<std::string> Dict::keys() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const auto& [k, v] : items_) out.push_back(k);
  return out;
}

}  // namespace fm
