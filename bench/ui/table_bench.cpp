// Laying out and hit-testing a table of 10,000 rows while it scrolls.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/ui.h"

namespace {

using namespace fm::ui;

class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(int count) : count_(count) {}
  int numberOfRows(TableView&, int) override { return count_; }
  TableViewCellRef cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("LocationsCellIdentifier", ip);
    cell->textLabel()->setText("Loc " + std::to_string(ip.row));
    return cell;
  }
  std::optional<double> heightForRow(TableView&, IndexPath ip) override { return ip.row % 3 == 0 ? 80 : 135; }

 private:
  int count_;
};

struct Setup {
  Setup() {
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    rows = std::make_shared<Rows>(10000);
    table = std::make_shared<TableView>(Rect{0, 0, 320, 568});
    table->registerCellClass<TableViewCell>("LocationsCellIdentifier");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
  }
  std::shared_ptr<Rows> rows;
  std::shared_ptr<TableView> table;
};

void BM_ScrollAndHitTest(benchmark::State& state) {
  Setup s;
  double max = s.table->maxContentOffset().y;
  double y = 0;
  long hits = 0;
  for (auto _ : state) {
    y += 97;  // about a screen every six frames
    if (y > max) y = 0;
    s.table->setContentOffset({0, y});
    for (double py = 10; py < 568; py += 60) {
      if (s.table->hitTest({160, y + py})) ++hits;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollAndHitTest);

void BM_ReloadTenThousandRows(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.table->reloadData();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReloadTenThousandRows);

void BM_IndexPathForPoint(benchmark::State& state) {
  Setup s;
  double h = s.table->contentSize().height;
  double y = 0;
  for (auto _ : state) {
    y += 7919;
    if (y >= h) y -= h;
    benchmark::DoNotOptimize(s.table->indexPathForRow({100, y}));
  }
}
BENCHMARK(BM_IndexPathForPoint);

}  // namespace
