/*
 * Opens one SQLite store for a model and keeps the store's tables matched to that model, with
 * every public call holding the same recursive lock. addStore opens the file, sets the journal and
 * sync modes, then runs prepareSchema. prepareSchema creates missing tables, adds columns for
 * attributes the table lacks and creates indexes, all inside one transaction, and the store is
 * dropped again if any step fails. The other calls need an open store and return code 3 without
 * one. The two free functions sort errors by their domain and by the low byte of the SQLite result
 * code.
 */
#include "platform/store/coordinator.h"

#include <set>

#include <sqlite3.h>

#include "platform/store/detail/database.h"

namespace fm::store {

using detail::quoted;

namespace {

// Returned when an existing table has no "_pk" primary key; isDamagedStoreError counts it as a
// damaged store.
constexpr int kTableDoesNotFit = 11;

// An empty result leaves the column without a declared type.
const char* columnType(AttributeType type) {
  switch (type) {
    case AttributeType::Integer:
      return "INTEGER";
    case AttributeType::Double:
      return "REAL";
    case AttributeType::Text:
      return "TEXT";
    case AttributeType::Data:
      return "BLOB";
    case AttributeType::JsonScalar:
      return "";  // no affinity: a number stays a number, a text a text
  }
  return "";
}

// Only A to Z are folded, matching SQLite's case-insensitive comparison of ASCII identifiers.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

Coordinator::Coordinator(std::shared_ptr<const Model> model)
    : model_(std::move(model)), lock_(std::make_shared<std::recursive_mutex>()) {}

// The database is closed under the lock, so no other call on this coordinator can be using it at
// that moment.
Coordinator::~Coordinator() {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  db_.reset();
}

bool Coordinator::hasStore() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return db_ != nullptr;
}

std::string Coordinator::storePath() const {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  return path_;
}

Status Coordinator::addSQLiteStore(const std::string& path) { return addStore(path, false); }

Status Coordinator::addInMemoryStore() { return addStore(":memory:", true); }

// A second store is refused with code 1 and a missing model with code 2, before any file is
// opened.
Status Coordinator::addStore(const std::string& path, bool inMemory) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (db_) return Error{"store", 1, "the coordinator already has a store"};
  if (!model_) return Error{"store", 2, "no model"};
  auto opened = detail::Database::open(path);
  if (!opened.ok()) return opened.error();
  std::unique_ptr<detail::Database> db = std::move(opened.value());
  // The first statement reads the file's header, so a file that is not a database fails here,
  // before anything could be written to it.
  Status mode = db->exec(inMemory ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL");
  if (!mode.ok()) return mode.error();
  Status sync = db->exec("PRAGMA synchronous=NORMAL");
  if (!sync.ok()) return sync.error();
  // db_ is set before prepareSchema because that function works through db_; on failure both db_
  // and path_ are cleared, so hasStore reports false again.
  db_ = std::move(db);
  path_ = inMemory ? std::string() : path;
  Status schema = prepareSchema();
  if (!schema.ok()) {
    db_.reset();
    path_.clear();
    return schema.error();
  }
  return Ok{};
}

Status Coordinator::prepareSchema() {
  // BEGIN IMMEDIATE takes the write lock at once, so every create, alter and index either commits
  // together or is rolled back through fail.
  Status begin = db_->exec("BEGIN IMMEDIATE");
  if (!begin.ok()) return begin;
  auto fail = [this](const Error& e) -> Status {
    (void)db_->exec("ROLLBACK");
    return e;
  };
  for (const Entity& entity : model_->entities()) {
    const std::string table = quoted(entity.name());
    std::string create = "CREATE TABLE IF NOT EXISTS " + table + " (\"_pk\" INTEGER PRIMARY KEY";
    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
      create += ", " + quoted(entity.columnName(static_cast<int>(i)));
      const char* type = columnType(entity.attributes()[i].type);
      if (*type) create += std::string(" ") + type;
    }
    create += ")";
    if (Status s = db_->exec(create); !s.ok()) return fail(s.error());

    // A store made by an earlier model may lack attributes added since: add their columns.
    std::set<std::string> present;
    // In table_info, column 5 holds the primary-key position; 1 means "_pk" is the table's first
    // key column.
    bool ownRowKey = false;
    {
      auto info = db_->prepare("PRAGMA table_info(" + table + ")");
      if (!info.ok()) return fail(info.error());
      detail::StatementUse use(info.value());
      for (;;) {
        auto row = use->step();
        if (!row.ok()) return fail(row.error());
        if (!row.value()) break;
        const std::string column(use->columnValue(1).text());
        present.insert(lowerAscii(column));
        if (column == "_pk" && use->columnInt(5) == 1) ownRowKey = true;
      }
    }
    // A table of that name made by something else cannot hold our records: refuse the file
    // rather than change a table that is not ours.
    if (!ownRowKey) return fail(Error{"store", kTableDoesNotFit, "the table " + table + " does not fit the model"});
    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
      const std::string& column = entity.columnName(static_cast<int>(i));
      // The names in present are lowered, so an existing column "Title" satisfies an attribute
      // column "title" and is not added a second time.
      if (present.count(lowerAscii(column))) continue;
      std::string alter = "ALTER TABLE " + table + " ADD COLUMN " + quoted(column);
      const char* type = columnType(entity.attributes()[i].type);
      if (*type) alter += std::string(" ") + type;
      if (Status s = db_->exec(alter); !s.ok()) return fail(s.error());
    }

    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
      const Attribute& attr = entity.attributes()[i];
      if (!attr.indexed) continue;
      const std::string column = quoted(entity.columnName(static_cast<int>(i)));
      // A JSON-scalar attribute is matched by its integer value (see FetchRequest); the index
      // is on that same expression so the match can use it.
      const std::string expression =
          attr.type == AttributeType::JsonScalar ? "CAST(" + column + " AS INTEGER)" : column;
      // The index name joins entity and attribute, so IF NOT EXISTS makes the step a no-op on
      // later opens.
      std::string index = "CREATE INDEX IF NOT EXISTS " + quoted(entity.name() + "_" + attr.name + "_index") +
                          " ON " + table + " (" + expression + ")";
      if (Status s = db_->exec(index); !s.ok()) return fail(s.error());
    }
  }
  Status commit = db_->exec("COMMIT");
  // If COMMIT itself fails, fail still issues the ROLLBACK.
  if (!commit.ok()) return fail(commit.error());
  return Ok{};
}

// Caps the file at its current page count plus pages; a zero or negative value freezes it at its
// present size. For example, 500 pages now and pages 100 give max_page_count 600.
Status Coordinator::limitGrowthTo(std::int64_t pages) {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (!db_) return Error{"store", 3, "no store"};
  auto count = db_->prepare("PRAGMA page_count");
  if (!count.ok()) return count.error();
  std::int64_t current = 0;
  {
    detail::StatementUse use(count.value());
    auto row = use->step();
    if (!row.ok()) return row.error();
    if (row.value()) current = use->columnInt(0);
  }
  return db_->exec("PRAGMA max_page_count = " + std::to_string(current + (pages > 0 ? pages : 0)));
}

bool isDamagedStoreError(const Error& error) {
  if (error.domain == "store") return error.code == kTableDoesNotFit;
  if (error.domain != "sqlite") return false;
  // The primary code sits in the low byte of an extended code, so an extended corrupt code still
  // matches SQLITE_CORRUPT.
  const int primary = error.code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool isDiskFullError(const Error& error) { return error.domain == "sqlite" && (error.code & 0xff) == SQLITE_FULL; }

// The WAL is first checkpointed into the main file and truncated, then the journal mode becomes
// DELETE so that no WAL file remains; VACUUM then rewrites the file.
Status Coordinator::makeSelfContained() {
  std::lock_guard<std::recursive_mutex> guard(*lock_);
  if (!db_) return Error{"store", 3, "no store"};
  if (Status s = db_->exec("PRAGMA wal_checkpoint(TRUNCATE)"); !s.ok()) return s;
  if (Status s = db_->exec("PRAGMA journal_mode=DELETE"); !s.ok()) return s;
  return db_->exec("VACUUM");
}

}  // namespace fm::store
