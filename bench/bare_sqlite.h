#pragma once

// What the benchmarks' bare SQLite references share: the columns of a table, and a reading of
// every column of every row.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <string>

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

// Every column of every row, touched as a reader that keeps them would touch them.
inline std::size_t readAll(sqlite3_stmt* stmt) {
  std::size_t count = 0, bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++count;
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
  }
  sqlite3_reset(stmt);
  benchmark::DoNotOptimize(bytes);
  return count;
}

}  // namespace fm::bench
