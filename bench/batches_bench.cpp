// bench/batches_bench.cpp — per-frame cost of the geometry batches: queueing records, building their
// vertices and the one copy into a mapped buffer, reported as records per second. Each run also counts
// heap allocations per record in steady state (after a first warm-up frame), which should stay 0.
//
// 10,000 records do not fit one frame of every batch (a faded rectangle alone is up to 3,456
// vertices), so each iteration runs as many frames as the batch's capacity needs, every frame doing
// clear, add, upload as the engine does.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "shared_engine/line_batch.h"
#include "shared_engine/polygon_batch.h"
#include "shared_engine/rect_batch.h"
#include "shared_engine/triangle_batch.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// A counting replacement of the global allocator. GCC cannot see that these new and delete belong
// together and warns about free() on new'd memory.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace morlo::engine {
namespace {

constexpr int RECORDS = 10000;
constexpr double PI = std::numbers::pi;

// Runs `frame(first, count)` over RECORDS records in frames of `per_frame`, counting allocations
// after the first (warm-up) pass.
template <class Frame>
void run_frames(benchmark::State& state, int per_frame, Frame&& frame) {
  auto one_pass = [&] {
    for (int first = 0; first < RECORDS; first += per_frame) frame(first, std::min(per_frame, RECORDS - first));
  };
  one_pass();
  const long long before = g_allocations.load();
  for (auto _ : state) one_pass();
  const long long allocations = g_allocations.load() - before;
  state.SetItemsProcessed(state.iterations() * RECORDS);
  state.counters["allocs_per_record"] =
      benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * RECORDS));
}

std::vector<RectangleInstance> three_layers_and_fade() {
  std::vector<RectangleInstance> rects;
  for (int i = 0; i < RECORDS; ++i) {
    RectangleInstance r{.color = {0.2, 0.3, 0.4},
                        .center = Vec3{static_cast<double>(i % 100) * 15, static_cast<double>(i / 100) * 15},
                        .rotation_z = (i % 7) * 0.1,
                        .lengths = RectLengths{120, 48},
                        .corner_radius = 8,
                        .color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::D}};
    r.layers = {{.scale = ShellScale{0.95, 0.9}, .color = {0.1, 0.1, 0.1}},
                {.scale = ShellScale{0.9, 0.8}, .color = {0.3, 0.3, 0.3}},
                {.scale = 0.6, .color = {0.9, 0.9, 0.9}}};
    rects.push_back(std::move(r));
  }
  return rects;
}

void BM_RectanglesThreeLayersAndFade(benchmark::State& state) {
  const std::vector<RectangleInstance> rects = three_layers_and_fade();
  RectangleBatch batch;
  std::vector<SolidVertex> mapped(RectangleBatch::MAX_VERTICES);
  // 864 + 3 x 108 vertices a rectangle: 900 fit one frame.
  run_frames(state, 900, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(rects[static_cast<size_t>(i)]);
    batch.upload(mapped);
    benchmark::DoNotOptimize(mapped.data());
  });
}
BENCHMARK(BM_RectanglesThreeLayersAndFade)->Unit(benchmark::kMillisecond);

// The same records built as the frame builds them (build_vertex_array), without the upload's copy.
void BM_RectanglesThreeLayersAndFadeBuildOnly(benchmark::State& state) {
  const std::vector<RectangleInstance> rects = three_layers_and_fade();
  RectangleBatch batch;
  run_frames(state, 900, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(rects[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(batch.build_vertex_array().data());
  });
}
BENCHMARK(BM_RectanglesThreeLayersAndFadeBuildOnly)->Unit(benchmark::kMillisecond);

void BM_RectanglesSharpSolid(benchmark::State& state) {
  std::vector<RectangleInstance> rects;
  for (int i = 0; i < RECORDS; ++i) {
    rects.push_back({.color = {0.2, 0.3, 0.4},
                     .corner_0 = Vec3{static_cast<double>(i % 100), static_cast<double>(i / 100)},
                     .corner_3 = Vec3{static_cast<double>(i % 100) + 30, static_cast<double>(i / 100) + 10}});
  }
  RectangleBatch batch;
  std::vector<SolidVertex> mapped(RectangleBatch::MAX_VERTICES);
  run_frames(state, RECORDS, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(rects[static_cast<size_t>(i)]);
    batch.upload(mapped);
    benchmark::DoNotOptimize(mapped.data());
  });
}
BENCHMARK(BM_RectanglesSharpSolid)->Unit(benchmark::kMillisecond);

void BM_Triangles(benchmark::State& state) {
  std::vector<TriangleInstance> tris;
  for (int i = 0; i < RECORDS; ++i) {
    const double x = (i % 100) * 12.0, y = (i / 100) * 12.0;
    tris.push_back({.color = {0.8, 0.2, 0.1},
                    .center = Vec3{x, y},
                    .rotation_z = (i % 13) * 0.3,
                    .angles = std::array<double, 3>{0, 2 * PI / 3, 4 * PI / 3},
                    .lengths = std::array<double, 3>{10, 10, 10}});
  }
  TriangleBatch batch;
  std::vector<SolidVertex> mapped(TriangleBatch::MAX_VERTICES);
  run_frames(state, RECORDS, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(tris[static_cast<size_t>(i)]);
    batch.upload(mapped);
    benchmark::DoNotOptimize(mapped.data());
  });
}
BENCHMARK(BM_Triangles)->Unit(benchmark::kMillisecond);

void BM_Polygons32Corners(benchmark::State& state) {
  std::vector<Vec3> ring;
  for (int k = 0; k < 32; ++k) {
    // A 16-pointed star: concave, so ear clipping has reflex corners to skip.
    const double r = k % 2 == 0 ? 10.0 : 6.0;
    ring.push_back({r * std::cos(2 * PI * k / 32), r * std::sin(2 * PI * k / 32)});
  }
  std::vector<PolygonInstance> polys;
  for (int i = 0; i < RECORDS; ++i) {
    polys.push_back({.color = {0.1, 0.7, 0.3},
                     .center = Vec3{(i % 100) * 20.0, (i / 100) * 20.0},
                     .rel_points = ring,
                     .rotation_z = (i % 5) * 0.2});
  }
  PolygonBatch batch;
  std::vector<SolidVertex> mapped(PolygonBatch::MAX_VERTICES);
  // 30 triangles (90 vertices) a polygon: 4,000 fit one frame.
  run_frames(state, 4000, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(polys[static_cast<size_t>(i)]);
    batch.upload(mapped);
    benchmark::DoNotOptimize(mapped.data());
  });
}
BENCHMARK(BM_Polygons32Corners)->Unit(benchmark::kMillisecond);

void BM_Lines(benchmark::State& state) {
  std::vector<LineInstance> lines;
  for (int i = 0; i < RECORDS; ++i) {
    if (i % 2 == 0) {
      lines.push_back({.color = {1, 1, 1}, .p0 = Vec3{i * 0.1, 0}, .p1 = Vec3{i * 0.1, 100}});
    } else {
      lines.push_back({.color = {1, 1, 1, 0.5}, .center = Vec3{i * 0.1, 50}, .length = 30.0, .rotation_z = i * 0.01});
    }
  }
  LineBatch batch;
  std::vector<SolidVertex> mapped(LineBatch::MAX_VERTICES);
  // 8,192 segments a frame at most.
  run_frames(state, 5000, [&](int first, int count) {
    batch.clear();
    for (int i = first; i < first + count; ++i) batch.add(lines[static_cast<size_t>(i)]);
    batch.upload(mapped);
    benchmark::DoNotOptimize(mapped.data());
  });
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morlo::engine
