// bench/scene_pass_bench.cpp — the per-frame paths of the designer's scene view: the whole scene
// pass (bodies, textboxes, selection chrome and handles) and hover picking, reported per object.
// The scene pass runs from 100 to 10,000 objects with one object selected and with every 7th
// selected: its cost per object must stay flat in both, and it reports its heap allocations per
// frame after the first.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/geometry.h"
#include "designer/scene/picking.h"
#include "designer/scene/scene_pass.h"
#include "bench/alloc_counter.h"
#include "bench/counting_draw.h"

namespace {

using namespace morlo;

using CountingApi = morlo::bench::CountingDraw;

// n objects in a 10-column grid: rectangles, triangles, lines and textboxes in turn.
model::EditorModel scene_of(int n) {
  model::EditorModel m;
  for (int i = 0; i < n; ++i) {
    const double x = 60 + (i % 10) * 140, y = 60 + (i / 10) * 60;
    model::EditorObject o{.name = "o" + std::to_string(i), .x = x, .y = y};
    switch (i % 4) {
      case 0:
        o.kind = std::string(model::KIND_RECTANGLE);
        o.rect_w = 100, o.rect_h = 40, o.rotation = 15;
        break;
      case 1:
        o.kind = std::string(model::KIND_TRIANGLE);
        o.tx0 = x - 40, o.ty0 = y + 20, o.tx1 = x + 40, o.ty1 = y + 20, o.tx2 = x, o.ty2 = y - 20;
        break;
      case 2:
        o.kind = std::string(model::KIND_LINE);
        o.x0 = x - 50, o.y0 = y, o.x1 = x + 50, o.y1 = y + 10;
        model::line_sync_from_endpoints(o);
        break;
      default:
        o.kind = std::string(model::KIND_TEXTBOX);
        o.text = "Item " + std::to_string(i);
        o.font_size = 18;
        o.border = i % 8 == 3;
        break;
    }
    model::append_object(m.current(), o);
  }
  return m;
}

// Every `stride`-th object is in the multi-selection (none with stride 0); the first is the primary.
void run_scene_pass(benchmark::State& state, int stride) {
  const int n = static_cast<int>(state.range(0));
  auto m = scene_of(n);
  scene::Session session;
  for (int i = 0; stride > 0 && i < n; i += stride) {
    session.multi_objects.insert(model::object_key(*m.current().objects[i]));
  }
  m.selected_object = model::object_key(*m.current().objects[0]);
  CountingApi api;
  scene::draw_scene_geometry(api, &m, &session, nullptr);  // the first frame sizes the scratch lists
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    const long long before = morlo::bench::allocation_count();
    scene::draw_scene_geometry(api, &m, &session, nullptr);
    allocations += morlo::bench::allocation_count() - before;
    ++frames;
  }
  benchmark::DoNotOptimize(api.calls);
  state.SetItemsProcessed(state.iterations() * n);  // objects per second
  state.counters["time_per_object"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}

void BM_ScenePass(benchmark::State& state) { run_scene_pass(state, 7); }
BENCHMARK(BM_ScenePass)->Arg(64)->Arg(256)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ScenePassOneSelected(benchmark::State& state) { run_scene_pass(state, 0); }
BENCHMARK(BM_ScenePassOneSelected)->Arg(100)->Arg(1000)->Arg(10000);

void BM_HoverPicking(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto m = scene_of(n);
  std::vector<model::EditorObject*> hits;
  double x = 0;
  for (auto _ : state) {
    scene::objects_at_point(m, 60 + x, 60, scene::PickGates::Ignore, hits);
    x = x > 1300 ? 0 : x + 13;
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations() * n);  // objects tested per second
}
BENCHMARK(BM_HoverPicking)->Arg(64)->Arg(256);

}  // namespace
