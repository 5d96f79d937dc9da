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

}  // namespace fm::bench
