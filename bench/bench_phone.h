#pragma once

// What the screen benchmarks share: a phone of their own (a fresh home removed at the end, the
// build's bundle, the manual clock, the renderer's text measuring, a quiet console), and the
// drawing of the table rows that came into view since the last look.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "platform/ui/table_view.h"

namespace fm::bench {

class BenchPhone {
 public:
  explicit BenchPhone(const std::string& name) {
    fm::heap::useSteadyHeap();  // as the application at launch
    fm::log::setEcho(false);
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    std::string pattern = (std::filesystem::temp_directory_path() / ("fm-" + name + "-XXXXXX")).string();
    home_ = ::mkdtemp(pattern.data());
    fm::phone::setHome(home_);
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::render::installTextMeasurer();
  }
  ~BenchPhone() { std::filesystem::remove_all(home_); }
  BenchPhone(const BenchPhone&) = delete;
  BenchPhone& operator=(const BenchPhone&) = delete;

  const std::string& home() const { return home_; }

 private:
  std::string home_;
};

// The cells that came into view since the last look, drawn; answers how many.
class NewRows {
 public:
  long draw(fm::ui::TableView& table) {
    long drawn = 0;
    std::set<const fm::ui::View*> now;
    for (const auto& cell : table.visibleCells()) {
      now.insert(cell.get());
      if (!shown_.count(cell.get())) {
        benchmark::DoNotOptimize(fm::render::renderView(*cell, 2));
        ++drawn;
      }
    }
    shown_ = std::move(now);
    return drawn;
  }

 private:
  std::set<const fm::ui::View*> shown_;
};

}  // namespace fm::bench
