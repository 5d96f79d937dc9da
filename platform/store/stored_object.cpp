#include "platform/store/stored_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/store/context.h"

namespace fm::store {

namespace {

auto findIndex(std::vector<std::pair<int, Value>>& values, int index) {
  return std::lower_bound(values.begin(), values.end(), index,
                          [](const std::pair<int, Value>& p, int i) { return p.first < i; });
}

// A text that is a whole number (spaces around it allowed), read exactly.
bool wholeNumber(const std::string& s, long long& out) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  std::size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  std::string t = s.substr(b, e - b + 1);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  out = v;
  return true;
}

bool decimalNumber(const std::string& s, double& out) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  std::size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  std::string t = s.substr(b, e - b + 1);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

const char* kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Absent:
      return "nothing";
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return "a boolean";
    case Value::Kind::Int:
      return "an integer";
    case Value::Kind::Double:
      return "a floating-point number";
    case Value::Kind::String:
      return "a text";
    case Value::Kind::Data:
      return "data";
    case Value::Kind::Date:
      return "a date";
    case Value::Kind::List:
      return "a list";
    case Value::Kind::Dict:
      return "a dictionary";
    case Value::Kind::Object:
      return "an object";
  }
  return "a value";
}

const char* typeName(AttributeType type) {
  switch (type) {
    case AttributeType::Integer:
      return "an integer";
    case AttributeType::Double:
      return "a floating-point";
    case AttributeType::Text:
      return "a text";
    case AttributeType::Data:
      return "a data";
    case AttributeType::JsonScalar:
      return "a number-or-text";
  }
  return "an";
}

Error refused(const Attribute& attribute, const Value& value) {
  return Error{"store", 21,
               std::string(kindName(value.kind())) + " does not fit " + typeName(attribute.type) +
                   " attribute \"" + attribute.name + "\""};
}

}  // namespace

Result<Value> coerceForAttribute(const Attribute& attribute, const Value& value) {
  if (value.isNothing()) return Value();
  switch (attribute.type) {
    case AttributeType::Integer:
      if (value.isInt() || value.isBool()) return Value(value.intValue());
      if (value.isDouble() && std::isfinite(value.doubleValue())) return Value(value.intValue());
      if (value.isString()) {
        long long v = 0;
        if (wholeNumber(value.text(), v)) return Value(v);
      }
      break;
    case AttributeType::Double:
      if (value.isNumber()) return Value(value.doubleValue());
      if (value.isString()) {
        double d = 0;
        if (decimalNumber(value.text(), d)) return Value(d);
      }
      break;
    case AttributeType::Text:
      if (value.isString()) return value;
      if (value.isBool()) return Value(value.boolValue() ? "1" : "0");
      if (value.isNumber()) return Value(value.description());
      break;
    case AttributeType::Data:
      if (value.isData()) return value;
      break;
    case AttributeType::JsonScalar:
      if (value.isString() || value.isInt() || value.isDouble()) return value;
      if (value.isBool()) return Value(value.boolValue() ? 1 : 0);
      break;
  }
  return refused(attribute, value);
}

StoredObject::StoredObject(const ObjectSeed& seed)
    : model_(seed.model),
      entity_(seed.entity),
      entityIndex_(seed.entityIndex),
      lock_(seed.lock),
      context_(seed.context) {}

ObjectID StoredObject::objectID() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return ObjectID{entityIndex_, row_};
}

bool StoredObject::isDeleted() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return deleted_;
}

void StoredObject::fireFaultLocked() const {
  if (!fault_) return;
  if (auto context = context_.lock()) {
    context->fulfill(*this);
  } else {
    fault_ = false;  // the context has gone: the record can no longer be read
  }
}

Value StoredObject::valueAtLocked(int index) const {
  fireFaultLocked();
  auto it = std::lower_bound(values_.begin(), values_.end(), index,
                             [](const std::pair<int, Value>& p, int i) { return p.first < i; });
  if (it != values_.end() && it->first == index) return it->second;
  return Value();
}

Value StoredObject::valueForKey(std::string_view key) const {
  int index = entity_->indexOf(key);
  if (index < 0) return Value();
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return valueAtLocked(index);
}

const std::vector<int>& StoredObject::positionsFor(KeyReader& reader) const {
  return reader.resolved(model_, entity_, [this](const std::string& key) { return entity_->indexOf(key); });
}

void StoredObject::prefetchKeys(KeyReader& reader) const {
  const std::vector<int>& positions = positionsFor(reader);
  int highest = -1;
  for (int p : positions) highest = std::max(highest, p);
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  // The entries up to the highest attribute asked for (the entry of attribute i is among the
  // first i + 1).
  std::size_t entries = std::min<std::size_t>(values_.size(), static_cast<std::size_t>(highest + 1));
  const char* from = reinterpret_cast<const char*>(values_.data());
  const char* to = reinterpret_cast<const char*>(values_.data() + entries);
  for (const char* p = from; p < to; p += 64) __builtin_prefetch(p);
}

void StoredObject::visitKeys(KeyReader& reader, KeyVisitor visit) const {
  const std::vector<int>& positions = positionsFor(reader);
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  fireFaultLocked();
  // values_ is sorted by attribute position with at most one entry each, so the entry of
  // attribute i is among the first i + 1; keys asked in the model's order are found in one walk
  // forwards, each search starting where the last one ended.
  static const Value kNone;
  auto from = values_.begin();
  int previous = -1;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    int index = positions[k];
    if (index < 0) {
      visit(k, kNone);
      continue;
    }
    if (index < previous) from = values_.begin();
    previous = index;
    std::size_t within = std::min<std::size_t>(values_.size(), static_cast<std::size_t>(index) + 1);
    auto limit = values_.begin() + static_cast<std::ptrdiff_t>(within);
    while (from < limit && from->first < index) ++from;
    visit(k, from != values_.end() && from->first == index ? from->second : kNone);
  }
}

std::vector<std::string> StoredObject::keys() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  fireFaultLocked();
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [index, value] : values_)
    out.push_back(entity_->attributes()[static_cast<std::size_t>(index)].name);
  return out;
}

Value StoredObject::dictionary() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  fireFaultLocked();
  Value dict = Value::newDict();
  for (const auto& [index, value] : values_)
    dict.set(entity_->attributes()[static_cast<std::size_t>(index)].name, value);
  return dict;
}

Status StoredObject::setValue(std::string_view key, const Value& value) {
  int index = entity_->indexOf(key);
  if (index < 0)
    return Error{"store", 20, "\"" + std::string(key) + "\" is not an attribute of " + entity_->name()};
  auto coerced = coerceForAttribute(entity_->attributes()[static_cast<std::size_t>(index)], value);
  if (!coerced.ok()) return coerced.error();
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  fireFaultLocked();
  auto it = findIndex(values_, index);
  bool present = it != values_.end() && it->first == index;
  if (coerced.value().isAbsent()) {
    if (!present) return Ok{};
    values_.erase(it);
  } else if (present) {
    if (it->second.kind() == coerced.value().kind() && it->second == coerced.value()) return Ok{};
    it->second = std::move(coerced.value());
  } else {
    values_.insert(it, {index, std::move(coerced.value())});
  }
  changed_ = true;
  if (auto context = context_.lock()) context->didChange(*this);
  return Ok{};
}

void StoredObject::setLoadedLocked(std::vector<std::pair<int, Value>> values) {
  values_ = std::move(values);
  fault_ = false;
}

}  // namespace fm::store
