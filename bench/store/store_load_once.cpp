// One store load in a process of its own, for the fresh-process figures of bench/store: a
// process just started has an empty heap, so every page the load takes is faulted in fresh, as
// at a launch. Reads the places of the store in the folder given, either as the application
// does ("ours": a store stack, its context, bringLocations) or as the most direct reader would
// ("bare": sqlite3's C API, every column of every row into plain structs, sorted by (name,
// row)), then prints one line: the processor seconds of the reading (page faults included),
// the resident bytes it added, and the places read.
//
//   store_load_once ours|bare <folder>

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_sqlite.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/log.h"

namespace {

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// A place as the direct reader keeps it: its row key and every column's bytes.
struct Place {
  std::int64_t row = 0;
  std::vector<std::string> columns;  // a NULL column is an empty text
};

std::size_t readBare(const std::string& file, std::vector<Place>& places) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  const std::string sql = "SELECT \"_pk\", " + fm::bench::columnsOf(db, "TKLocation") + " FROM \"TKLocation\"";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  const int name = fm::bench::columnIndex(stmt, "name") - 1;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Place place;
    place.row = sqlite3_column_int64(stmt, 0);
    place.columns.reserve(static_cast<std::size_t>(columns - 1));
    for (int c = 1; c < columns; ++c) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
      place.columns.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
    }
    places.push_back(std::move(place));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  std::sort(places.begin(), places.end(), [name](const Place& a, const Place& b) {
    if (int c = a.columns[static_cast<std::size_t>(name)].compare(b.columns[static_cast<std::size_t>(name)]); c != 0)
      return c < 0;
    return a.row < b.row;
  });
  return places.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: store_load_once ours|bare <folder>\n");
    return 2;
  }
  const std::string mode = argv[1], folder = argv[2];
  fm::heap::useSteadyHeap();  // as the application at launch
  fm::log::setEcho(false);
  std::vector<Place> bare;
  std::size_t places = 0;
  const long before = residentBytes();
  const double start = processSeconds();
  if (mode == "ours") {
    tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(folder, ""));
    tk::StoreStack::shared()->managedObjectContext();
    tk::TKCoreData::bringLocations();
    places = tk::TKLocationsMutableArray::locationsArray().count();
  } else if (mode == "bare") {
    places = readBare(folder + "/" + tk::StoreStack::kStoreBaseName + ".sqlite", bare);
  } else {
    return 2;
  }
  const double seconds = processSeconds() - start;
  std::printf("%.6f %ld %zu\n", seconds, residentBytes() - before, places);
  std::fflush(stdout);
  // What was loaded is let go with the process.
  std::_Exit(0);
}
