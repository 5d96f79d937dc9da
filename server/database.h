#pragma once

// A small SQLite connection with prepared statements. Every value reaches SQL through a bound
// parameter; statement texts are constants of this folder.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/result.h"

namespace fishmap::server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return stmt_ != nullptr; }
  // Binds the parameters 1..n in order.
  Statement& bind(std::initializer_list<SqlValue> values);
  // Steps once: true while a row is available.
  bool step();
  // Runs to the end; false when SQLite reported an error.
  bool run();
  bool failed() const { return failed_; }

  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  fm::Status open(const std::string& path);
  sqlite3* handle() const { return db_; }
  // Runs statements without parameters (schema, pragmas, transactions).
  fm::Status exec(const std::string& sql);
  std::int64_t lastInsertId() const;
  std::string lastError() const;

 private:
  sqlite3* db_ = nullptr;
};

// Begins a transaction and rolls it back unless commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  bool begun() const { return begun_; }
  bool commit();

 private:
  Database& db_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace fishmap::server
