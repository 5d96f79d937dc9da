#include "platform/store/context.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/store/detail/database.h"
#include "platform/store/detail/packed_row.h"

namespace fm::store {

using detail::quoted;

// A row's value of the sort key, in SQLite's order of kinds (nothing, numbers, texts, data); a
// text's or data's bytes lie in the fetch's one buffer of sort keys, side by side, so that
// sorting many rows compares bytes close together rather than scattered over the records.
struct SortKey {
  int rank = 0;
  double number = 0;
  std::size_t at = 0, length = 0;
};

struct Context::Row {
  ObjectID id;
  std::size_t slot = StoredKeyColumns::kNoRow;  // the record's copy staged by the fetch
  StoredObjectRef object;
  Value dictionary;
  SortKey sortKey;
};

namespace {

Error noStore() { return Error{"store", 3, "no store"}; }

// SQLite's order of values: nothing, then numbers, then texts (byte order), then data.
int rank(const Value& v) {
  if (v.isNothing()) return 0;
  if (v.isNumber()) return 1;
  if (v.isString()) return 2;
  return 3;
}

// The sort key of a text (rank 2) or data (rank 3), its bytes appended to `bytes`.
SortKey bytesKey(int rank, std::string_view of, std::string& bytes) {
  SortKey key{rank, 0, bytes.size(), of.size()};
  bytes += of;
  return key;
}

// The sort key of a value, its bytes appended to `bytes`.
SortKey sortKeyOf(const Value& v, std::string& bytes) {
  const int r = rank(v);
  if (r == 1) return SortKey{1, v.doubleValue()};
  if (r == 2) return bytesKey(2, v.text(), bytes);
  if (r == 3) {
    const BytesRef& data = v.dataRef();
    return bytesKey(3, data ? std::string_view(reinterpret_cast<const char*>(data->data()), data->size()) : "", bytes);
  }
  return SortKey{};
}

// Texts compare by their bytes (as SQLite's binary collation), data the same.
int compareKeys(const SortKey& a, const SortKey& b, const std::string& bytes) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 1) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  if (a.rank >= 2) {
    int c = std::string_view(bytes).substr(a.at, a.length).compare(std::string_view(bytes).substr(b.at, b.length));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return 0;
}

bool integerMatch(const Attribute& attribute, const Value& predicate) {
  return attribute.type == AttributeType::JsonScalar && (predicate.isInt() || predicate.isBool());
}

// The same match as the SQL of fetchRows, for records whose values are only in memory.
bool matches(const Attribute& attribute, const Value& stored, const Value& predicate) {
  if (predicate.isNothing()) return stored.isNothing();
  if (stored.isNothing()) return false;
  if (integerMatch(attribute, predicate)) return stored.intValue() == predicate.intValue();
  if (predicate.isNumber() && stored.isNumber()) return stored.doubleValue() == predicate.doubleValue();
  if (predicate.isString() && stored.isString()) return stored.text() == predicate.text();
  return stored == predicate;
}

}  // namespace

std::shared_ptr<Context> Context::create(std::shared_ptr<Coordinator> coordinator) {
  return std::shared_ptr<Context>(new Context(std::move(coordinator)));
}

Context::Context(std::shared_ptr<Coordinator> coordinator)
    : coordinator_(std::move(coordinator)), lock_(coordinator_->sharedLock()), model_(coordinator_->model()) {
  for (const Entity& entity : model_->entities()) {
    EntitySql sql;
    std::string marks;
    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
      sql.columns += (i ? ", " : "") + quoted(entity.columnName(static_cast<int>(i)));
      marks += i ? ", ?" : "?";
    }
    const std::string table = quoted(entity.name());
    sql.insert = entity.attributes().empty()
                     ? "INSERT INTO " + table + " DEFAULT VALUES"
                     : "INSERT INTO " + table + " (" + sql.columns + ") VALUES (" + marks + ")";
    std::string assignments;
    for (std::size_t i = 0; i < entity.attributes().size(); ++i)
      assignments += (i ? ", " : "") + quoted(entity.columnName(static_cast<int>(i))) + " = ?";
    sql.update = "UPDATE " + table + " SET " + assignments + " WHERE \"_pk\" = ?";
    sql.fulfill = "SELECT " + (entity.attributes().empty() ? std::string("\"_pk\"") : sql.columns) +
                  " FROM " + table + " WHERE \"_pk\" = ?";
    sql_.push_back(std::move(sql));
  }
}

Context::~Context() = default;

StoredObjectRef Context::makeObject(int entityIndex, std::int64_t row) {
  const Entity& entity = model_->entityAt(entityIndex);
  ObjectSeed seed{model_, &entity, entityIndex, lock_, weak_from_this()};
  StoredObjectRef object = entity.factory() ? entity.factory()(seed) : std::make_shared<StoredObject>(seed);
  object->row_ = row;
  return object;
}

StoredObjectRef Context::liveObject(ObjectID id) const {
  auto it = identities_.find(id);
  return it == identities_.end() ? nullptr : it->second.lock();
}

void Context::registerObject(const StoredObjectRef& object) {
  identities_[ObjectID{object->entityIndex_, object->row_}] = object;
  if (identities_.size() >= sweepAt_) sweepIdentityMap();
}

void Context::sweepIdentityMap() {
  for (auto it = identities_.begin(); it != identities_.end();) {
    if (it->second.expired())
      it = identities_.erase(it);
    else
      ++it;
  }
  sweepAt_ = std::max<std::size_t>(1024, identities_.size() * 2);
}

StoredObjectRef Context::insertNewObject(std::string_view entityName) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  int entityIndex = model_->entityIndex(entityName);
  if (entityIndex < 0) return nullptr;
  StoredObjectRef object = makeObject(entityIndex, nextTemporaryRow_--);
  object->pendingInsert_ = true;
  inserted_.push_back(object);
  registerObject(object);
  return object;
}

void Context::didChange(StoredObject& object) {
  if (object.pendingInsert_ || object.pendingUpdate_ || object.deleted_) return;
  object.pendingUpdate_ = true;
  updated_.push_back(std::static_pointer_cast<StoredObject>(object.shared_from_this()));
}

void Context::fulfill(const StoredObject& object) {
  object.fault_ = false;
  detail::Database* db = coordinator_->database();
  if (!db || object.row_ <= 0) return;
  if (object.entity_->attributes().empty()) return;
  auto stmt = db->prepare(sql_[static_cast<std::size_t>(object.entityIndex_)].fulfill);
  if (!stmt.ok()) return;
  detail::StatementUse use(stmt.value());
  use->bindInt(1, object.row_);
  auto row = use->step();
  if (!row.ok() || !row.value()) return;
  std::vector<std::pair<int, Value>> values;
  for (int i = 0; i < use->columnCount(); ++i)
    if (!use->columnIsNull(i)) values.emplace_back(i, use->columnValue(i));
  object.values_ = std::move(values);
  object.copyToColumnsLocked();
}

Result<std::vector<Context::Row>> Context::fetchRows(const FetchRequest& request, Shape shape,
                                                     const std::shared_ptr<StoredKeyColumns>& copies) {
  detail::Database* db = coordinator_->database();
  if (!db) return noStore();
  int entityIndex = model_->entityIndex(request.entity);
  if (entityIndex < 0) return Error{"store", 30, "no entity \"" + request.entity + "\""};
  const Entity& entity = model_->entityAt(entityIndex);
  int predicateIndex = -1, sortIndex = -1;
  if (!request.predicateKey.empty()) {
    predicateIndex = entity.indexOf(request.predicateKey);
    if (predicateIndex < 0)
      return Error{"store", 31, "\"" + request.predicateKey + "\" is not an attribute of " + entity.name()};
  }
  if (!request.sortKey.empty()) {
    sortIndex = entity.indexOf(request.sortKey);
    if (sortIndex < 0)
      return Error{"store", 32, "\"" + request.sortKey + "\" is not an attribute of " + entity.name()};
  }
  const int attributeCount = static_cast<int>(entity.attributes().size());
  const bool withValues = shape != Shape::Identities;
  // Records fetched in bulk (every record of the entity: a load at launch) keep their rows as
  // read, and make their values when first read: few of them are read whole soon after. A
  // look-up by a predicate is read at once (it is fetched to be read or changed).
  const bool packRows = shape == Shape::Objects && predicateIndex < 0;

  // Rows read with their values are sorted here rather than by SQLite, whose sorter would copy
  // every column of every row once more; read in row order, a stable sort on the key alone
  // gives SQLite's order (the key, then the row).
  const bool sortHere = withValues && sortIndex >= 0;
  // The SQL depends only on the request's shape, and a save looks records up by the same shape
  // thousands of times: it is made once per shape.
  enum Match : std::uint64_t { None, Null, Integer, Equal };
  Match match = None;
  if (predicateIndex >= 0) {
    const Attribute& attr = entity.attributes()[static_cast<std::size_t>(predicateIndex)];
    match = request.predicateValue.isNothing()            ? Null
            : integerMatch(attr, request.predicateValue) ? Integer
                                                          : Equal;
  }
  const std::uint64_t shapeKey = static_cast<std::uint64_t>(entityIndex) << 40 |
                                 static_cast<std::uint64_t>(predicateIndex + 1) << 24 |
                                 static_cast<std::uint64_t>(sortIndex + 1) << 8 | match << 4 |
                                 static_cast<std::uint64_t>(shape) << 1 | (request.ascending ? 1 : 0);
  auto cached = fetchSql_.find(shapeKey);
  if (cached == fetchSql_.end()) {
    std::string sql = "SELECT \"_pk\"";
    if (withValues) {
      if (attributeCount > 0) sql += ", " + sql_[static_cast<std::size_t>(entityIndex)].columns;
    } else if (sortIndex >= 0) {
      sql += ", " + quoted(entity.columnName(sortIndex));
    }
    sql += " FROM " + quoted(entity.name());
    if (match != None) {
      const std::string column = quoted(entity.columnName(predicateIndex));
      if (match == Null)
        sql += " WHERE " + column + " IS NULL";
      else if (match == Integer)
        sql += " WHERE CAST(" + column + " AS INTEGER) = ?";
      else
        sql += " WHERE " + column + " = ?";
    }
    if (sortHere)
      sql += " ORDER BY \"_pk\" ASC";
    else if (sortIndex >= 0)
      sql += " ORDER BY " + quoted(entity.columnName(sortIndex)) + (request.ascending ? " ASC" : " DESC") +
             ", \"_pk\" ASC";
    cached = fetchSql_.emplace(shapeKey, std::move(sql)).first;
  }
  const std::string& sql = cached->second;

  // The value is converted the way a write to that attribute would convert it, so that a text
  // "12" finds an integer 12; SQL and the in-memory match below use the same converted value.
  Value bound = request.predicateValue;
  if (predicateIndex >= 0 && !bound.isNothing()) {
    const Attribute& attr = entity.attributes()[static_cast<std::size_t>(predicateIndex)];
    if (integerMatch(attr, bound)) {
      bound = Value(bound.intValue());
    } else if (auto converted = coerceForAttribute(attr, bound); converted.ok()) {
      bound = converted.value();
    }
  }
  auto prepared = db->prepare(sql);
  if (!prepared.ok()) return prepared.error();
  detail::StatementUse stmt(prepared.value());
  if (predicateIndex >= 0 && !bound.isNothing()) stmt->bind(1, bound);

  std::vector<Row> rows;
  std::string sortBytes;  // the bytes of the rows' sort keys (see SortKey)
  detail::PackedRows packedRows;
  bool anyPending = false;
  for (const auto& o : inserted_) anyPending |= o->entityIndex_ == entityIndex;
  for (const auto& o : updated_) anyPending |= o->entityIndex_ == entityIndex;

  for (;;) {
    auto step = stmt->step();
    if (!step.ok()) return step.error();
    if (!step.value()) break;
    ObjectID id{entityIndex, stmt->columnInt(0)};
    if (!deletedSet_.empty() && deletedSet_.count(id)) continue;
    // A fetch of records looks each one up once: the entry found or made is where a new record
    // goes (an entry left empty is swept like any record that has gone).
    std::weak_ptr<StoredObject>* entry = nullptr;
    StoredObjectRef live;
    if (shape == Shape::Objects) {
      entry = &identities_.try_emplace(id).first->second;
      live = entry->lock();
    } else if (!identities_.empty()) {
      live = liveObject(id);
    }
    if (live && live->pendingUpdate_) continue;  // taken from memory below
    Row row;
    row.id = id;
    if (!withValues) {
      if (sortIndex >= 0 && anyPending) row.sortKey = sortKeyOf(stmt->columnValue(1), sortBytes);
    } else {
      if (shape == Shape::Objects && live && !live->fault_) {
        row.object = live;
      } else if (shape == Shape::Objects && packRows) {
        if (!live) {
          live = makeObject(entityIndex, id.row);
          *entry = live;
        }
        live->setPackedLocked(packedRows.read(*stmt, 1, attributeCount));
        // Copied now, while the record's row is at hand.
        if (copies && copies->entity_ == live->entity_) row.slot = copies->stageLocked(copies, live);
        row.object = live;
      } else {
        std::vector<std::pair<int, Value>> values;
        int held = 0;
        for (int i = 0; i < attributeCount; ++i) held += !stmt->columnIsNull(i + 1);
        values.reserve(static_cast<std::size_t>(held));
        for (int i = 0; i < attributeCount; ++i)
          if (!stmt->columnIsNull(i + 1)) values.emplace_back(i, stmt->columnValue(i + 1));
        if (shape == Shape::Objects) {
          if (!live) {
            live = makeObject(entityIndex, id.row);
            *entry = live;
          }
          live->setLoadedLocked(std::move(values));
          // Copied now, while the record's values are at hand.
          if (copies && copies->entity_ == live->entity_) row.slot = copies->stageLocked(copies, live);
          row.object = live;
        } else {
          row.dictionary = Value::newDict();
          for (auto& [index, value] : values)
            row.dictionary.set(entity.attributes()[static_cast<std::size_t>(index)].name, std::move(value));
        }
      }
      std::string_view text;
      if (sortIndex < 0) {
        // unsorted
      } else if (row.object && row.object->packed_.textAt(sortIndex, text)) {
        // A packed record's text is read where it lies, no value made of it.
        row.sortKey = bytesKey(2, text, sortBytes);
      } else {
        row.sortKey = sortKeyOf(row.object ? row.object->peekLocked(sortIndex) : row.dictionary[request.sortKey],
                                sortBytes);
      }
    }
    rows.push_back(std::move(row));
  }

  // Swept once after the rows, not while they are read: every record read is held by `rows`,
  // and a sweep at each doubling of the map would walk it again and again for nothing.
  if (identities_.size() >= sweepAt_) sweepIdentityMap();

  if (anyPending) {
    auto consider = [&](const StoredObjectRef& object) {
      if (object->entityIndex_ != entityIndex || object->deleted_) return;
      if (predicateIndex >= 0 && !matches(entity.attributes()[static_cast<std::size_t>(predicateIndex)],
                                          object->valueAtLocked(predicateIndex), bound))
        return;
      Row row;
      row.id = ObjectID{entityIndex, object->row_};
      if (shape == Shape::Objects) row.object = object;
      if (shape == Shape::Dictionaries) row.dictionary = object->dictionary();
      if (sortIndex >= 0) row.sortKey = sortKeyOf(object->valueAtLocked(sortIndex), sortBytes);
      rows.push_back(std::move(row));
    };
    for (const auto& o : updated_) consider(o);
    for (const auto& o : inserted_) consider(o);
  }
  if (sortIndex >= 0 && (anyPending || sortHere)) {
    // The rows' positions are sorted, not the rows (each one is many words); equal keys keep
    // the order they were read in (a stable sort).
    std::vector<std::uint32_t> order(rows.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      int c = compareKeys(rows[a].sortKey, rows[b].sortKey, sortBytes);
      if (c != 0) return request.ascending ? c < 0 : c > 0;
      return a < b;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (std::uint32_t i : order) sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
  }
  return rows;
}

Result<std::vector<StoredObjectRef>> Context::fetchObjects(const FetchRequest& request) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  auto rows = fetchRows(request, Shape::Objects);
  if (!rows.ok()) return rows.error();
  std::vector<StoredObjectRef> out;
  out.reserve(rows->size());
  for (Row& row : rows.value()) out.push_back(std::move(row.object));
  return out;
}

Result<std::vector<StoredObjectRef>> Context::fetchObjects(const FetchRequest& request,
                                                          std::vector<std::string> copiedKeys,
                                                          std::shared_ptr<const KeyColumns>& columns) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  int entityIndex = model_->entityIndex(request.entity);
  auto copies = std::make_shared<StoredKeyColumns>(lock_, model_, entityIndex < 0 ? nullptr : &model_->entityAt(entityIndex),
                                                   std::move(copiedKeys));
  auto rows = fetchRows(request, Shape::Objects, copies);
  if (!rows.ok()) return rows.error();
  std::vector<StoredObjectRef> out;
  out.reserve(rows->size());
  copies->sizeLocked(rows->size());
  for (std::size_t i = 0; i < rows->size(); ++i) {
    Row& row = rows.value()[i];
    // Records taken from memory (already loaded, or changed and not saved) are copied here.
    if (row.slot != StoredKeyColumns::kNoRow) {
      copies->placeLocked(i, row.slot);
    } else {
      copies->addLocked(copies, row.object, i);
    }
    out.push_back(std::move(row.object));
  }
  copies->endStagingLocked();
  columns = std::move(copies);
  return out;
}

Result<std::vector<Value>> Context::fetchDictionaries(const FetchRequest& request) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  auto rows = fetchRows(request, Shape::Dictionaries);
  if (!rows.ok()) return rows.error();
  std::vector<Value> out;
  out.reserve(rows->size());
  for (Row& row : rows.value()) out.push_back(std::move(row.dictionary));
  return out;
}

Result<std::vector<ObjectID>> Context::fetchIdentities(const FetchRequest& request) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  auto rows = fetchRows(request, Shape::Identities);
  if (!rows.ok()) return rows.error();
  std::vector<ObjectID> out;
  out.reserve(rows->size());
  for (const Row& row : rows.value()) out.push_back(row.id);
  return out;
}

Result<std::int64_t> Context::count(const FetchRequest& request) {
  auto ids =
      fetchIdentities(FetchRequest{request.entity, request.predicateKey, request.predicateValue, {}, true});
  if (!ids.ok()) return ids.error();
  return static_cast<std::int64_t>(ids->size());
}

StoredObjectRef Context::objectWithID(ObjectID id) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (id.entity < 0 || id.entity >= static_cast<int>(model_->entities().size()) || id.row == 0)
    return nullptr;
  if (auto live = liveObject(id)) return live;
  if (id.isTemporary()) return nullptr;
  StoredObjectRef object = makeObject(id.entity, id.row);
  object->fault_ = true;
  registerObject(object);
  return object;
}

void Context::deleteObject(const StoredObjectRef& object) {
  if (!object) return;
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (object->deleted_) return;
  object->deleted_ = true;
  if (object->pendingInsert_) {
    object->pendingInsert_ = false;
    std::erase(inserted_, object);
    identities_.erase(ObjectID{object->entityIndex_, object->row_});
    return;
  }
  if (object->pendingUpdate_) {
    object->pendingUpdate_ = false;
    std::erase(updated_, object);
  }
  ObjectID id{object->entityIndex_, object->row_};
  if (deletedSet_.insert(id).second) deleted_.push_back(id);
}

void Context::deleteObject(ObjectID id) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (auto live = liveObject(id)) {
    deleteObject(live);
    return;
  }
  if (!id.isValid() || id.isTemporary()) return;
  if (deletedSet_.insert(id).second) deleted_.push_back(id);
}

std::shared_ptr<const KeyColumns> Context::keyColumns(const std::vector<StoredObjectRef>& records,
                                                      std::vector<std::string> keys) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  const Entity* entity = nullptr;
  for (const auto& object : records) {
    if (object && object->lock_ == lock_) {
      entity = object->entity_;
      break;
    }
  }
  auto columns = std::make_shared<StoredKeyColumns>(lock_, model_, entity, std::move(keys));
  columns->sizeLocked(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) columns->addLocked(columns, records[i], i);
  columns->endStagingLocked();
  return columns;
}

bool Context::hasChanges() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

Context::WritingScope::WritingScope(Context& context) : context_(context) {
  if (context_.writing_) return;
  detail::Database* db = context_.coordinator_->database();
  // Without a transaction of its own (no store, or it is busy) the save opens one as usual.
  opened_ = db && db->run("BEGIN IMMEDIATE").ok();
  context_.writing_ = opened_;
}

Context::WritingScope::~WritingScope() {
  if (!opened_ || !context_.writing_) return;
  context_.writing_ = false;
  // Nothing was saved inside: there is nothing to keep or to lose.
  if (detail::Database* db = context_.coordinator_->database()) (void)db->run("COMMIT");
}

Status Context::save() {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (inserted_.empty() && updated_.empty() && deleted_.empty()) return Ok{};
  detail::Database* db = coordinator_->database();
  if (!db) return noStore();
  // Inside performWriting the transaction is open already; this save ends it either way.
  const bool open = writing_;
  writing_ = false;
  if (!open) {
    if (Status s = db->run("BEGIN IMMEDIATE"); !s.ok()) return s;
  }
  auto fail = [db](const Error& e) -> Status {
    (void)db->run("ROLLBACK");
    return e;
  };

  for (const ObjectID& id : deleted_) {
    auto stmt =
        db->prepare("DELETE FROM " + quoted(model_->entityAt(id.entity).name()) + " WHERE \"_pk\" = ?");
    if (!stmt.ok()) return fail(stmt.error());
    detail::StatementUse use(stmt.value());
    use->bindInt(1, id.row);
    if (auto r = use->step(); !r.ok()) return fail(r.error());
  }

  std::vector<std::int64_t> newRows;
  newRows.reserve(inserted_.size());
  for (const StoredObjectRef& object : inserted_) {
    auto stmt = db->prepare(sql_[static_cast<std::size_t>(object->entityIndex_)].insert);
    if (!stmt.ok()) return fail(stmt.error());
    detail::StatementUse use(stmt.value());
    for (const auto& [index, value] : object->values_) use->bind(index + 1, value);
    if (auto r = use->step(); !r.ok()) return fail(r.error());
    newRows.push_back(db->lastInsertRowid());
  }

  for (const StoredObjectRef& object : updated_) {
    if (!object->changed_ || object->entity_->attributes().empty()) continue;
    auto stmt = db->prepare(sql_[static_cast<std::size_t>(object->entityIndex_)].update);
    if (!stmt.ok()) return fail(stmt.error());
    detail::StatementUse use(stmt.value());
    // The record's values are whole in memory (a write reads a record's row before changing it).
    for (const auto& [index, value] : object->values_) use->bind(index + 1, value);
    use->bindInt(static_cast<int>(object->entity_->attributes().size() + 1), object->row_);
    if (auto r = use->step(); !r.ok()) return fail(r.error());
  }

  if (Status s = db->run("COMMIT"); !s.ok()) return fail(s.error());

  // Committed: only now do the records take their rows and lose their pending state. Deleted
  // rows are forgotten first: an insert of this same save may have been given one of them.
  for (const ObjectID& id : deleted_) identities_.erase(id);
  for (std::size_t i = 0; i < inserted_.size(); ++i) {
    const StoredObjectRef& object = inserted_[i];
    identities_.erase(ObjectID{object->entityIndex_, object->row_});
    object->row_ = newRows[i];
    object->pendingInsert_ = false;
    object->changed_ = false;
    registerObject(object);
  }
  for (const StoredObjectRef& object : updated_) {
    object->pendingUpdate_ = false;
    object->changed_ = false;
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  deletedSet_.clear();
  return Ok{};
}

}  // namespace fm::store
