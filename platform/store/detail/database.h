#pragma once

// A thin wrapper over one SQLite connection, used only inside the store. The caller holds the
// store's lock around every use.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fm::store::detail {

class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds a value at a 1-based position; absent and null bind SQL NULL, booleans 0 or 1.
  void bind(int position, const Value& value);
  void bindInt(int position, std::int64_t value);
  // One step: true while a row is ready, false when done; an error otherwise.
  Result<bool> step();
  // Clears the bindings and rewinds, ready for the next use.
  void reset();
  int columnCount() const;
  std::int64_t columnInt(int column) const;
  bool columnIsNull(int column) const;
  // The column as the value SQLite holds: integer, floating point, text or data; NULL is absent.
  Value columnValue(int column) const;

 private:
  friend class Database;
  friend class PackedRows;
  sqlite3_stmt* stmt_;
  sqlite3* db() const;
};

class Database {
 public:
  ~Database();
  // Opens (creating when absent) the file at `path`, or a private in-memory database for
  // ":memory:".
  static Result<std::unique_ptr<Database>> open(const std::string& path);

  Status exec(const std::string& sql);
  // One statement without results, kept prepared: a transaction's BEGIN, COMMIT and ROLLBACK
  // run at every save and are parsed only once.
  Status run(const std::string& sql);
  // A prepared statement kept for reuse; it stays valid while the database is open. The caller
  // resets it after use (StatementUse does).
  Result<Statement*> prepare(const std::string& sql);
  std::int64_t lastInsertRowid() const;
  Error lastError(int code) const;
  sqlite3* handle() const { return db_; }

 private:
  Database() = default;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// Resets a cached statement when it goes out of scope, whatever way the use ends.
class StatementUse {
 public:
  explicit StatementUse(Statement* s) : s_(s) {}
  ~StatementUse() {
    if (s_) s_->reset();
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  Statement* operator->() const { return s_; }
  Statement& operator*() const { return *s_; }

 private:
  Statement* s_;
};

// A name quoted for SQL. Names come only from a checked model (see Model::make).
std::string quoted(const std::string& name);

}  // namespace fm::store::detail
