// Parsing a large places reply into Value, beside simdjson's own DOM parse of the same text.
// The figure that matters is the ratio (JsonParseRatio's "times_simdjson" counter): Value costs
// allocations simdjson does not make, and should stay within three times its time.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdint>
#include <string>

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

const std::string& reply() {
  static const std::string text = placesReply(5 * 1024 * 1024);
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

void JsonSimdjsonDom(benchmark::State& state) {
  const std::string& text = reply();
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    auto error = parser.parse(padded).get(root);
    if (error) {
      state.SkipWithError(simdjson::error_message(error));
      break;
    }
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonSimdjsonDom)->Unit(benchmark::kMillisecond);

// Both parsers, alternating on the same text in each iteration, so the ratio is not skewed by
// anything that changed between two separate benchmarks.
void JsonParseRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& text = reply();
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // Our time includes freeing the Value tree, as every real reply is freed after use; simdjson
    // reuses its parser's memory and frees nothing.
    auto t0 = Clock::now();
    bool ok = false;
    {
      fm::Result<fm::Value> parsed = fm::json::parse(text);
      ok = parsed.ok();
      benchmark::DoNotOptimize(parsed);
    }
    auto t1 = Clock::now();
    simdjson::dom::element root;
    auto error = parser.parse(padded).get(root);
    auto t2 = Clock::now();
    if (!ok || error) {
      state.SkipWithError("a parser failed on the generated reply");
      break;
    }
    benchmark::DoNotOptimize(root);
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / 1e6;
  if (ours > 0 && theirs > 0) {
    state.counters["value_MBps"] = megabytes / ours;
    state.counters["simdjson_MBps"] = megabytes / theirs;
    state.counters["times_simdjson"] = ours / theirs;
  }
  state.counters["reply_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(JsonParseRatio)->Unit(benchmark::kMillisecond);

}  // namespace
