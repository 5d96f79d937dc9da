// One places update end to end, as the map and the places list run it: the request through
// TKInformationsManager, the reply over loopback HTTP from a stub server, read and stored place by
// place on the import queue, the answer on the main queue. Beside it, in turn in each round, the
// most direct code for the same work: the same reply fetched with a bare libcurl handle, parsed
// by a warm simdjson parser (one that has already parsed a reply of that size), and its places
// stored by a bare autocommit upsert loop (look the id up, then insert or update every column)
// binding what the import stores, into a fresh store of the same schema and pragmas.
//
// Each round begins with an empty store (every place is new, as at a member's first large
// update), and the places the import appended to the in-memory list are let go after it. The
// work spans threads (the transfer's, the import queue's, the main queue's), so both sides are
// timed by the wall clock. Counters:
// - "times_reference": the median over rounds of ours / (transfer + parse + upsert loop);
// - "peak_over_reply": the median over rounds of the resident size the update added at its
//   highest (the peak since the round began, less what was resident before it) over the reply's
//   size; "peak_MB" that addition, "reply_MB" the reply;
// - "kept_over_reply": what is still added once the update is done (the new places held in the
//   in-memory list, as a load of the same store holds them), and "transient_over_reply" the peak
//   less that: the update's own memory;
// - "transfer_ms", "parse_ms", "upsert_ms": the reference's parts (medians).
// The sizes: 10,000, 100,000 and 300,000 places (about 11, 110 and 330 MB of reply); the largest
// runs once. "whole:1" rows measure the way before (the reply parsed whole into values, then
// imported) once each, for comparison; a whole reply above 256 MiB is refused as too large.
//
//   bench/net/update_bench

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <simdjson.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bare_sqlite.h"
#include "bench/side_by_side.h"
#include "core/net/informations_manager.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/location_import.h"
#include "core/store/store_stack.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "tests/net/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A phone with a bundle that names a token, and a home, both removed when the run ends.
class Phone {
 public:
  Phone() {
    fm::heap::useSteadyHeap();  // as the application at launch
    std::string pattern = (std::filesystem::temp_directory_path() / "fm-update-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ + "/home");
    std::filesystem::create_directories(root_ + "/bundle");
    (void)fm::files::writeAtomically(
        root_ + "/bundle/settings.json",
        std::string_view(R"({"serverHost":"127.0.0.1:9","apiToken":"Ab3!kP9zQx7Lm2Rt5",)"
                         R"("mapServiceKey":"","socialAccountPassword":""})"));
    fm::log::setEcho(false);
    fm::phone::setHome(root_ + "/home");
    fm::phone::setBundle(root_ + "/bundle");
    fm::reloadSettings();
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
  }
  ~Phone() {
    tk::StoreStack::setShared(nullptr);
    std::filesystem::remove_all(root_);
  }
  // A new folder for a store.
  std::string scratch() {
    std::string dir = root_ + "/store" + std::to_string(++stores_);
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  std::string root_;
  int stores_ = 0;
};

// A places update reply of n places, shaped as the server sends them (about 1.1 kB each): texts
// with diacritics and escapes, coordinates as texts, the type's fields, photos, a video and
// comments.
std::string placesReply(int n) {
  static const char* labels[] = {"Judet", "Localitate", "Apa", "Pesti", "Taxa", "Drum de acces",
                                 "Momeli recomandate", "Facilitati oferite", "Telefon", "Program"};
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 1200 + 64);
  out += R"({"valid":true,"errormessage":null,"locations":[)";
  for (int id = 1; id <= n; ++id) {
    const std::string s = std::to_string(id);
    if (id > 1) out += ',';
    out += R"({"id":")" + s + R"(","name":"Balta Știucii )" + s + R"(","type_name":"Locuri de pescuit",)";
    out += R"("pin":"pin_)" + std::to_string(id % 15) + R"(","gps_lat":"44.)" + s + R"(","gps_long":"26.)" + s;
    out += R"(","zoom":)" + std::to_string(5 + id % 12) + R"(,"views":)" + std::to_string(id * 3 % 5000);
    out += R"(,"informatii_generale":"Acces cu mașina până la mal.\nAdâncime 2-4 m; crap, caras, \"știucă\".",)";
    out += R"("informatii_specifice":{)";
    for (int k = 0; k < 6; ++k)
      out += std::string(k ? "," : "") + "\"" + labels[(id + k) % 10] + "\":\"Valoare " + s + "\"";
    out += R"(},"images":["http://127.0.0.1:8080/uploads/locations/)" + s + R"(/0_t.jpg","http://127.0.0.1:8080/uploads/locations/)" + s + R"(/1_t.jpg"],)";
    out += R"("largeimages":["http://127.0.0.1:8080/uploads/locations/)" + s + R"(/0.jpg"],)";
    out += R"("movies":["http://www.youtube.com/v/)" + s + R"("],"last_comments":[)";
    for (int k = 0; k < 2; ++k)
      out += std::string(k ? "," : "") + R"({"id":")" + std::to_string(id * 7 + k) +
             R"(","username":"pescar)" + std::to_string((id + k) % 900) +
             R"(","comment":"Am prins un crap de 12 kg!","date":"20140531","profile_image":null})";
    out += "]}";
  }
  out += "]}";
  return out;
}

// Resident size now, and at its highest since resetPeak(), in bytes.
std::size_t statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stoull(line.substr(std::string_view(field).size())) * 1024;
  return 0;
}
std::size_t residentBytes() { return statusBytes("VmRSS:"); }
std::size_t peakBytes() { return statusBytes("VmHWM:"); }
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void useNewStore(const std::string& dir) {
  tk::StoreStack::setShared(nullptr);
  tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(dir, ""));
  tk::StoreStack::shared()->managedObjectContext();  // the schema, before anything is timed
}

std::string storeFile(const std::string& dir) { return dir + "/" + tk::StoreStack::kStoreBaseName + ".sqlite"; }

// The map's way with a places update: imported from its text on a queue of its own; or, for the
// figure of before, the reply parsed whole into values and then imported ("whole:1").
class UpdatingScreen : public tk::TKInformationsManagerDelegate {
 public:
  explicit UpdatingScreen(bool whole) : whole_(whole) {}
  std::optional<tk::ReplyImport> replyImport() override {
    if (whole_) return tk::ReplyImport{fm::dispatch::serial("com.trelvik.friendsFetcher"), tk::importPlacesUpdate};
    return tk::ReplyImport{fm::dispatch::serial("com.trelvik.friendsFetcher"), {}, tk::importPlacesUpdateText};
  }
  void didImportInfoFromServer() override { answered = 1; }
  void fetchingLocationsFailedWithError(const fm::Error&) override { answered = 2; }
  std::atomic<int> answered{0};

 private:
  bool whole_;
};

// Our update, waited for on the main queue as the application's run loop does; false when it
// failed.
bool updateOurs(bool whole) {
  auto screen = std::make_shared<UpdatingScreen>(whole);
  tk::TKInformationsManager::pairFor(screen).manager->updateLocations();
  while (screen->answered == 0) fm::dispatch::runloop::runUntilIdle();
  return screen->answered == 1;
}

// The bare reference's transfer: one libcurl handle, the body in one string of the announced
// size (with simdjson's padding after it).
class BareTransfer {
 public:
  BareTransfer() : easy_(curl_easy_init()) {}
  ~BareTransfer() { curl_easy_cleanup(easy_); }
  bool fetch(const std::string& url, std::string& body) {
    body.clear();
    curl_easy_reset(easy_);
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "date=20140501");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareTransfer::onData);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    body_ = &body;
    long status = 0;
    bool ok = curl_easy_perform(easy_) == CURLE_OK &&
              curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    return ok;
  }

 private:
  static size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<BareTransfer*>(user);
    if (self->body_->empty()) {
      curl_off_t announced = -1;
      if (curl_easy_getinfo(self->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0)
        self->body_->reserve(static_cast<std::size_t>(announced) + simdjson::SIMDJSON_PADDING);
    }
    self->body_->append(data, size * count);
    return size * count;
  }
  CURL* easy_;
  std::string* body_ = nullptr;
};

// What the import stored, for the bare loop to bind.
fm::bench::StoredPlaces readStored(const std::string& dir) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(storeFile(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  fm::bench::StoredPlaces out = fm::bench::readStoredPlaces(db);
  sqlite3_close(db);
  return out;
}

void BM_PlacesUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool whole = state.range(1) != 0;
  Phone phone;
  // Answered uncompressed (the test server compresses plain "application/json" at its highest
  // quality, and the round would mostly measure that).
  fm::testing::LoopbackServer server(4);
  // The reply is served from one string, a piece at a time: a copy per request would add the
  // reply's size to the resident size measured.
  const std::string reply = placesReply(n);
  server.setHandler([&reply](const fm::testing::RecordedRequest&, httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(reply.size(), "application/json; charset=utf-8",
                             [&reply](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(reply.data() + offset, std::min<std::size_t>(length, 1 << 20));
                             });
  });
  fm::overrideServerHost(server.host());
  fm::net::setDefaultClient(std::make_shared<fm::net::Client>(120));
  const std::string url = server.url("/mobileApi/locations/getAllLocations");
  curl_global_init(CURL_GLOBAL_DEFAULT);

  // The reference's parser made warm: it has parsed this reply once.
  BareTransfer transfer;
  std::string body;
  bool ok = transfer.fetch(url, body);
  const double replyBytes = static_cast<double>(body.size());
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  ok &= !parser.parse(body.data(), body.size(), false).get(root);
  std::string().swap(body);

  fm::bench::SideBySide sides;
  std::vector<double> peaks, kept, transfers, parses, upserts;
  for (auto _ : state) {
    std::string ourDir = phone.scratch(), bareDir = phone.scratch();
    useNewStore(bareDir);  // the same empty schema for the bare loop
    useNewStore(ourDir);

    const std::size_t before = residentBytes();
    resetPeak();
    Clock::time_point start = Clock::now();
    ok &= updateOurs(whole);
    const double ours = secondsSince(start);
    const std::size_t peak = peakBytes(), after = residentBytes();
    peaks.push_back(static_cast<double>(peak > before ? peak - before : 0));
    kept.push_back(static_cast<double>(after > before ? after - before : 0));
    ok &= tk::TKLocationsMutableArray::locationsArray().count() == static_cast<std::size_t>(n);
    tk::StoreStack::setShared(nullptr);
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    // What the import stored, for the bare loop to bind (read before its timing starts).
    const fm::bench::StoredPlaces rows = readStored(ourDir);
    ok &= rows.ids.size() == static_cast<std::size_t>(n);

    start = Clock::now();
    ok &= transfer.fetch(url, body);
    transfers.push_back(secondsSince(start));
    start = Clock::now();
    ok &= !parser.parse(body.data(), body.size(), false).get(root);
    benchmark::DoNotOptimize(root);
    parses.push_back(secondsSince(start));
    start = Clock::now();
    {
      fm::bench::BareUpsert bare(storeFile(bareDir), rows.columns, rows.columnCount);
      for (std::size_t i = 0; i < rows.ids.size(); ++i) ok &= bare.upsert(rows.ids[i], rows.values[i], rows.types[i]);
    }
    upserts.push_back(secondsSince(start));
    std::string().swap(body);
    sides.add(ours, transfers.back() + parses.back() + upserts.back());
    std::filesystem::remove_all(ourDir);
    std::filesystem::remove_all(bareDir);
  }
  if (!ok) state.SkipWithError("an update or a reference step failed");
  fm::net::setDefaultClient(nullptr);
  sides.report(state, "times_reference");
  using fm::bench::SideBySide;
  state.counters["peak_over_reply"] = SideBySide::median(peaks) / replyBytes;
  state.counters["peak_MB"] = SideBySide::median(peaks) / 1e6;
  // What stays once the update is done: the new places in the in-memory list (as a load of the
  // same store would hold them); the update's own memory is the peak less that.
  state.counters["kept_over_reply"] = SideBySide::median(kept) / replyBytes;
  std::vector<double> transient;
  for (std::size_t i = 0; i < peaks.size(); ++i) transient.push_back(std::max(peaks[i] - kept[i], 0.0));
  state.counters["transient_over_reply"] = SideBySide::median(transient) / replyBytes;
  state.counters["reply_MB"] = replyBytes / 1e6;
  state.counters["transfer_ms"] = SideBySide::median(transfers) * 1000;
  state.counters["parse_ms"] = SideBySide::median(parses) * 1000;
  state.counters["upsert_ms"] = SideBySide::median(upserts) * 1000;
}
BENCHMARK(BM_PlacesUpdate)->ArgNames({"places", "whole"})->Args({10000, 0})->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlacesUpdate)->ArgNames({"places", "whole"})->Args({100000, 0})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlacesUpdate)->ArgNames({"places", "whole"})->Args({300000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The way before, for comparison: once each (a whole 300,000-place reply is refused as too large).
BENCHMARK(BM_PlacesUpdate)->ArgNames({"places", "whole"})->Args({10000, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlacesUpdate)->ArgNames({"places", "whole"})->Args({100000, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
