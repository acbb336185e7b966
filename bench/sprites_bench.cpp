// bench/sprites_bench.cpp — the per-frame paths of the designer's sprite interface: render_batch
// handing 20,000 tagged quads in seven layers (a dialog open, so some are left out) to the renderer,
// timed against a bare loop that queues the same drawn quads already sorted, with allocations per
// frame (unchanged frames and frames after a change); labels laid out glyph by glyph, reported per
// quad; and whole bottom-strip redraws of a 200-object and a 50-object project, per quad and
// against each other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/counting_draw.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_layout.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/games_library.h"
#include "designer/model/records.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/sprites.h"
#include "designer/sprites/text_draw.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace {

using namespace morlo;
using namespace morlo::sprites;

constexpr int QUADS = 20000;

struct Frame {
  TextureBank bank;
  SpriteLists sprites;
};

// Quads spread over layers 0..6 with the tags the regions use: host panels and the bottom strip
// (hidden under the dialog), the strip's swatches, scene quads and marks, dialog quads.
Frame frame_of_quads() {
  Frame f;
  for (int k = 0; k < 96; ++k) f.bank.add_solid("g13b:" + std::to_string(32 + k), {255, 255, 255, 255}, 8, 16);
  for (int k = 0; k < 12; ++k) f.bank.add_solid("solid:ui" + std::to_string(k), {40, 40, 48, 255});
  static const char* tags[] = {"ui:bot:states:row:", "ui:bot:rgb:", "scene:obj:", "scene:sel:", "ui:modal:ok:",
                               "ui:create:param:", "", "ui:modal:title:"};
  for (int i = 0; i < QUADS; ++i) {
    const int layer = (i * 7919) % 7;
    const std::string key = i % 3 == 0 ? "solid:ui" + std::to_string(i % 12) : "g13b:" + std::to_string(32 + i % 96);
    const double x = (i % 200) * 19.0, y = (i / 200) * 21.0;
    f.sprites.append(key, x, y, x + 8, y + 16, layer, std::string(tags[i % 8]) + std::to_string(i));
  }
  return f;
}

// The quads render_batch draws, in its order, with their textures looked up: what any hand-off
// must at least do per quad.
struct SortedQuad {
  const Texture* texture;
  double x0, y0, x1, y1, u0, v0, u1, v1;
  bool background, overlay;
};

std::vector<SortedQuad> drawn_quads(Frame& f) {
  morlo::testing::RecordingRenderer rr;
  render_batch(rr, f.bank, f.sprites);
  std::vector<SortedQuad> out;
  for (const engine::ImageRectOptions* r : rr.image_rects()) {
    out.push_back({&f.bank.get(r->texture_key), r->corner_0->x, r->corner_0->y, r->corner_3->x, r->corner_3->y, r->u0,
                   r->v0, r->u1, r->v1, r->background, r->overlay});
  }
  return out;
}

void bare_loop(engine::DrawApi& api, const std::vector<SortedQuad>& quads, engine::ImageRectOptions& o) {
  for (const SortedQuad& q : quads) {
    o.corner_0 = engine::Vec3{q.x0, q.y0, 0};
    o.corner_3 = engine::Vec3{q.x1, q.y1, 0};
    o.texture_key.assign(q.texture->key);
    o.rgba_bytes = q.texture->rgba;
    o.tex_w = q.texture->w;
    o.tex_h = q.texture->h;
    o.background = q.background;
    o.overlay = q.overlay;
    o.u0 = q.u0, o.v0 = q.v0, o.u1 = q.u1, o.v1 = q.v1;
    api.draw_image_rect(o);
  }
}

// Both in one run, so the ratio compares like with like. Argument 0: frames whose lists did not
// change (the usual frame between edits); 1: one quad retextured before every frame, so the lookups
// and the order are made afresh.
void BM_RenderBatchAgainstBareLoop(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  Frame f = frame_of_quads();
  const std::vector<SortedQuad> quads = drawn_quads(f);
  morlo::bench::CountingDraw api;
  engine::ImageRectOptions scratch;
  render_batch(api, f.bank, f.sprites);  // the first frame sizes the scratch
  bare_loop(api, quads, scratch);
  double batch_ns = 0, bare_ns = 0;
  long long frames = 0;
  const long long allocs_before = morlo::bench::allocation_count();
  for (auto _ : state) {
    if (changing) f.sprites.set_tex(0, frames % 2 ? "solid:ui0" : "solid:ui1");
    const auto t0 = std::chrono::steady_clock::now();
    render_batch(api, f.bank, f.sprites);
    const auto t1 = std::chrono::steady_clock::now();
    bare_loop(api, quads, scratch);
    const auto t2 = std::chrono::steady_clock::now();
    batch_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++frames;
  }
  const long long allocs = morlo::bench::allocation_count() - allocs_before;
  benchmark::DoNotOptimize(api.calls);
  const double n = static_cast<double>(quads.size());
  state.counters["drawn_quads"] = n;
  state.counters["batch_ns_per_quad"] = batch_ns / frames / n;
  state.counters["bare_ns_per_quad"] = bare_ns / frames / n;
  state.counters["batch_over_bare"] = batch_ns / bare_ns;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_RenderBatchAgainstBareLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RenderBatch(benchmark::State& state) {
  Frame f = frame_of_quads();
  morlo::bench::CountingDraw api;
  render_batch(api, f.bank, f.sprites);
  for (auto _ : state) render_batch(api, f.bank, f.sprites);
  state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_RenderBatch)->Unit(benchmark::kMicrosecond);

// 200 labels of a bank built from the real font, each replaced under its own prefix as a redraw
// does; items are quads.
void BM_SetString200Labels(benchmark::State& state) {
  TextureBank bank;
  const GlyphBank glyphs(bank, 13);
  SpriteLists sprites;
  std::vector<std::string> prefixes, texts;
  for (int i = 0; i < 200; ++i) {
    prefixes.push_back("ui:bot:list:" + std::to_string(i) + ":");
    texts.push_back("Object row " + std::to_string(i * 37));
  }
  for (int i = 0; i < 200; ++i) set_string(sprites, glyphs, texts[i], 10, 20.0 * i, prefixes[i]);
  const auto quads = static_cast<long long>(sprites.size());
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) set_string(sprites, glyphs, texts[i], 10, 20.0 * i, prefixes[i]);
  }
  state.SetItemsProcessed(state.iterations() * quads);
  state.counters["quads_per_frame"] = static_cast<double>(quads);
}
BENCHMARK(BM_SetString200Labels)->Unit(benchmark::kMicrosecond);

// ---- bottom strip ------------------------------------------------------------------------------

// A project of one state with `objects` objects spread over the five object kinds (every third with
// a hitbox, every seventh hidden by an active hide-when condition), `conditions` conditions,
// `variables` variables of three values and a palette of `swatches` colours.
struct StripProject {
  model::EditorModel model;
  model::EditorSettings settings;
  Session session;
};

std::unique_ptr<StripProject> strip_project(int objects, int conditions, int variables, int swatches) {
  auto p = std::make_unique<StripProject>();
  model::EditorState& state = p->model.current();
  for (int i = 0; i < conditions; ++i) state.conditions.push_back({"Condition " + std::to_string(i), i % 3 == 0});
  for (int i = 0; i < variables; ++i) {
    state.variables.push_back({.name = "var" + std::to_string(i), .value = 2, .values = {1, 2, 3}});
  }
  static constexpr std::string_view kinds[] = {model::KIND_LINE, model::KIND_TRIANGLE, model::KIND_RECTANGLE,
                                               model::KIND_TEXTBOX, model::KIND_LIST};
  for (int i = 0; i < objects; ++i) {
    model::EditorObject& o = model::append_object(
        state, model::EditorObject{.name = "Object " + std::to_string(i), .kind = std::string(kinds[i % 5]),
                                   .has_hitbox = i % 3 == 0});
    if (i % 7 == 0) o.hide_when_conditions = {"Condition 0"};
  }
  p->model.selected_object = model::object_key(model::KIND_RECTANGLE, "Object 2");
  for (int i = 0; i < swatches; ++i) p->settings.rgb_palette.push_back({i / 25.0, 0.5, 1 - i / 25.0});
  p->session.multi_conditions = {"Condition 4"};
  return p;
}

// Both projects redrawn in one run, so the per-quad ratio compares like with like.
void BM_DrawBottomStrip(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("morlo_bottom_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto old_dir = model::designer_dir();
  model::set_designer_dir(dir);
  model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
  set_custom_col_widths(std::nullopt, false);
  model::list_games();  // writes the default catalog once

  TextureBank bank;
  const GlyphBank glyphs(bank, 13);
  auto big = strip_project(200, 40, 20, 25);
  auto small = strip_project(50, 40, 20, 25);
  SpriteLists big_sprites, small_sprites;
  HitList big_hits, small_hits;
  auto redraw = [&](StripProject& p, SpriteLists& sp, HitList& hits) {
    draw_bottom(sp, glyphs, bank, p.model, p.settings, p.session, hits);
  };
  redraw(*big, big_sprites, big_hits);
  redraw(*small, small_sprites, small_hits);
  double big_ns = 0, small_ns = 0;
  long long frames = 0, big_allocs = 0;
  for (auto _ : state) {
    const long long a0 = morlo::bench::allocation_count();
    const auto t0 = std::chrono::steady_clock::now();
    redraw(*big, big_sprites, big_hits);
    const auto t1 = std::chrono::steady_clock::now();
    big_allocs += morlo::bench::allocation_count() - a0;
    redraw(*small, small_sprites, small_hits);
    const auto t2 = std::chrono::steady_clock::now();
    big_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    small_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++frames;
  }
  const double big_quads = static_cast<double>(big_sprites.size());
  const double small_quads = static_cast<double>(small_sprites.size());
  state.counters["big_quads"] = big_quads;
  state.counters["small_quads"] = small_quads;
  state.counters["big_us_per_redraw"] = big_ns / frames / 1000.0;
  state.counters["big_ns_per_quad"] = big_ns / frames / big_quads;
  state.counters["small_ns_per_quad"] = small_ns / frames / small_quads;
  state.counters["per_quad_big_over_small"] = (big_ns / big_quads) / (small_ns / small_quads);
  state.counters["big_allocs_per_quad"] = static_cast<double>(big_allocs) / frames / big_quads;

  model::set_designer_dir(old_dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_DrawBottomStrip)->Unit(benchmark::kMicrosecond);

// The RGB Values dialog redrawn and handed off as a drag moves the draft's hue by 1 degree a step.
// After one warm-up turn every quantised swatch exists, so a further turn must add no texture and
// must never rebuild or copy the plane.
void BM_DrawModalRgbHueSweep(benchmark::State& state) {
  TextureBank bank;
  const GlyphBank glyphs(bank);
  SpriteLists sprites;
  HitList hits;
  scene::Session session;
  session.modal = "rgb";
  morlo::bench::CountingDraw api;
  auto step = [&](int degree) {
    const Rgb c = chrome::detail::hsv_to_rgb01(degree % 360, 0.8, 0.9);
    session.rgb_draft = {int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)};
    draw_modal(sprites, glyphs, bank, session, hits, 3840, 2160);
    render_batch(api, bank, sprites);
  };
  for (int d = 0; d < 360; ++d) step(d);
  const std::size_t keys = bank.size();
  const std::uint8_t* plane = bank.get("modal:hsv_plane_256x256").rgba->data();
  long long steps = 0, plane_changes = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    step(static_cast<int>(steps++));
    plane_changes += bank.get("modal:hsv_plane_256x256").rgba->data() != plane ? 1 : 0;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  state.counters["ms_per_step"] = ms / static_cast<double>(steps);
  state.counters["plane_rebuilds"] = static_cast<double>(plane_changes);
  state.counters["new_texture_keys"] = static_cast<double>(bank.size() - keys);
  state.counters["quads"] = static_cast<double>(sprites.size());
}
BENCHMARK(BM_DrawModalRgbHueSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
