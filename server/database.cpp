#include "server/database.h"

#include "platform/foundation/files.h"

namespace fishmap::server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    failed_ = true;
  }
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(std::initializer_list<SqlValue> values) {
  if (!stmt_) return *this;
  int index = 1;
  for (const SqlValue& v : values) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v)) {
      rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
      const std::string& s = std::get<std::string>(v);
      rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) failed_ = true;
    ++index;
  }
  return *this;
}

bool Statement::step() {
  if (!stmt_ || failed_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::run() {
  while (step()) {
  }
  return !failed_;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!p) return {};
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

fm::Status Database::open(const std::string& path) {
  // The database holds password hashes: owner-only, journals included (they take its mode).
  if (!path.empty() && path[0] != ':') {
    if (auto made = fm::files::makePrivateFile(path); !made.ok()) return made.error();
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string reason = db_ ? sqlite3_errmsg(db_) : "cannot open";
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return fm::Error{"sqlite", 1, reason};
  }
  sqlite3_busy_timeout(db_, 5000);
  return fm::Ok{};
}

fm::Status Database::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string reason = message ? message : "exec failed";
    sqlite3_free(message);
    return fm::Error{"sqlite", 2, reason};
  }
  return fm::Ok{};
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

std::string Database::lastError() const { return db_ ? sqlite3_errmsg(db_) : "closed"; }

Transaction::Transaction(Database& db) : db_(db) { begun_ = db_.exec("BEGIN IMMEDIATE").ok(); }

Transaction::~Transaction() {
  if (begun_ && !done_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
  if (!begun_ || done_) return false;
  done_ = db_.exec("COMMIT").ok();
  return done_;
}

}  // namespace fishmap::server
