// One scroll step of the places list over a store of 100,000 places: the table moves by 97
// points, the rows that come into view get their cells (reused, refilled from the stored
// places) and are drawn. BM_PlainTableStep does the same step over a plain table of labels
// (the table of bench/ui's table benchmark). BM_PlacesListStep scrolls the list and the plain
// table in turn, a round of steps each, timed by the thread's processor time
// (bench/side_by_side.h): its counter "vs_plain_table" is the median of the rounds' ratios, and
// "cells_made" the number of place rows the list made (at most the visible rows and one).
//
//   bench/places/places_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_phone.h"
#include "bench/side_by_side.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "map/place_cell/locations_cell.h"
#include "map/places_list/locations_table_view_controller.h"
#include "platform/foundation/archive.h"
#include "platform/ui/ui.h"

namespace {

using namespace fm::ui;

constexpr int kPlaces = 100000;
constexpr double kStep = 97;     // about a screen every six frames
constexpr int kRoundSteps = 12;  // the steps of each side in one round of BM_PlacesListStep

// The benchmark's phone; the shared store goes before its home does.
struct Phone {
  ~Phone() { tk::StoreStack::setShared(nullptr); }
  fm::bench::BenchPhone device{"places-bench"};
};

Phone& phone() {
  static Phone p;
  return p;
}

// The generated store, loaded into the places list as start-up does.
void loadGeneratedPlaces() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  std::string documents = phone().device.home() + "/Documents";
  std::filesystem::create_directories(documents);
  auto stack = std::make_shared<tk::StoreStack>(documents, "");
  tk::StoreStack::setShared(stack);
  auto context = stack->managedObjectContext();
  context->perform([&] {
    for (int id = 1; id <= kPlaces; ++id) {
      const std::string n = std::to_string(id);
      auto place = context->insertNewObject("TKLocation");
      (void)place->setValue("id", fm::Value(id));
      (void)place->setValue("name", fm::Value("Loc " + std::to_string((id * 7919) % 100003)));
      (void)place->setValue("views", fm::Value(id * 3));
      (void)place->setValue("pin", fm::Value("pin_" + std::to_string(id % 26)));
      if (id % 3) (void)place->setValue("localitate", fm::Value("Satul " + n));
      // Photos with no server behind them: a row shows its frame without a photo.
      (void)place->setValue("images", fm::Value(fm::archive::archiveList(fm::Value::list({}))));
    }
    (void)context->save();
  });
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::TKCoreData::bringLocations();
}

using fm::bench::NewRows;

// One step down the table (back to the top at its end), the new rows drawn; answers how many
// rows are in view.
std::size_t scrollStep(TableView& table, double& y, NewRows& rows) {
  y += kStep;
  if (y > table.maxContentOffset().y) y = 0;
  table.setContentOffset({0, y});
  table.layoutIfNeeded();
  benchmark::DoNotOptimize(rows.draw(table));
  return table.visibleCells().size();
}

class Labels : public TableViewDataSource, public TableViewDelegate {
 public:
  int numberOfRows(TableView&, int) override { return kPlaces; }
  TableViewCellRef cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("LabelCell", ip);
    cell->textLabel()->setText("Loc " + std::to_string(ip.row));
    return cell;
  }
  std::optional<double> heightForRow(TableView&, IndexPath) override { return 80; }
};

struct PlainTable {
  PlainTable() {
    phone();
    labels = std::make_shared<Labels>();
    table = std::make_shared<TableView>(Rect{0, 0, 320, 568});
    table->registerCellClass<TableViewCell>("LabelCell");
    table->setDataSource(labels);
    table->setDelegate(labels);
    table->reloadData();
  }
  std::shared_ptr<Labels> labels;
  std::shared_ptr<TableView> table;
};

void BM_PlainTableStep(benchmark::State& state) {
  PlainTable plain;
  NewRows rows;
  double y = 0;
  for (auto _ : state) scrollStep(*plain.table, y, rows);
}
BENCHMARK(BM_PlainTableStep);

void BM_PlacesListStep(benchmark::State& state) {
  phone();
  loadGeneratedPlaces();
  PlainTable plain;
  NewRows plainRows;
  double plainY = 0;
  auto list = tk::TKLocationsTableViewController::init();
  auto table = list->tableView();
  table->setFrame({0, 0, 320, 568});
  int made = 0;
  table->registerCell(tk::TKLocationsTableViewController::kCellIdentifier, [&made](const std::string& id) {
    ++made;
    return std::make_shared<tk::TKLocationsCell>(CellStyle::Default, id);
  });
  table->reloadData();
  if (table->numberOfRows(0) != kPlaces) state.SkipWithError("the list does not show every place");
  NewRows rows;
  double y = 0;
  std::size_t mostVisible = 0;
  fm::bench::SideBySide sides;
  std::vector<double> plainRounds;
  for (auto _ : state) {
    double ours = fm::bench::SideBySide::seconds([&] {
      for (int i = 0; i < kRoundSteps; ++i) mostVisible = std::max(mostVisible, scrollStep(*table, y, rows));
    });
    std::size_t plainVisible = 0;
    double reference = fm::bench::SideBySide::seconds([&] {
      for (int i = 0; i < kRoundSteps; ++i)
        plainVisible = std::max(plainVisible, scrollStep(*plain.table, plainY, plainRows));
    });
    benchmark::DoNotOptimize(plainVisible);
    sides.add(ours, reference);
    plainRounds.push_back(reference);
  }
  sides.report(state, "vs_plain_table");
  state.counters["plain_step_us"] = fm::bench::SideBySide::median(plainRounds) / kRoundSteps * 1e6;
  state.counters["cells_made"] = made;
  state.counters["visible_rows"] = static_cast<double>(mostVisible);
  if (static_cast<std::size_t>(made) > mostVisible + 1) state.SkipWithError("place rows were not reused");
}
BENCHMARK(BM_PlacesListStep);

}  // namespace
