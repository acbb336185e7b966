// bench/imgui_compare_bench.cpp — the engine's frame preparation side by side with Dear ImGui building
// the same content into its draw lists, one frame at a time, CPU only, in one run on one machine.
//
// Ours: queueing through DrawApi and FramePreparer::prepare up to the filled vertex arrays (no GPU).
// ImGui's: NewFrame, draw-list calls, Render, with anti-aliased lines and fills off (the engine does
// not anti-alias, so that is the like-for-like form). The two sides alternate inside every iteration
// so that load on a shared machine falls on both alike, and each side is timed in thread CPU time.
//
// Counters: nanoseconds per item on each side, vertex and index bytes written per item on each side,
// heap allocations per frame after the first on each side, and `ratio` = ours / ImGui.
#include <array>
#include <ctime>
#include <cstdint>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "bench/alloc_counter.h"
#include "bench/no_gpu_frame.h"

#include "shared_engine/draw_queue.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/frame.h"

namespace {

using namespace morlo::engine;

// This thread's CPU time in nanoseconds: on a shared machine, time spent waiting for a core is
// neither side's cost.
double thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

constexpr int VIEW = 1500;
constexpr int ROUNDED_RECTS = 2000;
constexpr int THIN_RECTS = 200;
constexpr int LABELS = 1000;
constexpr int GLYPHS_PER_LABEL = 8;
constexpr int LINES = 5000;
constexpr double FONT_PX = 18.0;

// Eight labels of eight glyphs each.
const char* const LABEL_TEXTS[] = {"Settings", "Controls", "Accounts", "Packages",
                                   "Purchase", "Profiles", "Comments", "Tutorial"};

using morlo::bench::NoGpuTextures;
using morlo::bench::PixelQueue;

enum class Content { RoundedRects, ThinRects, Labels, Lines, Mixed };

// Where item i of a grid of `columns` cells of w x h lies.
struct Cell {
  double x, y;
};
Cell cell(int i, int columns, double w, double h) { return {(i % columns) * w + 4, (i / columns) * h + 4}; }

// ---- The same content both ways --------------------------------------------------------------------

void queue_ours(DrawApi& api, Content content) {
  const bool mixed = content == Content::Mixed;
  if (mixed || content == Content::RoundedRects) {
    for (int i = 0; i < ROUNDED_RECTS; ++i) {
      const Cell c = cell(i, 33, 45, 25);
      api.draw_rectangle({.color = Color{0.2, 0.4, 0.8}, .width = 2, .corner_0 = Vec3{c.x, c.y},
                          .corner_3 = Vec3{c.x + 40, c.y + 20}, .border_color = Color{1, 1, 1}, .corner_radius = 6});
    }
  }
  if (mixed || content == Content::ThinRects) {
    for (int i = 0; i < THIN_RECTS; ++i) {
      const Cell c = cell(i, 33, 45, 25);
      api.draw_rectangle({.color = Color{0.2, 0.4, 0.8}, .width = 1, .corner_0 = Vec3{c.x, c.y},
                          .corner_3 = Vec3{c.x + 40, c.y + 20}, .border_color = Color{1, 1, 1}, .corner_radius = 6});
    }
  }
  if (mixed || content == Content::Labels) {
    for (int i = 0; i < LABELS; ++i) {
      const Cell c = cell(i, 20, 74, 36);
      api.draw_textbox(LABEL_TEXTS[i % 8], {.font_size = FONT_PX, .position = {c.x, c.y, 0}, .color = Color{1, 1, 1}});
    }
  }
  if (mixed || content == Content::Lines) {
    for (int i = 0; i < LINES; ++i) {
      const double y = 2 + i * 0.29;
      api.draw_line({.color = Color{1, 1, 1, 0.5}, .p0 = Vec3{2, y}, .p1 = Vec3{1402, y + 40}});
    }
  }
}

void queue_imgui(ImDrawList& dl, ImFont* font, Content content) {
  const bool mixed = content == Content::Mixed;
  const ImU32 fill = IM_COL32(51, 102, 204, 255);
  const ImU32 border = IM_COL32(255, 255, 255, 255);
  const auto rects = [&](int count, float thickness) {
    for (int i = 0; i < count; ++i) {
      const Cell c = cell(i, 33, 45, 25);
      const ImVec2 a(static_cast<float>(c.x), static_cast<float>(c.y));
      const ImVec2 b(a.x + 40, a.y + 20);
      dl.AddRectFilled(a, b, fill, 6.0F);
      dl.AddRect(a, b, border, 6.0F, 0, thickness);
    }
  };
  if (mixed || content == Content::RoundedRects) rects(ROUNDED_RECTS, 2.0F);
  if (mixed || content == Content::ThinRects) rects(THIN_RECTS, 1.0F);
  if (mixed || content == Content::Labels) {
    for (int i = 0; i < LABELS; ++i) {
      const Cell c = cell(i, 20, 74, 36);
      dl.AddText(font, static_cast<float>(FONT_PX), ImVec2(static_cast<float>(c.x), static_cast<float>(c.y)), border,
                 LABEL_TEXTS[i % 8]);
    }
  }
  if (mixed || content == Content::Lines) {
    for (int i = 0; i < LINES; ++i) {
      const float y = 2.0F + static_cast<float>(i) * 0.29F;
      dl.AddLine(ImVec2(2, y), ImVec2(1402, y + 40), IM_COL32(255, 255, 255, 128), 1.0F);
    }
  }
}

// How many items a frame of the content holds: rectangles, glyphs, lines, or one mixed frame.
double items_of(Content content) {
  switch (content) {
    case Content::RoundedRects: return ROUNDED_RECTS;
    case Content::ThinRects: return THIN_RECTS;
    case Content::Labels: return LABELS * GLYPHS_PER_LABEL;
    case Content::Lines: return LINES;
    case Content::Mixed: return 1;
  }
  return 1;
}

// ---- The two sides ---------------------------------------------------------------------------------

class Ours {
 public:
  // Vertex bytes of the prepared frame.
  std::size_t frame(Content content) {
    queue_.clear_draw_list();
    queue_ours(queue_, content);
    const PreparedFrame& f = preparer_.prepare(
        {.lists = queue_.lists(), .camera = {.use_pixel_camera = true}, .width = VIEW, .height = VIEW}, textures_);
    benchmark::DoNotOptimize(f.rectangles.data());
    return f.rectangles.size_bytes() + f.triangles.size_bytes() + f.polygons.size_bytes() + f.lines.size_bytes() +
           f.text.size_bytes() + f.overlay_rectangles.size_bytes() + f.overlay_lines.size_bytes();
  }

 private:
  PixelQueue queue_;
  FramePreparer preparer_;
  NoGpuTextures textures_;
};

class Imgui {
 public:
  Imgui() {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(VIEW, VIEW);
    io.DeltaTime = 1.0F / 60.0F;
    // Large frames pass 65,536 vertices of one list; a renderer with vertex offsets lets ImGui split.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImGuiStyle& style = ImGui::GetStyle();
    style.AntiAliasedLines = false;
    style.AntiAliasedLinesUseTex = false;
    style.AntiAliasedFill = false;
    // The engine's own font file for "arial", built once into the atlas, outside the timing.
    const auto path = resolve_font_path("arial");
    font_ = path ? io.Fonts->AddFontFromFileTTF(path->string().c_str(), static_cast<float>(FONT_PX)) : nullptr;
    if (font_ == nullptr) font_ = io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  }
  ~Imgui() { ImGui::DestroyContext(context_); }
  Imgui(const Imgui&) = delete;
  Imgui& operator=(const Imgui&) = delete;

  // Vertex and index bytes of the frame's draw data.
  std::size_t frame(Content content) {
    ImGui::SetCurrentContext(context_);
    ImGui::NewFrame();
    queue_imgui(*ImGui::GetBackgroundDrawList(), font_, content);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    benchmark::DoNotOptimize(data);
    return static_cast<std::size_t>(data->TotalVtxCount) * sizeof(ImDrawVert) +
           static_cast<std::size_t>(data->TotalIdxCount) * sizeof(ImDrawIdx);
  }

 private:
  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
};

void BM_CompareWithImgui(benchmark::State& state) {
  const auto content = static_cast<Content>(state.range(0));
  Ours ours;
  Imgui imgui;
  // Two frames each grow every list, batch and atlas before the measured ones.
  for (int i = 0; i < 2; ++i) {
    ours.frame(content);
    imgui.frame(content);
  }
  double ours_ns = 0, imgui_ns = 0;
  long long ours_allocs = 0, imgui_allocs = 0;
  std::size_t ours_bytes = 0, imgui_bytes = 0;
  for (auto _ : state) {
    long long before = morlo::bench::allocation_count();
    const double start = thread_cpu_ns();
    ours_bytes = ours.frame(content);
    const double mid = thread_cpu_ns();
    ours_allocs += morlo::bench::allocation_count() - before;
    before = morlo::bench::allocation_count();
    imgui_bytes = imgui.frame(content);
    const double end = thread_cpu_ns();
    imgui_allocs += morlo::bench::allocation_count() - before;
    const double ours_frame = mid - start;
    ours_ns += ours_frame;
    imgui_ns += end - mid;
    state.SetIterationTime(ours_frame * 1e-9);
  }
  const double frames = static_cast<double>(state.iterations());
  const double items = items_of(content);
  state.counters["ours_ns_per_item"] = ours_ns / frames / items;
  state.counters["imgui_ns_per_item"] = imgui_ns / frames / items;
  state.counters["ratio"] = imgui_ns > 0 ? ours_ns / imgui_ns : 0.0;
  state.counters["ours_bytes_per_item"] = static_cast<double>(ours_bytes) / items;
  state.counters["imgui_bytes_per_item"] = static_cast<double>(imgui_bytes) / items;
  state.counters["ours_allocs_per_frame"] = static_cast<double>(ours_allocs) / frames;
  state.counters["imgui_allocs_per_frame"] = static_cast<double>(imgui_allocs) / frames;
}
// 0: rounded rectangles with a 2-pixel border (per rectangle); 1: the same with a 1-pixel border (per
// rectangle); 2: labels (per glyph); 3: one-pixel lines (per line); 4: all of them (per frame).
BENCHMARK(BM_CompareWithImgui)
    ->ArgName("content")
    ->Arg(static_cast<int>(Content::RoundedRects))
    ->Arg(static_cast<int>(Content::ThinRects))
    ->Arg(static_cast<int>(Content::Labels))
    ->Arg(static_cast<int>(Content::Lines))
    ->Arg(static_cast<int>(Content::Mixed))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
