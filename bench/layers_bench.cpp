// bench/layers_bench.cpp — the layer routines that drawing runs on every layered object every frame:
// bringing colour and gap lists into form, and the shell factors of the inner layers. Reports the
// cost per object and the allocations per object, which should be none once the lists are in form.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "designer/model/layer_colors.h"

namespace {

using namespace morlo::model;

constexpr int OBJECTS = 500;

// A page of layered shapes: 1 to 4 layers, some fades, as a designed client page has them.
std::vector<EditorObject> layered_page() {
  std::vector<EditorObject> page;
  page.reserve(OBJECTS);
  for (int i = 0; i < OBJECTS; ++i) {
    EditorObject o{.name = "Shape " + std::to_string(i), .kind = std::string(i % 2 ? KIND_RECTANGLE : KIND_TRIANGLE)};
    o.rect_layers = 1 + i % 4;
    o.tri_layers = 1 + (i + 1) % 4;
    o.text_layers = 1 + i % 2;
    if (i % 3 == 0) o.rect_layer_colors = {morlo::ColorSpec{{{1, 0, 0}, {0, 0, 1}}, morlo::FadeDirection::V}};
    page.push_back(std::move(o));
  }
  return page;
}

void report(benchmark::State& state, long long allocated) {
  const double items = static_cast<double>(state.iterations()) * OBJECTS;
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["allocs_per_object"] = static_cast<double>(allocated) / items;
}

void BM_EnsureLayersInForm(benchmark::State& state) {
  std::vector<EditorObject> page = layered_page();
  for (EditorObject& o : page) {  // the first pass seeds and pads; frames after it find them in form
    ensure_rect_layer_colors(o);
    ensure_tri_layer_colors(o);
    ensure_text_layer_colors(o);
    ensure_underline_layer_colors(o);
  }
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    for (EditorObject& o : page) {
      benchmark::DoNotOptimize(ensure_rect_layer_colors(o).data());
      benchmark::DoNotOptimize(ensure_tri_layer_colors(o).data());
      benchmark::DoNotOptimize(ensure_text_layer_colors(o).data());
      benchmark::DoNotOptimize(ensure_underline_layer_colors(o).data());
    }
  }
  report(state, morlo::bench::allocation_count() - before);
}
BENCHMARK(BM_EnsureLayersInForm);

void BM_ShellScalesIntoABuffer(benchmark::State& state) {
  std::vector<EditorObject> page = layered_page();
  for (EditorObject& o : page) {
    ensure_rect_layer_colors(o);
    ensure_tri_layer_colors(o);
  }
  std::vector<double> tri_scales;
  std::vector<ShellScale> rect_scales;
  tri_scales.reserve(8);
  rect_scales.reserve(8);
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    for (const EditorObject& o : page) {
      const auto pts = detail::tri_pts(o);
      tri_shell_scales_from_gaps(pts, o.tri_layer_gaps, tri_scales);
      rect_shell_scales_from_gaps(o, o.rect_layer_gaps, rect_scales);
      benchmark::DoNotOptimize(tri_scales.data());
      benchmark::DoNotOptimize(rect_scales.data());
    }
  }
  report(state, morlo::bench::allocation_count() - before);
}
BENCHMARK(BM_ShellScalesIntoABuffer);

}  // namespace
