// The map's own drawing: the base map from the bundle, loaded and filled for its first frame,
// and a frame at each kind of view once it is (the country as the map tab opens on it, a
// county, the Delta close up, a lake at a town's scale), drawn and painted at the phone's
// scale 2 as the screen's renderer asks for it.
//
// BM_MapFrameWithoutBaseMap paints the same frames over no base map, for what the base map adds.
//
//   bench/maps/maps_bench --benchmark_filter=Frame

#include <benchmark/benchmark.h>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/phone.h"
#include "platform/maps/base_map.h"
#include "platform/maps/draw.h"
#include "platform/maps/painter.h"

namespace {

using namespace fm;
using namespace fm::maps;

const Camera kCameras[] = {
    Camera::at(45.70042, 25.74646, 5),  // the country
    Camera::at(45.80, 24.15, 8),        // a county
    Camera::at(45.12, 29.30, 10),       // the Delta
    Camera::at(44.90, 28.95, 13),       // Lake Razim's shore
};
constexpr Size kPhone{320, 568};

// From nothing to the first painted frame of a view: the resource read and parsed, the view's
// level filled, drawn and painted.
void BM_MapFirstFrame(benchmark::State& state) {
  phone::setBundle(FISHMAP_BENCH_RESOURCES);
  const Camera& camera = kCameras[state.range(0)];
  for (auto _ : state) {
    resetSharedBaseMapForTesting();
    auto base = sharedBaseMap();
    auto image = rasterize(drawPrimitives(*base, camera, kPhone), kPhone, 2);
    benchmark::DoNotOptimize(image);
  }
  state.SetLabel(state.range(0) == 0 ? "country" : state.range(0) == 1 ? "county" : state.range(0) == 2 ? "delta" : "lake");
}
BENCHMARK(BM_MapFirstFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame of a view once its level is filled (every camera move or marker pop-in paints one).
void BM_MapFrame(benchmark::State& state) {
  phone::setBundle(FISHMAP_BENCH_RESOURCES);
  resetSharedBaseMapForTesting();
  auto base = sharedBaseMap();
  const Camera& camera = kCameras[state.range(0)];
  base->levelFor(camera.zoom)->fill();
  for (auto _ : state) {
    auto image = rasterize(drawPrimitives(*base, camera, kPhone), kPhone, 2);
    benchmark::DoNotOptimize(image);
  }
  state.SetLabel(state.range(0) == 0 ? "country" : state.range(0) == 1 ? "county" : state.range(0) == 2 ? "delta" : "lake");
}
BENCHMARK(BM_MapFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same frame over no base map (the background and the graticule only): what the base map
// adds to a frame is the difference.
void BM_MapFrameWithoutBaseMap(benchmark::State& state) {
  const Camera& camera = kCameras[state.range(0)];
  for (auto _ : state) {
    auto image = rasterize(drawPrimitives(BaseMap{}, camera, kPhone), kPhone, 2);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_MapFrameWithoutBaseMap)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
