// bench/actions_bench.cpp — the bottom lists' reorder drag: a pointer move over a long recorded
// list (every frame of a drag; it must not allocate while the gap stays), and the release of an
// object row, whose cost per item must stay flat as the state grows (shown rows among hidden ones).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench/alloc_counter.h"
#include "designer/actions/list_drag.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/records.h"
#include "designer/sprites/bottom_layout.h"

namespace {

using namespace morlo;

// Sends the console lines of the timed calls (one per reorder) to /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1), ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) ::dup2(saved_, 1), ::close(saved_);
  }

 private:
  int saved_ = -1;
};

void BM_UpdateListDragSameGap(benchmark::State& st) {
  const int rows = static_cast<int>(st.range(0));
  sprites::Session session;
  std::vector<scene::ListRowEntry>& layout = session.list_row_layout[sprites::COL_STATES];
  for (int i = 0; i < rows; ++i) {
    layout.push_back({.index = i, .y0 = i * 26.0, .y1 = i * 26.0 + 24, .x0 = std::nullopt, .x1 = std::nullopt});
  }
  actions::begin_list_drag(session, sprites::COL_STATES, "state", 0, 0, 0);
  // Over the bottom half of the last row: the search walks every entry, and the gap stays.
  const double y = (rows - 1) * 26.0 + 20;
  actions::update_list_drag(session, 0, y);
  const long long before = bench::allocation_count();
  for (auto _ : st) {
    benchmark::DoNotOptimize(actions::update_list_drag(session, 0, y + 0.5));
  }
  const long long allocs = bench::allocation_count() - before;
  st.counters["allocs_per_move"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(st.iterations()));
  if (allocs != 0) st.SkipWithError("a move that keeps the gap allocated");
}
BENCHMARK(BM_UpdateListDragSameGap)->Arg(1000);

// `shown` rectangles spread among `total` objects of one state; the others wait on a condition
// that is off, so the column lists only the shown ones.
void BM_EndListDragObjectRow(benchmark::State& st) {
  const int shown = static_cast<int>(st.range(0)), total = static_cast<int>(st.range(1));
  model::EditorModel m;
  model::EditorState& state = m.current();
  state.conditions.push_back({.name = "Off", .active = false});
  const int every = total / shown;
  for (int i = 0; i < total; ++i) {
    model::EditorObject& o = model::append_object(
        state, model::EditorObject{.name = "R" + std::to_string(i), .kind = std::string(model::KIND_RECTANGLE)});
    if (i % every != 0) o.condition_tags = {"Off"};
  }
  model::EditorSettings settings;
  sprites::Session session;
  const QuietStdout quiet;
  for (auto _ : st) {
    actions::begin_list_drag(session, sprites::COL_RECT, "obj", 0, 0, 0, "rectangle");
    session.list_drag_pending = false;
    session.list_drag_active = true;
    session.list_drag_hover = shown;  // the first shown row to the end
    benchmark::DoNotOptimize(actions::end_list_drag(m, settings, session));
    session.dirty.clear();
  }
  st.counters["per_item"] = benchmark::Counter(static_cast<double>(total),
                                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EndListDragObjectRow)->Args({500, 2500})->Args({1000, 5000})->Unit(benchmark::kMicrosecond);

}  // namespace
