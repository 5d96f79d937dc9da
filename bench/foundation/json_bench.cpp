// Parsing a large places reply into Value, beside simdjson's own DOM parse of the same text.
// The figure that matters is the ratio (JsonParseRatio's "times_simdjson" counter, the median of
// rounds that alternate the two): values cost allocations simdjson does not make, and should
// stay within three times its time. The application lets a reply go on another thread than the
// one that parsed it (it is parsed, imported and let go by a task of a serial queue, which may
// run on any worker of the pool): "elsewhere:1" measures that way, "elsewhere:0" parses and lets
// go on one thread.
//
//   bench/foundation/foundation_bench

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <future>
#include <string>

#include "bench/side_by_side.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/reply_arena.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/json.h"

namespace {

// A deterministic places reply of about `bytes` bytes, shaped as the server sends it: texts with
// diacritics and escapes, numbers as texts and as numbers, nulls, lists of addresses and comments.
std::string placesReply(std::size_t bytes) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char* names[] = {"Lacul Snagov", "Balta Știucii", "Râul Argeș", "Iazul lui Ţugui",
                         "Delta \\\"Mică\\\""};
  const char* types[] = {"Lac", "Baltă", "Râu", "Iaz", "Mare"};
  std::string out = "{\"valid\":true,\"errormessage\":null,\"locations\":[";
  for (int id = 1; out.size() < bytes; ++id) {
    if (id > 1) out += ',';
    std::uint64_t r = next();
    out +=
        "{\"id\":\"" + std::to_string(id) + "\",\"name\":\"" + names[r % 5] + " " + std::to_string(id) + "\"";
    out += ",\"type_name\":\"" + std::string(types[(r >> 8) % 5]) + "\",\"pin\":\"pin_" +
           std::to_string((r >> 12) % 15) + "\"";
    out += ",\"gps_lat\":\"" + std::to_string(43.6 + (r % 100000) / 40000.0) + "\"";
    out += ",\"gps_long\":\"" + std::to_string(20.3 + ((r >> 20) % 100000) / 11000.0) + "\"";
    out += ",\"zoom_level\":" + std::to_string(6 + (r >> 40) % 10) +
           ",\"views\":" + std::to_string((r >> 24) % 5000);
    out += ",\"rating\":" + std::to_string(((r >> 30) % 50) / 10.0);
    out +=
        ",\"informatii_generale\":\"Acces cu mașina până la mal.\\nAdâncime 2-4 m; crap, caras, "
        "știucă.\\t\\u00e9\"";
    out += ",\"adancime_maxima\":null,\"taxa\":" + std::string((r & 1) ? "true" : "false");
    out += ",\"images\":[";
    for (int i = 0; i < 3; ++i)
      out += std::string(i ? "," : "") + "\"http://127.0.0.1:8080/uploads/locations/" + std::to_string(id) +
             "/" + std::to_string(i) + ".jpg\"";
    out += "],\"largeimages\":[\"http://127.0.0.1:8080/uploads/locations/" + std::to_string(id) +
           "/large.jpg\"]";
    out += ",\"movies\":[],\"last_comments\":[{\"id\":\"" + std::to_string(id * 7) +
           "\",\"username\":\"pescar" + std::to_string(r % 900) +
           "\",\"comment\":\"Am prins un crap de 12 kg!\",\"date\":\"20140531\",\"profile_image\":null}]}";
  }
  out += "]}";
  return out;
}

// With room for simdjson's padding after the text, as the client's reply bodies have: both sides
// then parse the text where it lies.
const std::string& reply() {
  static const std::string text = [] {
    fm::heap::useSteadyHeap();  // as the application at launch
    std::string body = placesReply(5 * 1024 * 1024);
    std::string padded;
    padded.reserve(body.size() + simdjson::SIMDJSON_PADDING);
    padded.assign(body);
    return padded;
  }();
  return text;
}

void JsonParseIntoValue(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    fm::Result<fm::Value> parsed = fm::json::parse(text);
    if (!parsed.ok()) {
      state.SkipWithError(parsed.error().description().c_str());
      break;
    }
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonParseIntoValue)->Unit(benchmark::kMillisecond);

// simdjson's DOM at its best: a parser that has already parsed this reply once (its memory is
// allocated and touched), the text already padded.
class WarmSimdjson {
 public:
  explicit WarmSimdjson(const std::string& text) : padded_(text) { (void)parse(); }
  bool parse() {
    simdjson::dom::element root;
    auto error = parser_.parse(padded_).get(root);
    benchmark::DoNotOptimize(root);
    return !error;
  }

 private:
  simdjson::padded_string padded_;
  simdjson::dom::parser parser_;
};

// Ours: the whole reply into values, the tree freed afterwards, as every real reply is.
bool parseOurs(const std::string& text) {
  fm::Result<fm::Value> parsed = fm::json::parse(text);
  benchmark::DoNotOptimize(parsed);
  return parsed.ok();
}

void JsonSimdjsonDom(benchmark::State& state) {
  const std::string& text = reply();
  WarmSimdjson simdjson(text);
  for (auto _ : state) {
    if (!simdjson.parse()) {
      state.SkipWithError("simdjson failed on the generated reply");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonSimdjsonDom)->Unit(benchmark::kMillisecond);

// Lets a reply go as the application does: in a task of a new serial queue (a worker of the
// queues' pool, not always the same one), waiting until it has gone.
void releaseOnAQueue(fm::Value value) {
  std::promise<void> gone;
  fm::dispatch::serial("com.trelvik.friendsFetcher")->async([&gone, value = std::move(value)]() mutable {
    value = fm::Value();
    gone.set_value();
  });
  gone.get_future().wait();
}

// The goal's figure ("times_simdjson"), measured two ways in one run:
// - alternate (run:1): one reply of ours, then one of simdjson, as in the application, where
//   other work runs between two replies;
// - runs (run:4): four replies of each side back to back, each side in its steady state;
// and with our replies let go on the parsing thread (elsewhere:0) or each handed, once parsed, to
// another thread that lets it go (elsewhere:1, the application's way: a task of a new serial
// queue, on whichever worker of the pool runs it).
void JsonParseRatio(benchmark::State& state) {
  const std::string& text = reply();
  const int run = static_cast<int>(state.range(0));
  const bool elsewhere = state.range(1) != 0;
  WarmSimdjson simdjson(text);
  if (!parseOurs(text)) state.SkipWithError("our parser failed on the generated reply");
  fm::bench::SideBySide sides;
  bool ok = true;
  for (auto _ : state) {
    // Handing a reply over and waiting for it takes the parsing thread next to no processor
    // time; the letting go itself is the other thread's.
    double ours = fm::bench::SideBySide::seconds([&] {
      for (int i = 0; i < run; ++i) {
        fm::Result<fm::Value> one = fm::json::parse(text);
        ok &= one.ok();
        if (elsewhere && one.ok()) releaseOnAQueue(std::move(one.value()));
      }
    });
    double theirs = fm::bench::SideBySide::seconds([&] {
      for (int i = 0; i < run; ++i) ok &= simdjson.parse();
    });
    sides.add(ours / run, theirs / run);
  }
  if (!ok) state.SkipWithError("a parser failed on the generated reply");
  sides.report(state, "times_simdjson");
  state.counters["reply_MB"] = static_cast<double>(text.size()) / 1e6;
  // The memory one parsed reply keeps while it is held.
  if (fm::Result<fm::Value> one = fm::json::parse(text); one.ok() && one->arena() != nullptr)
    state.counters["arena_MB"] =
        static_cast<double>(one->arena()->chunkCount() * fm::ReplyArena::kChunkBytes) / 1e6;
}
BENCHMARK(JsonParseRatio)
    ->ArgNames({"run", "elsewhere"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace
