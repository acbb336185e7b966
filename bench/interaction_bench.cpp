// bench/interaction_bench.cpp — the per-frame and per-move paths of the designer's scene gestures:
// the Play-mode hover pass with the cursor resting on a hover hitbox (beside a bare pick at the
// same point, with allocations per frame) and with the hovered set changing every frame; rotate and
// resize updates over drag sets of 1, 50 and 500 (per object); and the marquee release over every
// object of 500 and 5,000 (per object); body-drag moves over the same drag sets; a press on one
// object of a selection of 500 to 10,000 (per selected object: it stays flat when the press is
// linear); and a press that no branch of the press router takes, beside a bare hit-list lookup of
// the same 500 boxes. The press prints its console lines: run with --benchmark_out to keep the
// figures apart from them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "designer/actions/selection.h"
#include "designer/interaction/drags.h"
#include "designer/interaction/mode.h"
#include "designer/interaction/play_preview.h"
#include "designer/interaction/press_router.h"
#include "designer/model/geometry.h"
#include "designer/scene/picking.h"

namespace {

using namespace morlo;
using model::EditorObject;

constexpr int HOVER_PADS = 10;

// N objects on a grid, a fifth textboxes and a fifth lists, in bind groups of three, then ten hover
// hitboxes on top along the left edge.
struct Fixture {
  model::EditorModel model;
  model::EditorSettings settings;
  sprites::Session session;
  std::vector<std::string> keys;

  explicit Fixture(int n) {
    model::EditorState& state = model.current();
    state.variables.push_back({.name = "V", .value = 1, .values = {1, 2}});
    const int cols = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
      EditorObject o{.name = "O" + std::to_string(i)};
      o.x = 100 + (i % cols) * (1300.0 / cols);
      o.y = 100 + (i / cols) * (1300.0 / cols);
      if (i % 5 == 1) {
        o.kind = "textbox";
        o.text = "Label " + std::to_string(i);
      } else if (i % 5 == 2) {
        o.kind = "list";
        o.list_type = "friends";
        o.list_items = {{"A", "1"}, {"B", "2"}};
      } else {
        o.kind = "rectangle";
        o.rect_w = 30;
        o.rect_h = 20;
        model::rectangle_sync_from_center(o);
      }
      o.bind_group = "bind_" + std::to_string(i / 3);
      keys.push_back(model::object_key(model::append_object(state, std::move(o))));
    }
    for (int k = 0; k < HOVER_PADS; ++k) {
      EditorObject pad{.name = "Pad" + std::to_string(k), .kind = "rectangle", .has_hitbox = true};
      pad.x = 40;
      pad.y = 60 + k * 130.0;
      pad.rect_w = 60;
      pad.rect_h = 60;
      model::rectangle_sync_from_center(pad);
      pad.hitbox_actions = {Json{{"type", "set_variable"}, {"variable", "V"}, {"value", 2}, {"event", "hover"}}};
      model::append_object(state, std::move(pad));
    }
  }
  void select_first(int n) {
    std::vector<std::string> some(keys.begin(), keys.begin() + std::min<size_t>(n, keys.size()));
    actions::select_objects(model, session, some, {.expand_binds = false});
  }
};

void BM_HoverResting(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  interaction::set_edit_mode(f.model, f.session, false);
  interaction::play_mode_hover(f.model, f.session, 40, 60);  // the first frame takes the snapshot
  const long long before = bench::allocation_count();
  for (auto _ : st) benchmark::DoNotOptimize(interaction::play_mode_hover(f.model, f.session, 40, 60));
  st.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench::allocation_count() - before) / static_cast<double>(st.iterations()));
}
BENCHMARK(BM_HoverResting)->Arg(1000);

void BM_BarePickAtTheSamePoint(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  std::vector<EditorObject*> out;
  for (auto _ : st) {
    scene::objects_at_point(f.model, 40, 60, scene::PickGates::Ignore, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BarePickAtTheSamePoint)->Arg(1000);

void BM_HoverChangingEveryFrame(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  interaction::set_edit_mode(f.model, f.session, false);
  int k = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(interaction::play_mode_hover(f.model, f.session, 40, 60 + (k % HOVER_PADS) * 130.0));
    ++k;
  }
  st.SetLabel("budget 1 ms per frame");
}
BENCHMARK(BM_HoverChangingEveryFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UpdateRotateDrag(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Fixture f(std::max(n, 3));
  f.select_first(n);
  const std::string primary = f.model.selected_object.value_or("");
  EditorObject* p = actions::resolve_obj(f.model, primary);
  interaction::begin_rotate_drag(f.model, f.settings, f.session, p->x + 50, p->y, primary);
  int k = 0;
  for (auto _ : st) {
    const double a = (k++ % 1000) * 0.36 * M_PI / 180.0;
    interaction::update_rotate_drag(f.model, f.settings, f.session, p->x + 50 * std::cos(a), p->y - 50 * std::sin(a));
  }
  st.counters["per_object"] = benchmark::Counter(static_cast<double>(st.iterations()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateRotateDrag)->Arg(1)->Arg(50)->Arg(500);

void BM_UpdateResizeDrag(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Fixture f(std::max(n, 3));
  f.select_first(n);
  const std::string primary = f.model.selected_object.value_or("");
  EditorObject* p = actions::resolve_obj(f.model, primary);
  const double x = p->x, y = p->y;
  interaction::begin_resize_drag(f.model, f.session, x + 15, y + 10, primary, 2);
  int k = 0;
  for (auto _ : st) {
    const double d = (k++ % 1000) * 0.05;
    interaction::update_resize_drag(f.model, f.session, x + 15 + d, y + 10 + d);
  }
  st.counters["per_object"] = benchmark::Counter(static_cast<double>(st.iterations()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateResizeDrag)->Arg(1)->Arg(50)->Arg(500);

void BM_EndMarqueeOverEverything(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Fixture f(n);
  for (auto _ : st) {
    interaction::begin_marquee(f.session, 0, 0);
    benchmark::DoNotOptimize(interaction::end_marquee(f.model, f.session, 1499, 1499));
    f.session.dirty.clear();
  }
  st.counters["per_object"] = benchmark::Counter(static_cast<double>(st.iterations()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EndMarqueeOverEverything)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UpdateDrag(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Fixture f(std::max(n, 3));
  f.select_first(n);
  interaction::begin_object_drag(f.model, f.session, 700, 700);
  int k = 0;
  for (auto _ : st) {
    // A thousand distinct offsets: every move recomputes each pose from its press snapshot.
    const double d = 3 + (k++ % 1000) * 0.25;
    benchmark::DoNotOptimize(interaction::update_drag(f.model, f.session, 700 + d, 700 + d));
    f.session.dirty.clear();
  }
  st.counters["per_object"] = benchmark::Counter(static_cast<double>(st.iterations()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDrag)->Arg(1)->Arg(50)->Arg(500);

// A press on a selected object, as a user starts dragging a large selection: the router selects
// the drag set, snapshots every member and prints its lines; the drag is ended between presses.
void BM_PressOnLargeSelection(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Fixture f(n);
  f.select_first(n);
  sprites::HitList hits;
  const EditorObject& first = *f.model.current().objects.front();
  hits.add(first.x - 10, first.y - 10, first.x + 10, first.y + 10, sprites::hit_kind::SCENE_OBJ, f.keys.front());
  for (auto _ : st) {
    benchmark::DoNotOptimize(interaction::handle_click(f.model, f.settings, f.session, hits, first.x, first.y));
    interaction::end_drag(f.session);
    f.session.pending_deselect_key.clear();
    f.session.dirty.clear();
  }
  st.counters["per_object"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PressOnLargeSelection)->Arg(500)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

// One box of a kind no branch handles under 499 strip-like boxes, so the lookup walks all 500.
sprites::HitList press_boxes() {
  sprites::HitList hits;
  hits.add(3000, 2000, 3100, 2100, "ornament");
  for (int i = 0; i < 499; ++i) hits.add(1500 + (i % 50) * 40, 1500 + (i / 50) * 40, 1540 + (i % 50) * 40,
                                         1540 + (i / 50) * 40, "list_row", "state:" + std::to_string(i));
  return hits;
}

void BM_HandleClickNotTaken(benchmark::State& st) {
  Fixture f(10);
  const sprites::HitList hits = press_boxes();
  interaction::handle_click(f.model, f.settings, f.session, hits, 3050, 2050);
  const long long before = bench::allocation_count();
  for (auto _ : st) benchmark::DoNotOptimize(interaction::handle_click(f.model, f.settings, f.session, hits, 3050, 2050));
  st.counters["allocs_per_press"] =
      benchmark::Counter(static_cast<double>(bench::allocation_count() - before) / static_cast<double>(st.iterations()));
}
BENCHMARK(BM_HandleClickNotTaken);

void BM_BareHitOnTheSameList(benchmark::State& st) {
  const sprites::HitList hits = press_boxes();
  for (auto _ : st) benchmark::DoNotOptimize(hits.hit(3050, 2050));
}
BENCHMARK(BM_BareHitOnTheSameList);

}  // namespace
