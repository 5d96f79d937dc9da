#include "platform/store/detail/database.h"

#include <sqlite3.h>

#include "platform/foundation/files.h"

namespace fm::store::detail {

Statement::~Statement() { sqlite3_finalize(stmt_); }

sqlite3* Statement::db() const { return sqlite3_db_handle(stmt_); }

void Statement::bind(int position, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Int:
      sqlite3_bind_int64(stmt_, position, value.intValue());
      break;
    case Value::Kind::Double:
      sqlite3_bind_double(stmt_, position, value.doubleValue());
      break;
    case Value::Kind::String:
      sqlite3_bind_text(stmt_, position, value.text().data(), static_cast<int>(value.text().size()),
                        SQLITE_TRANSIENT);
      break;
    case Value::Kind::Data: {
      const BytesRef& bytes = value.dataRef();
      if (bytes && !bytes->empty())
        sqlite3_bind_blob(stmt_, position, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_zeroblob(stmt_, position, 0);
      break;
    }
    case Value::Kind::Date:
      sqlite3_bind_double(stmt_, position, value.date().seconds);
      break;
    default:
      sqlite3_bind_null(stmt_, position);
      break;
  }
}

void Statement::bindInt(int position, std::int64_t value) { sqlite3_bind_int64(stmt_, position, value); }

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Error{"sqlite", sqlite3_extended_errcode(db()), sqlite3_errmsg(db())};
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::columnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Value Statement::columnValue(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
      return Value(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))));
    }
    case SQLITE_BLOB: {
      auto blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
      int size = sqlite3_column_bytes(stmt_, column);
      return Value(Bytes(blob, blob + size));
    }
    default:
      return Value();
  }
}

Database::~Database() {
  cache_.clear();  // statements are finalised before the connection closes
  if (db_) sqlite3_close(db_);
}

Result<std::unique_ptr<Database>> Database::open(const std::string& path) {
  std::unique_ptr<Database> db(new Database());
  // The store's own lock serialises every use, so SQLite's per-connection mutex is not needed.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // SQLite would create the file readable by everyone; its journals take the file's permissions.
  if (!path.empty() && path[0] != ':') {
    if (auto made = fm::files::makePrivateFile(path); !made.ok()) return made.error();
  }
  int rc = sqlite3_open_v2(path.c_str(), &db->db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    Error error{"sqlite", rc, db->db_ ? sqlite3_errmsg(db->db_) : sqlite3_errstr(rc)};
    return error;
  }
  sqlite3_extended_result_codes(db->db_, 1);
  // A name that is not a column is an error, never read as a text literal.
  sqlite3_db_config(db->db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db->db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db->db_, 5000);
  return db;
}

Status Database::exec(const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return Ok{};
  Error error{"sqlite", sqlite3_extended_errcode(db_), message ? message : sqlite3_errstr(rc)};
  sqlite3_free(message);
  return error;
}

Status Database::run(const std::string& sql) {
  auto stmt = prepare(sql);
  if (!stmt.ok()) return stmt.error();
  StatementUse use(stmt.value());
  auto done = use->step();
  if (!done.ok()) return done.error();
  return Ok{};
}

Result<Statement*> Database::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second.get();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &stmt, nullptr);
  if (rc != SQLITE_OK) return lastError(rc);
  auto owned = std::make_unique<Statement>(stmt);
  Statement* raw = owned.get();
  cache_.emplace(sql, std::move(owned));
  return raw;
}

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

Error Database::lastError(int code) const {
  return Error{"sqlite", db_ ? sqlite3_extended_errcode(db_) : code,
               db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace fm::store::detail
