// The members tab over a store of 100,000 members:
// - BM_MembersListFirstAppearance: a new list comes on screen: its view loads, it appears, its
//   table asks for the rows in view and they are drawn.
// - BM_MembersListStep: one scroll step of 97 points; the rows that come into view get their
//   (reused) cells, refilled from the stored members, and are drawn. "cells_made" counts the rows
//   the list made (at most the visible rows and one).
// - BM_MembersSearch: the member finder's search by name over every member. "allocs_per_member"
//   is the heap allocations the search makes per member read: it stays near zero, the list of
//   matches (and one copy of the member list's references) being all it builds.
//
//   bench/members/members_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_phone.h"
#include "bench/members/allocation_count.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "map/markers/tk_custom_location_search.h"
#include "members/friends_list/friends_cell.h"
#include "members/friends_list/friends_table_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/archive.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace {

using namespace fm::ui;

constexpr int kMembers = 100000;
constexpr double kStep = 97;

struct Phone {
  Phone() : device("members-bench") {}
  ~Phone() { tk::StoreStack::setShared(nullptr); }
  fm::bench::BenchPhone device;
};

Phone& phone() {
  static Phone p;
  return p;
}

// The generated store, loaded into the members list as start-up does.
void loadGeneratedMembers() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  phone();
  std::string documents = phone().device.home() + "/Documents";
  std::filesystem::create_directories(documents);
  auto stack = std::make_shared<tk::StoreStack>(documents, "");
  tk::StoreStack::setShared(stack);
  auto context = stack->managedObjectContext();
  static const char* first[] = {"Ion", "Maria", "Andrei", "Elena", "Mihai", "Ana", "Radu", "Ioana"};
  static const char* last[] = {"Popescu", "Ionescu", "Stoica", "Matei", "Lupu", "Dobre", "Ilie", "Toma"};
  context->perform([&] {
    for (int id = 1; id <= kMembers; ++id) {
      auto member = context->insertNewObject("TKFriend");
      (void)member->setValue("id", fm::Value(id));
      (void)member->setValue("nume", fm::Value(std::string(first[id % 8]) + " " + last[(id / 8) % 8] + " " +
                                               std::to_string(id)));
      (void)member->setValue("data_inregistrare", fm::Value(std::to_string(1300000000 + id * 600)));
      (void)member->setValue("numberofpictures", fm::Value(id % 40));
      (void)member->setValue("numberofcomments", fm::Value(id % 70));
      fm::Value places = fm::Value::newList();
      for (int k = 0; k < id % 5; ++k) places.append(static_cast<long long>(id + k));
      (void)member->setValue("locatii", fm::Value(fm::archive::archiveList(places)));
      // No picture address: nothing leaves the machine, the rows show the empty frame.
    }
    (void)context->save();
  });
  tk::TKLocationsMutableArray::friendsArray().removeAll();
  tk::TKCoreData::bringFriends();
}

using fm::bench::NewRows;

void BM_MembersListFirstAppearance(benchmark::State& state) {
  loadGeneratedMembers();
  tk::TKLocationsMutableArray::searchString().removeAll();
  for (auto _ : state) {
    auto list = tk::TKFriendsTableViewController::init();
    list->view()->setFrame({0, 0, 320, 568});
    list->beginAppearanceTransition(true, false);
    auto table = list->tableView();
    table->reloadData();
    table->layoutIfNeeded();
    NewRows rows;
    benchmark::DoNotOptimize(rows.draw(*table));
    list->endAppearanceTransition();
    if (table->numberOfRows(0) != kMembers) state.SkipWithError("the list does not show every member");
  }
}
BENCHMARK(BM_MembersListFirstAppearance)->Unit(benchmark::kMillisecond);

void BM_MembersListStep(benchmark::State& state) {
  loadGeneratedMembers();
  tk::TKLocationsMutableArray::searchString().removeAll();
  auto list = tk::TKFriendsTableViewController::init();
  auto table = list->tableView();
  table->setFrame({0, 0, 320, 568});
  int made = 0;
  table->registerCell(tk::TKFriendsTableViewController::kCellIdentifier, [&made](const std::string& id) {
    ++made;
    return std::make_shared<tk::TKFriendsCell>(CellStyle::Default, id);
  });
  table->reloadData();
  NewRows rows;
  double y = 0;
  std::size_t mostVisible = 0;
  for (auto _ : state) {
    y += kStep;
    if (y > table->maxContentOffset().y) y = 0;
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
    benchmark::DoNotOptimize(rows.draw(*table));
    mostVisible = std::max(mostVisible, table->visibleCells().size());
  }
  state.counters["cells_made"] = made;
  state.counters["visible_rows"] = static_cast<double>(mostVisible);
  if (static_cast<std::size_t>(made) > mostVisible + 1) state.SkipWithError("member rows were not reused");
}
BENCHMARK(BM_MembersListStep)->Unit(benchmark::kMicrosecond);

void BM_MembersSearch(benchmark::State& state) {
  loadGeneratedMembers();
  auto& search = tk::TKLocationsMutableArray::searchString();
  search.replaceLast(fm::Value("Maria Lupu 1"));  // a few hundred matches
  long long before = allocationCount();
  std::size_t matches = 0;
  for (auto _ : state) {
    tk::SearchResult found = tk::TKCustomLocationSearch::searchFriends();
    matches = found.count();
    benchmark::DoNotOptimize(matches);
  }
  const double perSearch = static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
  search.removeAll();
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["allocs_per_search"] = perSearch;
  state.counters["allocs_per_member"] = perSearch / kMembers;
  state.counters["members_per_s"] =
      benchmark::Counter(static_cast<double>(kMembers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MembersSearch)->Unit(benchmark::kMillisecond);

}  // namespace
