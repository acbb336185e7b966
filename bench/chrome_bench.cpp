// bench/chrome_bench.cpp — the designer chrome's per-frame work: the cached text width every label
// rests on, cutting a long name to a small width, and the whole Create Object panel rebuilt with
// eight selected rows. Figures are ratios against a bare hash-map lookup and a whole-text measure,
// and heap allocations per call.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <chrono>
#include <string>
#include <unordered_map>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/rgb_picker.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/model/editor_model.h"

namespace {

using namespace morlo;
using Clock = std::chrono::steady_clock;

// Runs f n times and returns the nanoseconds per call.
template <class F>
double ns_per_call(int n, F&& f) {
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / n;
}

// A warm width lookup against std::unordered_map<std::string, double>::find with a prebuilt key, both
// timed in the same run; "ratio" is the lookup's cost over the bare find's.
void BM_TextWidthWarmVsMapFind(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  const std::string label = "Points";
  std::unordered_map<std::string, double> map;
  for (int i = 0; i < 512; ++i) map.emplace("label " + std::to_string(i), i);
  map.emplace(label, 1.0);
  for (int i = 0; i < 512; ++i) chrome::detail::text_width("label " + std::to_string(i), 13, true);
  chrome::detail::text_width(label, 13, true);
  const std::string key = label;
  double lookup_ns = 0, find_ns = 0;
  long long allocs = 0, calls = 0;
  for (auto _ : state) {
    constexpr int N = 20000;
    const long long before = morlo::bench::allocation_count();
    lookup_ns += ns_per_call(N, [&] { benchmark::DoNotOptimize(chrome::detail::text_width(label, 13, true)); });
    allocs += morlo::bench::allocation_count() - before;
    find_ns += ns_per_call(N, [&] { benchmark::DoNotOptimize(map.find(key)); });
    calls += N;
  }
  state.counters["ratio"] = lookup_ns / find_ns;
  state.counters["allocs_per_lookup"] = static_cast<double>(allocs) / static_cast<double>(calls);
  state.counters["lookup_ns"] = lookup_ns / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TextWidthWarmVsMapFind);

// A 200-character name cut to 20 px against one whole-text measure of it (warm, as in every frame);
// "ratio" is the cut's cost over the measure's.
void BM_FitLabelLongNameVsMeasure(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  std::string name;
  for (int i = 0; name.size() < 200; ++i) name += static_cast<char>('a' + i % 26);
  chrome::detail::fit_label(name, 20, 12);
  double fit_ns = 0, measure_ns = 0;
  for (auto _ : state) {
    constexpr int N = 5000;
    fit_ns += ns_per_call(N, [&] { benchmark::DoNotOptimize(chrome::detail::fit_label(name, 20, 12)); });
    measure_ns += ns_per_call(N, [&] { benchmark::DoNotOptimize(chrome::detail::text_width(name, 12)); });
  }
  state.counters["ratio"] = fit_ns / measure_ns;
  state.counters["fit_ns"] = fit_ns / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FitLabelLongNameVsMeasure);

// The whole Create Object panel with eight selected rectangles, as a frame rebuilds it.
void BM_CreatePanelEightSelected(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  model::EditorModel m;
  chrome::ChromeState cs;
  for (int i = 0; i < 8; ++i) {
    auto& o = model::append_object(m.current(), model::EditorObject{.name = "Rect " + std::to_string(i),
                                                                    .kind = std::string(model::KIND_RECTANGLE)});
    o.x = 100 + 50 * i;
    cs.multi_objects.insert(o.name);
  }
  m.selected_object = "Rect 0";
  model::EditorSettings settings;
  chrome::ChromeDrawLists warm;
  chrome::detail::draw_create_2d_tools(warm, cs, settings, nullptr, &m);
  const long long before = morlo::bench::allocation_count();
  size_t entries = 0;
  for (auto _ : state) {
    chrome::ChromeDrawLists lists;
    chrome::detail::draw_create_2d_tools(lists, cs, settings, nullptr, &m);
    entries = lists.rectangles.size() + lists.lines.size() + lists.texts.size() + lists.triangles.size();
    benchmark::DoNotOptimize(lists.hits.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["hits"] = static_cast<double>(warm.hits.size());
}
BENCHMARK(BM_CreatePanelEightSelected);

// The RGB Values dialog's picture and targets as the draft's hue moves by one degree a frame, with a
// three-stop fade. "plane_rebuilt" counts frames whose plane was not the one cached buffer (must stay 0).
void BM_RgbPickerHueSweep(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  chrome::ChromeState cs;
  cs.rgb_fade_enabled = true;
  cs.rgb_fade_stops = {{230, 60, 40}, {250, 210, 60}, {20, 20, 120}};
  const engine::PixelBuffer plane = chrome::detail::build_hsv_plane_rgba(chrome::HSV_PLANE_TEX, chrome::HSV_PLANE_TEX);
  int hue = 0;
  long long rebuilt = 0;
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    const Rgb c = chrome::detail::hsv_to_rgb01(hue, 0.8, 0.9);
    cs.rgb_draft = chrome::detail::rgb01_to_255(c);
    hue = (hue + 1) % 360;
    chrome::ChromeDrawLists lists;
    chrome::detail::draw_rgb_picker(lists, cs, nullptr);
    chrome::detail::register_rgb_picker_hits(lists, cs);
    rebuilt += lists.image_rects.front().rgba.get() != plane.get();
    benchmark::DoNotOptimize(lists.hits.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
  state.counters["plane_rebuilt"] = static_cast<double>(rebuilt);
}
BENCHMARK(BM_RgbPickerHueSweep);

}  // namespace
