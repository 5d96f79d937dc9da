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
bool wholeNumber(std::string_view s, long long& out) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  std::size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string_view::npos) return false;
  std::string t(s.substr(b, e - b + 1));
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  out = v;
  return true;
}

bool decimalNumber(std::string_view s, double& out) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  std::size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string_view::npos) return false;
  std::string t(s.substr(b, e - b + 1));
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
  if (packed_) {
    values_ = packed_.values();
    packed_ = detail::PackedRow();
    return;
  }
  fulfillLocked();
}

void StoredObject::fulfillLocked() const {
  if (!fault_) return;
  if (auto context = context_.lock()) {
    context->fulfill(*this);
  } else {
    fault_ = false;  // the context has gone: the record can no longer be read
  }
}

void StoredObject::fireFault() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  fireFaultLocked();
}

Value StoredObject::peekLocked(int index) const {
  if (packed_) return packed_.valueAt(index);
  return valueAtLocked(index);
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
  // A record read from its row stays there: making all its values for one of them would take
  // several times the row's memory, for every place a search or a list reads.
  return peekLocked(index);
}

const std::vector<int>& StoredObject::positionsFor(KeyReader& reader) const {
  return reader.resolved(model_, entity_, [this](const std::string& key) { return entity_->indexOf(key); });
}

void StoredObject::prefetchKeys(KeyReader& reader) const {
  const std::vector<int>& positions = positionsFor(reader);
  int highest = -1;
  for (int p : positions) highest = std::max(highest, p);
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (packed_) {
    // The row's entries (eight bytes a column held) and the first texts after them.
    const char* row = static_cast<const char*>(packed_.data());
    for (int line = 0; line < 8; ++line) __builtin_prefetch(row + 64 * line);
    return;
  }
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
  static const Value kNone;
  if (packed_) {
    for (std::size_t k = 0; k < positions.size(); ++k) {
      if (positions[k] < 0) {
        visit(k, kNone);
        continue;
      }
      const Value value = packed_.valueAt(positions[k]);
      visit(k, value);
    }
    return;
  }
  fulfillLocked();
  // values_ is sorted by attribute position with at most one entry each, so the entry of
  // attribute i is among the first i + 1; keys asked in the model's order are found in one walk
  // forwards, each search starting where the last one ended.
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

void StoredObject::visitTextKeys(KeyReader& reader, TextVisitor visit) const {
  positionsFor(reader);
  const std::vector<int>& keyAt = reader.keysByPosition(entity_);
  auto keyOf = [&keyAt](int attribute) {
    return static_cast<std::size_t>(attribute) < keyAt.size() ? keyAt[static_cast<std::size_t>(attribute)] : -1;
  };
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (packed_) {
    packed_.forEachText(keyAt.size(), [&](int attribute, std::string_view text) {
      if (int k = keyOf(attribute); k >= 0) visit(static_cast<std::size_t>(k), text);
    });
    return;
  }
  fulfillLocked();
  for (const auto& [index, value] : values_) {
    if (!value.isString()) continue;
    if (int k = keyOf(index); k >= 0) visit(static_cast<std::size_t>(k), value.text());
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
    // A record outlives the reply its values came in by far: it keeps copies, not the reply.
    it->second = coerced.value().withoutReply();
  } else {
    values_.insert(it, {index, coerced.value().withoutReply()});
  }
  changed_ = true;
  copyToColumnsLocked();
  if (auto context = context_.lock()) context->didChange(*this);
  return Ok{};
}

void StoredObject::setLoadedLocked(std::vector<std::pair<int, Value>> values) {
  values_ = std::move(values);
  packed_ = detail::PackedRow();
  fault_ = false;
  copyToColumnsLocked();
}

void StoredObject::setPackedLocked(detail::PackedRow row) {
  values_.clear();
  packed_ = std::move(row);
  fault_ = false;
  copyToColumnsLocked();
}

void StoredObject::copyToColumnsLocked() const {
  if (columns_) columns_->copyRowLocked(columnsSlot_, *this);
}

StoredKeyColumns::StoredKeyColumns(std::shared_ptr<std::recursive_mutex> lock, std::shared_ptr<const Model> model,
                                   const Entity* entity, std::vector<std::string> keys)
    : lock_(std::move(lock)), model_(std::move(model)), entity_(entity), keys_(std::move(keys)) {
  positions_.reserve(keys_.size());
  for (const std::string& key : keys_) positions_.push_back(entity_ ? entity_->indexOf(key) : -1);
  sharedTexts_.resize(keys_.size());
  manyTexts_.assign(keys_.size(), 0);
}

void StoredKeyColumns::sizeLocked(std::size_t rows) {
  objects_.resize(rows);
  cells_.resize(rows * keys_.size());
  current_.assign(rows, 0);
}

std::size_t StoredKeyColumns::stageLocked(const std::shared_ptr<StoredKeyColumns>& self,
                                          const std::shared_ptr<StoredObject>& object) {
  const std::size_t slot = slotRow_.size();
  slotRow_.push_back(kNoRow);
  stagedObjects_.emplace_back(object);
  stagedCells_.resize(stagedCells_.size() + keys_.size());
  object->fulfillLocked();
  copyValuesLocked(stagedCells_.data() + slot * keys_.size(), *object);
  // Its older copy (in an older table, or in this one for a record given twice) stops
  // answering: only one copy follows a record's changes.
  if (object->columns_) {
    StoredKeyColumns& older = *object->columns_;
    std::size_t& row = older.slotRow_[object->columnsSlot_];
    if (row != kNoRow && row != kLeftSlot) older.current_[row] = 0;
    if (row == kNoRow) row = kLeftSlot;
  }
  object->columns_ = self;
  object->columnsSlot_ = slot;
  return slot;
}

void StoredKeyColumns::placeLocked(std::size_t row, std::size_t slot) {
  const std::size_t width = keys_.size();
  objects_[row] = std::move(stagedObjects_[slot]);
  std::move(stagedCells_.begin() + static_cast<std::ptrdiff_t>(slot * width),
            stagedCells_.begin() + static_cast<std::ptrdiff_t>((slot + 1) * width),
            cells_.begin() + static_cast<std::ptrdiff_t>(row * width));
  current_[row] = slotRow_[slot] != kLeftSlot;
  slotRow_[slot] = row;
}

void StoredKeyColumns::addLocked(const std::shared_ptr<StoredKeyColumns>& self,
                                 const std::shared_ptr<StoredObject>& object, std::size_t row) {
  if (!object || object->lock_ != lock_ || object->entity_ != entity_) {
    objects_[row] = object;
    return;
  }
  placeLocked(row, stageLocked(self, object));
}

void StoredKeyColumns::endStagingLocked() {
  stagedObjects_ = {};
  stagedCells_ = {};
}

void StoredKeyColumns::copyRowLocked(std::size_t slot, const StoredObject& object) {
  const std::size_t row = slotRow_[slot];
  if (row == kNoRow || row == kLeftSlot) {
    copyValuesLocked(stagedCells_.data() + slot * keys_.size(), object);
    return;
  }
  copyValuesLocked(cells_.data() + row * keys_.size(), object);
  current_[row] = 1;
}

const Value& StoredKeyColumns::sharedText(std::size_t key, const Value& text) {
  if (manyTexts_[key]) return text;
  std::vector<Value>& shared = sharedTexts_[key];
  for (const Value& known : shared)
    if (known.text() == text.text()) return known;
  if (shared.size() == kSharedTexts) {
    manyTexts_[key] = 1;
    shared.clear();
    return text;
  }
  shared.push_back(text);
  return shared.back();
}

Value StoredKeyColumns::sharedText(std::size_t key, std::string_view text) {
  // A text that fits in a value costs nothing to make.
  if (manyTexts_[key] || text.size() <= 12) return Value(text);
  for (const Value& known : sharedTexts_[key])
    if (known.text() == text) return known;
  return sharedText(key, Value(text));
}

void StoredKeyColumns::copyValuesLocked(Value* cells, const StoredObject& object) {
  static const Value kNothing;
  if (object.packed_) {
    // Only the keys' columns are made into values.
    for (std::size_t k = 0; k < positions_.size(); ++k) {
      const int index = positions_[k];
      std::string_view text;
      if (index < 0)
        cells[k] = kNothing;
      else if (object.packed_.textAt(index, text))
        cells[k] = sharedText(k, text);
      else
        cells[k] = object.packed_.valueAt(index);
    }
    return;
  }
  const auto& values = object.values_;
  for (std::size_t k = 0; k < positions_.size(); ++k) {
    const int index = positions_[k];
    auto it = std::lower_bound(values.begin(), values.end(), index,
                               [](const std::pair<int, Value>& p, int i) { return p.first < i; });
    const Value& value = index >= 0 && it != values.end() && it->first == index ? it->second : kNothing;
    cells[k] = value.isString() ? sharedText(k, value) : value;
  }
}

void StoredKeyColumns::visitHeld(const std::vector<Value>& records, const KeyReader& reader, RowVisitor visit,
                                 std::vector<std::size_t>& missed) const {
  // Each of the reader's keys as a column; a key the table lacks leaves every record to the
  // reader.
  std::vector<std::size_t> column(reader.size());
  bool every = true;
  for (std::size_t k = 0; k < reader.size(); ++k) {
    auto found = std::find(keys_.begin(), keys_.end(), reader.keys()[k]);
    every = every && found != keys_.end();
    column[k] = static_cast<std::size_t>(found - keys_.begin());
  }
  auto same = [](const std::weak_ptr<const Object>& copied, const Value& record) {
    if (!record.isObject()) return false;
    const ObjectRef& object = record.objectRef();
    return object && !copied.owner_before(object) && !object.owner_before(copied);
  };
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  const std::size_t rows = objects_.size();
  // Where the table's first row stands in the list (a load appends to what the list held).
  std::size_t base = records.size();
  if (every && rows > 0) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (same(objects_[0], records[i])) {
        base = i;
        break;
      }
    }
  }
  const std::size_t width = keys_.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t row = i - base;
    if (i < base || row >= rows || !current_[row] || !same(objects_[row], records[i])) {
      missed.push_back(i);
      continue;
    }
    const Value* cells = cells_.data() + row * width;
    for (std::size_t k = 0; k < column.size(); ++k) visit(i, k, cells[column[k]]);
  }
}

}  // namespace fm::store
