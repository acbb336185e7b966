// bench/model_bench.cpp — the per-frame queries of the played model: which objects and hitboxes of a
// state show under its conditions and variable gates. Reports allocations per call next to the time,
// because the client asks several times a frame and each call should allocate only its result.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "designer/model/editor_model.h"

namespace {

using morlo::model::EditorModel;
using morlo::model::EditorObject;

// One state of 500 objects over 20 conditions (every third on), with tags, hide-when conditions,
// hitboxes and a few variable gates, as a played client page has them.
EditorModel& played_model() {
  static EditorModel model = [] {
    EditorModel m;
    morlo::model::EditorState& state = m.current();
    for (int c = 0; c < 20; ++c) {
      state.conditions.push_back({.name = "Condition " + std::to_string(c), .active = c % 3 == 0});
    }
    for (int v = 0; v < 4; ++v) {
      state.variables.push_back({.name = "Var " + std::to_string(v), .value = 1 + v % 2, .values = {1, 2, 3}});
    }
    m.global_variables.push_back({.name = "Global", .value = 2, .values = {1, 2}});
    for (int i = 0; i < 500; ++i) {
      EditorObject object{.name = "Object " + std::to_string(i), .kind = "rectangle", .has_hitbox = i % 4 == 0};
      if (i % 5 != 0) {
        object.condition_tags = {"Condition " + std::to_string(i % 20), "Condition " + std::to_string((i * 7) % 20)};
      }
      if (i % 9 == 0) object.hide_when_conditions = {"Condition " + std::to_string((i + 3) % 20)};
      if (i % 25 == 0) {
        object.show_when_var = i % 50 == 0 ? "Global" : "Var " + std::to_string(i % 4);
        object.show_when_equals = 2;
      }
      morlo::model::append_object(state, std::move(object));
    }
    return m;
  }();
  return model;
}

void BM_VisibleObjects(benchmark::State& state) {
  EditorModel& model = played_model();
  size_t shown = 0;
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    std::vector<EditorObject*> objects = model.visible_objects();
    shown = objects.size();
    benchmark::DoNotOptimize(objects.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
  state.counters["shown"] = static_cast<double>(shown);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_VisibleObjects);

void BM_VisibleHitboxes(benchmark::State& state) {
  EditorModel& model = played_model();
  size_t shown = 0;
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) {
    std::vector<EditorObject*> hitboxes = model.visible_hitboxes();
    shown = hitboxes.size();
    benchmark::DoNotOptimize(hitboxes.data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(morlo::bench::allocation_count() - before) / calls;
  state.counters["shown"] = static_cast<double>(shown);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_VisibleHitboxes);

}  // namespace
