// bench/frame_bench.cpp — frame preparation without a GPU: queueing a busy frame through the draw
// interface (5,000 rectangles, filled or outlined, 1,000 triangles, 2,000 lines, 200 textboxes) and building every
// batch's vertices and the text groups; the same with a busy front pass of interleaved shapes and
// texts. Reports the time per frame and the heap allocations per frame after the first, counted by
// replacing the global allocation functions of this binary.
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/no_gpu_frame.h"

#include "shared_engine/draw_queue.h"
#include "shared_engine/frame.h"

namespace {

using namespace morlo::engine;

using morlo::bench::NoGpuTextures;
using morlo::bench::PixelQueue;

// Short texts stay inside the string's own storage, as most labels of the client do.
const char* const LABELS[] = {"Store", "Library", "Friends", "Chat", "Events", "Profile", "Settings", "Play"};

enum class Style { Plain, Layered, Outlined, Front };

void queue_busy_frame(DrawApi& api, Style style = Style::Plain) {
  for (int i = 0; i < 5000; ++i) {
    const double x = (i % 100) * 15.0;
    const double y = (i / 100) * 15.0;
    if (style == Style::Outlined) {
      // A screen of outlined buttons: every rectangle a thin rounded border of 36 segments.
      api.draw_rectangle({.color = Color{0.2, 0.4, 0.8}, .fill = false, .corner_0 = Vec3{x, y},
                          .corner_3 = Vec3{x + 12, y + 12}, .corner_radius = 3});
    } else if (style == Style::Plain || i % 5 != 0) {
      api.draw_rectangle({.color = Color{0.2, 0.4, 0.8}, .corner_0 = Vec3{x, y}, .corner_3 = Vec3{x + 12, y + 12}});
    } else {
      // The scene's usual rectangle: one inner shell, a 2-pixel border, rounded corners.
      api.draw_rectangle({.color = Color{0.2, 0.4, 0.8}, .width = 2,
                          .layers = {{.scale = 0.8, .color = Color{0.3, 0.5, 0.9}}},
                          .corner_0 = Vec3{x, y}, .corner_3 = Vec3{x + 12, y + 12},
                          .border_color = Color{1, 1, 1}, .corner_radius = 3});
    }
  }
  for (int i = 0; i < 1000; ++i) {
    const double x = (i % 50) * 30.0;
    const double y = (i / 50) * 30.0;
    api.draw_triangle({.color = Color{0.9, 0.5, 0.2},
                       .points = std::array<Vec3, 3>{Vec3{x, y + 20}, Vec3{x + 10, y}, Vec3{x + 20, y + 20}}});
  }
  for (int i = 0; i < 2000; ++i) {
    const double y = i * 0.75;
    api.draw_line({.color = Color{1, 1, 1, 0.5}, .p0 = Vec3{0, y}, .p1 = Vec3{1500, y}});
  }
  for (int i = 0; i < 200; ++i) {
    api.draw_textbox(LABELS[i % 8], {.font_size = 18, .position = {(i % 10) * 150.0, (i / 10) * 70.0, 0},
                                     .color = Color{1, 1, 1}});
  }
}

// A busy front pass: 300 rows of a list in front of the page, each a filled rectangle with a thin
// border, a label and a separator line, under a dimmed dialog of 40 buttons with their texts, every
// record queued after one of a kind drawn later than itself, so the pass is cut into many runs.
void queue_front_pass(DrawApi& api) {
  for (int i = 0; i < 300; ++i) {
    const double y = i * 3.0;
    api.draw_overlay_rectangle({.color = Color{0.2, 0.2, 0.25}, .corner_0 = Vec3{20, y}, .corner_3 = Vec3{400, y + 28},
                                .border_color = Color{0.5, 0.5, 0.5}});
    api.draw_overlay_textbox(LABELS[i % 8], {.font_size = 16, .position = {30, y + 6, 0}, .color = Color{1, 1, 1}});
    api.draw_overlay_line({.color = Color{0.4, 0.4, 0.4}, .p0 = Vec3{20, y + 29}, .p1 = Vec3{400, y + 29}});
  }
  api.draw_overlay_rectangle({.color = Color{0, 0, 0}, .transparency = 0.45, .corner_0 = Vec3{0, 0},
                              .corner_3 = Vec3{1500, 1500}});
  for (int i = 0; i < 40; ++i) {
    const double x = 400 + (i % 8) * 90.0, y = 500 + (i / 8) * 60.0;
    api.draw_overlay_rectangle({.color = Color{0.3, 0.5, 0.9}, .corner_0 = Vec3{x, y}, .corner_3 = Vec3{x + 80, y + 40},
                                .corner_radius = 8});
    api.draw_overlay_textbox(LABELS[i % 8], {.font_size = 16, .position = {x + 8, y + 10, 0}, .color = Color{1, 1, 1}});
  }
}

void BM_FramePreparation(benchmark::State& state) {
  const Style style = static_cast<Style>(state.range(0));
  PixelQueue queue;
  FramePreparer preparer;
  NoGpuTextures textures;
  const auto frame = [&] {
    queue.clear_draw_list();
    queue_busy_frame(queue, style == Style::Front ? Style::Plain : style);
    if (style == Style::Front) queue_front_pass(queue);
    const auto& prepared = preparer.prepare({.lists = queue.lists(), .camera = {.use_pixel_camera = true},
                                             .width = 1500, .height = 1500},
                                            textures);
    benchmark::DoNotOptimize(prepared.rectangles.data());
    return prepared.rectangles.size() + prepared.triangles.size() + prepared.lines.size() + prepared.text.size() +
           prepared.overlay_rectangles.size() + prepared.overlay_lines.size();
  };
  frame();  // the first frame grows every list, batch and atlas
  frame();
  long long allocations = 0;
  long long frames = 0;
  std::size_t vertices = 0;
  for (auto _ : state) {
    const long long before = morlo::bench::allocation_count();
    vertices = frame();
    allocations += morlo::bench::allocation_count() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
  state.counters["vertices"] = static_cast<double>(vertices);
  // The draws the front pass records (each run's solids, groups and lines).
  state.counters["front_draws"] = static_cast<double>(preparer.prepare({.lists = queue.lists(), .width = 1500,
                                                                        .height = 1500}, textures).overlay_draws.size());
  state.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(frames) * 8200,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0: plain shapes; 1: every fifth rectangle with a shell, a 2-pixel border and rounded corners;
// 2: every rectangle unfilled with a thin rounded border (180,000 outline segments); 3: plain shapes
// under the busy front pass.
BENCHMARK(BM_FramePreparation)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Queueing alone: the cost the scene pays inside its draw calls.
void BM_QueueOnly(benchmark::State& state) {
  PixelQueue queue;
  queue_busy_frame(queue);
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    const long long before = morlo::bench::allocation_count();
    queue.clear_draw_list();
    queue_busy_frame(queue);
    allocations += morlo::bench::allocation_count() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_QueueOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
