// bench/scene_bench.cpp — the scene work the client does every frame: list layout, drawing list widgets
// and shape bodies onto a renderer. The renderer here only counts calls, so the figures are the scene
// library's own cost: time per list or object and heap allocations per list or object.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "designer/model/records.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/shape_draw.h"
#include "bench/counting_draw.h"

namespace {

using namespace morlo;
using model::EditorObject;

using CountingDraw = morlo::bench::CountingDraw;

// The client's friends list: 40 friends, 12 visible rows, a status column.
EditorObject friends_list(std::string type) {
  EditorObject o{.name = "Friends", .kind = std::string(model::KIND_LIST)};
  o.list_type = std::move(type);
  o.font_size = 18;
  o.x = 600;
  o.y = 500;
  o.list_columns = {"Username", "Friend Code", "Status"};
  for (int i = 0; i < 40; ++i) {
    o.list_items.push_back({"player_" + std::to_string(i), std::to_string(1000000000 + i), i % 3 ? "Online" : "Offline"});
  }
  o.list_scroll = 5;
  o.list_selected_row = 7;
  return o;
}

void report(benchmark::State& state, long long allocated, double per_iteration) {
  const double items = static_cast<double>(state.iterations()) * per_iteration;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["allocs_per_item"] = static_cast<double>(allocated) / items;
}

void BM_ListMetrics(benchmark::State& state) {
  EditorObject o = friends_list("friends_search");
  scene::ListMetrics m;
  scene::list_metrics(o, m);  // warm the font atlas and the metric storage
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    scene::list_metrics(o, m);
    benchmark::DoNotOptimize(m.w);
  }
  report(state, morlo::bench::allocation_count() - before, 1);
}
BENCHMARK(BM_ListMetrics);

void BM_DrawList(benchmark::State& state) {
  EditorObject o = friends_list(state.range(0) ? "friends_search" : "friends");
  o.list_wrap = state.range(1) != 0;
  CountingDraw draw;
  scene::draw_list(draw, o, {.now_seconds = 0});
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    scene::draw_list(draw, o, {.now_seconds = 0});
  }
  report(state, morlo::bench::allocation_count() - before, 1);
  state.counters["calls_per_list"] = static_cast<double>(draw.calls) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_DrawList)->ArgNames({"search", "wrap"})->Args({0, 0})->Args({1, 0})->Args({0, 1});

// A page of 300 layered shapes as a designed client page has them: rectangles, triangles and lines.
std::vector<EditorObject> shape_page() {
  std::vector<EditorObject> page;
  for (int i = 0; i < 300; ++i) {
    const std::string_view kind = i % 3 == 0 ? model::KIND_RECTANGLE : i % 3 == 1 ? model::KIND_TRIANGLE : model::KIND_LINE;
    EditorObject o{.name = "Shape " + std::to_string(i), .kind = std::string(kind)};
    o.rect_layers = 1 + i % 3;
    o.tri_layers = 1 + i % 2;
    o.rotation = i * 7.0;
    if (i % 4 == 0) o.rect_layer_colors = {ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V}};
    page.push_back(std::move(o));
  }
  return page;
}

void draw_page(CountingDraw& draw, std::vector<EditorObject>& page) {
  for (EditorObject& o : page) {
    if (o.kind == model::KIND_RECTANGLE) {
      scene::draw_rectangle(draw, o);
    } else if (o.kind == model::KIND_TRIANGLE) {
      scene::draw_triangle(draw, o);
    } else {
      scene::draw_line(draw, o);
    }
  }
}

void BM_DrawShapes(benchmark::State& state) {
  std::vector<EditorObject> page = shape_page();
  CountingDraw draw;
  draw_page(draw, page);  // the layer lists come into form once
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) draw_page(draw, page);
  report(state, morlo::bench::allocation_count() - before, static_cast<double>(page.size()));
}
BENCHMARK(BM_DrawShapes);

}  // namespace
