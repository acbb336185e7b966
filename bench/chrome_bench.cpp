// bench/chrome_bench.cpp — the designer chrome's per-frame work: the cached text width every label
// rests on, cutting a long name to a small width, the whole Create Object panel rebuilt with eight
// selected rows, and the whole editor frame. Figures are ratios against a bare hash-map lookup and a
// whole-text measure, and heap allocations per call.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <array>
#include <chrono>
#include <string>
#include <unordered_map>

#include "designer/chrome/chrome_frame.h"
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

// The frame's project: n objects spread over the listed kinds (every fifth with a hitbox, some
// tagged or gated), 20 conditions, 10 variables of 5 values, 8 objects selected.
struct FrameProject {
  model::EditorModel m;
  model::EditorSettings settings;
  chrome::ChromeState ui;
};

void fill_frame_project(FrameProject& p, int n_objects) {
  const std::array<std::string_view, 5> kinds = {model::KIND_TEXTBOX, model::KIND_LINE, model::KIND_TRIANGLE,
                                                 model::KIND_RECTANGLE, model::KIND_GENERIC};
  model::EditorState& s = p.m.current();
  for (int i = 0; i < 20; ++i) s.conditions.push_back({"Cond " + std::to_string(i), i % 3 == 0});
  for (int v = 0; v < 10; ++v) {
    s.variables.push_back({.name = "var" + std::to_string(v), .value = 2, .values = {1, 2, 3, 4, 5}});
  }
  s.variables[0].value_controls = {{.value = 3, .mode = "hover", .hitboxes = {"Obj 4"}}};
  for (int i = 0; i < n_objects; ++i) {
    auto& o = model::append_object(s, model::EditorObject{.name = "Obj " + std::to_string(i),
                                                          .kind = std::string(kinds[static_cast<size_t>(i) % 5]),
                                                          .has_hitbox = i % 5 == 4});
    o.x = 100 + (i * 7) % 1200;
    o.y = 100 + (i * 13) % 1200;
    if (i % 7 == 0) o.condition_tags = {"Cond 0"};
    if (i % 11 == 0) {
      o.show_when_var = "var1";
      o.show_when_equals = 2;
    }
  }
  p.m.selected_object = "Obj 0";
  p.m.selected_variable = "var1";
  for (int i = 1; i < 8; ++i) p.ui.multi_objects.insert("Obj " + std::to_string(i));
  p.settings.rgb_palette.assign(12, Rgb{0.4, 0.5, 0.6});
  p.ui.selected_rgb_index = 3;
}

// build_chrome into lists kept from frame to frame (cleared and refilled), with the width cache warm.
// "allocs_per_frame" must not grow with the object count: compare /20, /200 and /2000 (from 200 on the
// lists overflow and the scroll arrow adds its one target).
void BM_BuildChromeKeptLists(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  FrameProject p;
  fill_frame_project(p, static_cast<int>(state.range(0)));
  p.ui.rgb_picker_open = state.range(1) != 0;
  chrome::ChromeDrawLists lists;
  for (int i = 0; i < 3; ++i) chrome::build_chrome(lists, p.ui, p.m, nullptr, &p.settings);
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    chrome::build_chrome(lists, p.ui, p.m, nullptr, &p.settings);
    benchmark::DoNotOptimize(lists.hits.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
  state.counters["entries"] =
      static_cast<double>(lists.rectangles.size() + lists.lines.size() + lists.texts.size() + lists.triangles.size());
  state.counters["hits"] = static_cast<double>(lists.hits.size());
}
BENCHMARK(BM_BuildChromeKeptLists)->Args({20, 0})->Args({200, 0})->Args({2000, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

// The returning form, which starts from empty lists every frame; the kept form's cost is the floor.
void BM_BuildChromeFreshLists(benchmark::State& state) {
  chrome::detail::reset_chrome_process_state();
  FrameProject p;
  fill_frame_project(p, static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(chrome::build_chrome(p.ui, p.m, nullptr, &p.settings).hits.size());
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    chrome::ChromeDrawLists lists = chrome::build_chrome(p.ui, p.m, nullptr, &p.settings);
    benchmark::DoNotOptimize(lists.hits.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
}
BENCHMARK(BM_BuildChromeFreshLists)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
