// Parsing a large places reply into Value, beside simdjson's own DOM parse of the same text.
// The figure that matters is the ratio (JsonParseRatio's "times_simdjson" counter, the median of
// rounds that alternate the two): values cost allocations simdjson does not make, and should
// stay within three times its time. The application lets a reply go on another thread than the
// one that parsed it (it is parsed, imported and let go by a task of a serial queue, which may
// run on any worker of the pool): "elsewhere:1" measures that way, "elsewhere:0" parses and lets
// go on one thread.
//
// JsonParseRatio runs at 5, 52 and 157 MB of reply ("MB"), and its reference has the warmth our
// parse has at that size:
// - up to fm::json::kKeptParserBytes (32 MB) our parsers and reply chunks are pooled and kept
//   between replies, so the reference is a warm simdjson parser, one that has parsed this reply
//   before ("reference:warm");
// - above it our parser is given back after each reply, with the reply chunks beyond the pool's
//   32, so that a rare large reply does not keep hundreds of megabytes resident for the rest of
//   the run (a places update of that size is read place by place, and never reaches this parse
//   whole); the reference is then a simdjson parser made for that reply and let go after it
//   ("reference:fresh"), its memory fresh as ours is.
// The counter "reference_fresh" says which one a row used.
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
// then parse the text where it lies. Made once per size; a size no longer measured is let go.
const std::string& reply(std::size_t megabytes = 5) {
  static std::size_t madeFor = 0;
  static std::string text;
  if (madeFor != megabytes) {
    fm::heap::useSteadyHeap();  // as the application at launch
    text = std::string();
    std::string body = placesReply(megabytes * 1024 * 1024);
    text.reserve(body.size() + simdjson::SIMDJSON_PADDING);
    text.assign(body);
    madeFor = megabytes;
  }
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

// simdjson's DOM as a caller that does not keep its parser: a parser made for each reply (its
// memory allocated and faulted in by that parse) and let go after it.
class FreshSimdjson {
 public:
  explicit FreshSimdjson(const std::string& text) : padded_(text) {}
  bool parse() {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(padded_).get(root);
    benchmark::DoNotOptimize(root);
    return !error;
  }

 private:
  simdjson::padded_string padded_;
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
// queue, on whichever worker of the pool runs it). The reference's warmth follows the size (see
// the top of this file).
template <class Reference>
void parseRatio(benchmark::State& state, const std::string& text, Reference& reference) {
  const int run = static_cast<int>(state.range(1));
  const bool elsewhere = state.range(2) != 0;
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
      for (int i = 0; i < run; ++i) ok &= reference.parse();
    });
    sides.add(ours / run, theirs / run);
  }
  if (!ok) state.SkipWithError("a parser failed on the generated reply");
  sides.report(state, "times_simdjson");
}

void JsonParseRatio(benchmark::State& state) {
  const std::string& text = reply(static_cast<std::size_t>(state.range(0)));
  const bool fresh = text.size() > fm::json::kKeptParserBytes;
  if (fresh) {
    FreshSimdjson simdjson(text);
    parseRatio(state, text, simdjson);
  } else {
    WarmSimdjson simdjson(text);
    parseRatio(state, text, simdjson);
  }
  state.counters["reference_fresh"] = fresh ? 1 : 0;
  state.counters["reply_MB"] = static_cast<double>(text.size()) / 1e6;
  // The memory one parsed reply keeps while it is held.
  if (fm::Result<fm::Value> one = fm::json::parse(text); one.ok() && one->arena() != nullptr)
    state.counters["arena_MB"] =
        static_cast<double>(one->arena()->chunkCount() * fm::ReplyArena::kChunkBytes) / 1e6;
}
// The largest sizes are heavy (a second or more a round on a shared machine): few rounds, and
// only the application's way.
BENCHMARK(JsonParseRatio)
    ->ArgNames({"MB", "run", "elsewhere"})
    ->Args({5, 1, 0})
    ->Args({5, 4, 0})
    ->Args({5, 1, 1})
    ->Args({5, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(JsonParseRatio)
    ->ArgNames({"MB", "run", "elsewhere"})
    ->Args({52, 1, 1})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(JsonParseRatio)
    ->ArgNames({"MB", "run", "elsewhere"})
    ->Args({157, 1, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
