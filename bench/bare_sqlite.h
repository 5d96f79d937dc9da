#pragma once

// What the benchmarks' bare SQLite references share: the columns of a table, and a reading of
// every column of every row.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fm::bench {

// Every column of a table but the row key, in the table's order.
inline std::string columnsOf(sqlite3* db, const char* table) {
  sqlite3_stmt* info = nullptr;
  sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(\"") + table + "\")").c_str(), -1, &info, nullptr);
  std::string columns;
  while (sqlite3_step(info) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
    if (name == "_pk") continue;
    columns += (columns.empty() ? "\"" : ", \"") + name + "\"";
  }
  sqlite3_finalize(info);
  return columns;
}

// Every column of the current row, touched as a reader that keeps them would touch them; answers
// a figure of what was read, for the caller to keep from being optimised away.
inline std::size_t touchColumns(sqlite3_stmt* stmt) {
  std::size_t bytes = 0;
  for (int c = 0, cols = sqlite3_column_count(stmt); c < cols; ++c) {
    switch (sqlite3_column_type(stmt, c)) {
      case SQLITE_TEXT:
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) + (sqlite3_column_text(stmt, c) != nullptr);
        break;
      case SQLITE_BLOB:
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) + (sqlite3_column_blob(stmt, c) != nullptr);
        break;
      case SQLITE_INTEGER:
        bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, c) & 1);
        break;
      case SQLITE_FLOAT:
        bytes += sqlite3_column_double(stmt, c) > 0;
        break;
      default:
        break;
    }
  }
  return bytes;
}

// Every column of every row, touched as a reader that keeps them would touch them.
inline std::size_t readAll(sqlite3_stmt* stmt) {
  std::size_t count = 0, bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++count;
    bytes += touchColumns(stmt);
  }
  sqlite3_reset(stmt);
  benchmark::DoNotOptimize(bytes);
  return count;
}

// The fair reference of a load in the order of one text column: every column of every row read
// in row order (as readAll), the sort column's text (into one buffer, side by side) and the row
// key kept, then sorted by (text, row) in memory: SQLite's order for "ORDER BY column, _pk". The
// statement selects "_pk" first and the sort column at `sortColumn`; the rows' keys in the
// sorted order are left in `order`.
inline std::size_t readAllSortedBy(sqlite3_stmt* stmt, int sortColumn, std::vector<std::int64_t>& order) {
  struct Key {
    bool text;  // a row without the text sorts first, as SQLite puts NULL before every text
    std::size_t at, length;
    std::int64_t row;
  };
  std::vector<Key> keys;
  std::string texts;
  std::size_t count = 0, bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++count;
    bytes += touchColumns(stmt);
    const unsigned char* text = sqlite3_column_text(stmt, sortColumn);
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(stmt, sortColumn));
    keys.push_back(Key{text != nullptr, texts.size(), length, sqlite3_column_int64(stmt, 0)});
    if (text) texts.append(reinterpret_cast<const char*>(text), length);
  }
  sqlite3_reset(stmt);
  const std::string_view all(texts);
  std::sort(keys.begin(), keys.end(), [all](const Key& a, const Key& b) {
    if (a.text != b.text) return b.text;
    if (int c = all.substr(a.at, a.length).compare(all.substr(b.at, b.length)); c != 0) return c < 0;
    return a.row < b.row;
  });
  order.clear();
  order.reserve(keys.size());
  for (const Key& key : keys) order.push_back(key.row);
  benchmark::DoNotOptimize(bytes);
  return count;
}

// The column's position in a statement.
inline int columnIndex(sqlite3_stmt* stmt, const char* name) {
  for (int c = 0, cols = sqlite3_column_count(stmt); c < cols; ++c)
    if (std::string(sqlite3_column_name(stmt, c)) == name) return c;
  return -1;
}

// A connection as the store opens one: same pragmas.
inline sqlite3* openBare(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

// What the import stored for each place, read back from a store it filled: what the bare upsert
// binds.
struct StoredPlaces {
  std::string columns;
  int columnCount = 0;
  std::vector<long long> ids;
  std::vector<std::vector<std::string>> values;  // one per column; a NULL reads as ""
  std::vector<std::vector<int>> types;
};

inline StoredPlaces readStoredPlaces(sqlite3* db) {
  StoredPlaces out;
  out.columns = columnsOf(db, "TKLocation");
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db, ("SELECT \"id\", " + out.columns + " FROM \"TKLocation\" ORDER BY \"_pk\"").c_str(), -1,
                     &rows, nullptr);
  out.columnCount = sqlite3_column_count(rows) - 1;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    out.ids.push_back(sqlite3_column_int64(rows, 0));
    std::vector<std::string> values;
    std::vector<int> types;
    for (int c = 1; c <= out.columnCount; ++c) {
      int type = sqlite3_column_type(rows, c);
      const char* bytes = static_cast<const char*>(type == SQLITE_BLOB ? sqlite3_column_blob(rows, c)
                                                                       : static_cast<const void*>(sqlite3_column_text(rows, c)));
      values.emplace_back(bytes ? bytes : "", bytes ? static_cast<std::size_t>(sqlite3_column_bytes(rows, c)) : 0);
      types.push_back(type);
    }
    out.values.push_back(std::move(values));
    out.types.push_back(std::move(types));
  }
  sqlite3_finalize(rows);
  return out;
}

// The bare import: per place, the id looked up (the places' "id" has an index of its own), then one
// autocommit insert or update of every column with the values the import stored.
class BareUpsert {
 public:
  BareUpsert(const std::string& path, const std::string& columns, int columnCount)
      : db_(openBare(path)), columnCount_(columnCount) {
    std::string marks, sets, rest = columns;
    for (int i = 0; i < columnCount; ++i) {
      marks += i ? ", ?" : "?";
      std::size_t comma = rest.find(", ");
      sets += (i ? ", " : "") + rest.substr(0, comma) + " = ?";
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    }
    sqlite3_prepare_v2(db_, "SELECT \"_pk\" FROM \"TKLocation\" WHERE \"id\" = ?", -1, &find_, nullptr);
    sqlite3_prepare_v2(db_, ("INSERT INTO \"TKLocation\" (" + columns + ") VALUES (" + marks + ")").c_str(), -1,
                       &insert_, nullptr);
    sqlite3_prepare_v2(db_, ("UPDATE \"TKLocation\" SET " + sets + " WHERE \"_pk\" = ?").c_str(), -1, &update_,
                       nullptr);
  }
  ~BareUpsert() {
    sqlite3_finalize(find_);
    sqlite3_finalize(insert_);
    sqlite3_finalize(update_);
    sqlite3_close(db_);
  }
  BareUpsert(const BareUpsert&) = delete;
  BareUpsert& operator=(const BareUpsert&) = delete;

  // One place: its id, and one value per column as the import stored it (SQLITE_NULL for none).
  bool upsert(long long id, const std::vector<std::string>& values, const std::vector<int>& types) {
    sqlite3_bind_int64(find_, 1, id);
    bool found = sqlite3_step(find_) == SQLITE_ROW;
    long long pk = found ? sqlite3_column_int64(find_, 0) : 0;
    sqlite3_reset(find_);
    sqlite3_stmt* stmt = found ? update_ : insert_;
    for (int i = 0; i < columnCount_; ++i) {
      const std::string& v = values[static_cast<std::size_t>(i)];
      switch (types[static_cast<std::size_t>(i)]) {
        case SQLITE_TEXT:
          sqlite3_bind_text(stmt, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(stmt, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
          break;
        case SQLITE_INTEGER:
          sqlite3_bind_int64(stmt, i + 1, std::stoll(v));
          break;
        case SQLITE_FLOAT:
          sqlite3_bind_double(stmt, i + 1, std::stod(v));
          break;
        default:
          sqlite3_bind_null(stmt, i + 1);
      }
    }
    if (found) sqlite3_bind_int64(stmt, columnCount_ + 1, pk);
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt *find_ = nullptr, *insert_ = nullptr, *update_ = nullptr;
  int columnCount_;
};

}  // namespace fm::bench
