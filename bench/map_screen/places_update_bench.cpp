// The map screen's periodic places update, the application's whole way: the request through the
// HTTP client to a loopback server, the reply parsed, imported into the store and let go where the
// application does it, the places date set on the main queue. The server answers with a
// generated places reply in the reference server's shape (about 1.1 kB a place).
//
// - BM_PlacesUpdateMemory: 30 updates of the same 10,000 places (a tenth of them with a changed
//   description each time, as places change between two updates) on a phone whose store starts
//   as shipped, so the first update stores them all. The resident size is read after each
//   update; the goal is "rss_ratio" (after the last ÷ after the first) ≤ 1.25. "rss_first_MB",
//   "rss_last_MB" and "rss_peak_MB" are beside it; the benchmark's own reply text (one buffer,
//   about 11 MB, kept for the whole run) is part of every figure.
// - BM_PlacesUpdateMainQueue: one update of 100,000 places already stored (a reply of about
//   110 MB). The goal is "main_task_ms" < 100: the longest stretch of the main queue's work
//   (each runOnce of the run loop, in processor time of the main thread) while the update goes
//   on. "update_s" is the whole update, wall time.
// Both report "main_task_ms" and "update_s".
//
//   bench/map_screen/map_screen_bench --benchmark_filter=PlacesUpdate

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_phone.h"
#include "bench/side_by_side.h"
#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "map/map_screen/map_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/maps/service.h"
#include "tests/net/loopback_server.h"

namespace {

namespace fs = std::filesystem;
namespace runloop = fm::dispatch::runloop;
using fm::Value;
using tk::ZPTManager;

constexpr long long kFirstId = 1'000'000;  // beyond the shipped store's ids

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// A places reply of `places` places, written into `out` (its memory kept from one reply to the
// next): the seed's places repeated under new ids and positions; the places whose id ends in
// `changed` (0 to 9; -1: none) carry a description naming `update`.
class ReplyText {
 public:
  ReplyText() {
    auto text = fm::files::readText(std::string(FISHMAP_SOURCE_DIR) + "/resources/seed/places.json");
    auto root = fm::json::parse(text.value());
    for (const Value& item : *root.value()["locations"].listRef()) {
      Seed seed;
      seed.name = fm::json::write(item["name"]);
      seed.name.pop_back();  // the closing quote: the id follows inside the text
      seed.description = fm::json::write(item["informatii_generale"]);
      seed.description.pop_back();
      Value rest = item.deepCopy();
      for (const char* key : {"id", "name", "gps_lat", "gps_long", "informatii_generale"})
        rest.mutableDict()->remove(key);
      seed.rest = fm::json::write(rest);
      seed.rest.erase(0, 1);  // the opening brace: the keys above come first
      seeds_.push_back(std::move(seed));
    }
  }

  void write(std::string& out, int places, int changed, int update) const {
    out.clear();
    out += R"({"valid":true,"locations":[)";
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> lat(43.7, 48.2), lon(20.3, 29.7);
    char number[64];
    for (int i = 0; i < places; ++i) {
      const Seed& seed = seeds_[static_cast<std::size_t>(i) % seeds_.size()];
      const long long id = kFirstId + i;
      if (i) out += ',';
      out += R"({"id":)";
      out += std::to_string(id);
      out += R"(,"name":)";
      out += seed.name;
      out += ' ';
      out += std::to_string(id);
      std::snprintf(number, sizeof number, R"(","gps_lat":"%.6f","gps_long":"%.6f")", lat(rng), lon(rng));
      out += number;
      out += R"(,"informatii_generale":)";
      out += seed.description;
      if (changed >= 0 && id % 10 == changed) {
        out += " Actualizat la a ";
        out += std::to_string(update);
        out += "-a verificare.";
      }
      out += "\",";
      out += seed.rest;
    }
    out += "]}";
  }

 private:
  struct Seed {
    std::string name, description, rest;
  };
  std::vector<Seed> seeds_;
};

// A phone with the map screen, pointed at a loopback server that answers every request with
// `body` (read where it lies, not copied).
class UpdatePhone {
 public:
  UpdatePhone() : phone_("places-update"), server_(2) {
    fm::maps::provideServiceKey("bench");
    fm::overrideServerHost(server_.host());
    tk::StoreStack::setShared(nullptr);
    server_.setHandler([this](const fm::testing::RecordedRequest&, httplib::Response& res) {
      res.status = 200;
      res.set_content_provider(
          body.size(), "application/json; charset=utf-8",
          [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(body.data() + offset, length);
            return true;
          });
    });
    map_ = TKMapViewControllerFor();
  }
  ~UpdatePhone() {
    map_.reset();
    runloop::runUntilIdle();
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    tk::TKLocationsMutableArray::friendsArray().removeAll();
    tk::StoreStack::setShared(nullptr);
  }

  const std::string& home() const { return phone_.home(); }

  // One places update, run to its end. Answers whether it ended by setting the places date;
  // `longest` is the longest stretch of main-queue work, in seconds of the main thread's
  // processor time.
  bool update(double& longest, double& wall) {
    ZPTManager& state = ZPTManager::sharedManager();
    const fm::Date old{fm::Date::now().seconds - 7 * 3600};
    state.changeUpdateDateFor(tk::UpdateKind::Places, old);
    const auto start = std::chrono::steady_clock::now();
    map_->updateLocations();
    longest = 0;
    while (state.locationsUpdate() == old) {
      double step = fm::bench::SideBySide::seconds([] { runloop::runOnce(); });
      longest = std::max(longest, step);
      if (std::chrono::steady_clock::now() - start > std::chrono::minutes(10)) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    runloop::runUntilIdle();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
  }

  std::string body;

 private:
  static std::shared_ptr<tk::TKMapViewController> TKMapViewControllerFor() {
    return tk::TKMapViewController::initWithNibName("TKMapViewController");
  }

  fm::bench::BenchPhone phone_;
  fm::testing::LoopbackServer server_;
  std::shared_ptr<tk::TKMapViewController> map_;
};

void BM_PlacesUpdateMemory(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  const int updates = static_cast<int>(state.range(1));
  ReplyText text;
  for (auto _ : state) {
    UpdatePhone phone;
    phone.body.reserve(static_cast<std::size_t>(places) * 1300);
    std::vector<double> resident;
    double longest = 0, slowest = 0;
    bool ok = true;
    for (int u = 0; u < updates && ok; ++u) {
      text.write(phone.body, places, u == 0 ? -1 : u % 10, u);
      double mainTask = 0, wall = 0;
      ok = phone.update(mainTask, wall);
      longest = std::max(longest, mainTask);
      slowest = std::max(slowest, wall);
      resident.push_back(residentMB());
    }
    if (!ok || tk::TKLocationsMutableArray::locationsArray().count() < static_cast<std::size_t>(places)) {
      state.SkipWithError("an update failed");
      break;
    }
    state.counters["rss_first_MB"] = resident.front();
    state.counters["rss_last_MB"] = resident.back();
    state.counters["rss_peak_MB"] = *std::max_element(resident.begin(), resident.end());
    state.counters["rss_ratio"] = resident.back() / resident.front();
    state.counters["main_task_ms"] = longest * 1000;
    state.counters["update_s"] = slowest;
    state.counters["reply_MB"] = static_cast<double>(phone.body.size()) / 1e6;
  }
}

// A store holding the reply's places already (one save for the whole fill: only the update is
// measured).
void storePlaces(const std::string& body) {
  auto context = tk::StoreStack::shared()->managedObjectContext();
  auto root = fm::json::parse(body);
  context->perform([&] {
    for (const Value& item : *root.value()["locations"].listRef()) {
      Value record = tk::locationRecordFromReplyItem(item);
      auto place = context->insertNewObject("TKLocation");
      for (const auto& [key, value] : record.dictRef()->items()) (void)place->setValue(key, value);
    }
    (void)context->save();
  });
}

void BM_PlacesUpdateMainQueue(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  ReplyText text;
  UpdatePhone phone;
  text.write(phone.body, places, -1, 0);
  storePlaces(phone.body);
  std::vector<double> longest, walls;
  for (auto _ : state) {
    double mainTask = 0, wall = 0;
    if (!phone.update(mainTask, wall)) {
      state.SkipWithError("the update failed");
      break;
    }
    longest.push_back(mainTask);
    walls.push_back(wall);
  }
  if (longest.empty()) return;
  state.counters["main_task_ms"] = *std::max_element(longest.begin(), longest.end()) * 1000;
  state.counters["update_s"] = fm::bench::SideBySide::median(walls);
  state.counters["reply_MB"] = static_cast<double>(phone.body.size()) / 1e6;
}

BENCHMARK(BM_PlacesUpdateMemory)
    ->ArgNames({"places", "updates"})
    ->Args({10000, 30})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_PlacesUpdateMainQueue)
    ->ArgName("places")
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
