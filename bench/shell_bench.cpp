// bench/shell_bench.cpp — one turn of the client's main loop on the played project with a scripted
// window: an idle turn and a turn whose press is routed to a tab, each with its heap allocations
// next to those of draw_client_frame alone (the turn should add none of its own when idle).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/counting_draw.h"
#include "shell/client_loop.h"
#include "shell/runtime/scene_draw.h"
#include "shell/tests/loop_fakes.h"

namespace {

using namespace morlo;

class CountingFrame : public shell::FrameTarget {
 public:
  bench::CountingDraw draw;
  engine::DrawApi& draw_api() override { return draw; }
  std::pair<int, int> size() override { return {1400, 1000}; }
  void resize(int, int) override {}
  void set_view_camera(const runtime::ViewCrop&) override {}
  bool render() override { return true; }
};

struct Rig {
  runtime::ClientContext context;
  shell::test::FakeWindow window;
  CountingFrame frame;
  std::unique_ptr<shell::ClientLoop> loop;
  Rig() {
    context.console = [](std::string_view) {};
    context.services.is_logged_in = [] { return true; };
    loop = std::make_unique<shell::ClientLoop>(window, frame, context, shell::test::load_played_project(context),
                                               shell::LoopServices{});
    window.loop = loop.get();
    for (int i = 0; i < 3; ++i) loop->turn();  // warm: caches and vectors sized
  }
};

void BM_IdleTurn(benchmark::State& state) {
  Rig rig;
  long long before = bench::allocation_count();
  for (int i = 0; i < 20; ++i) runtime::draw_client_frame(rig.frame.draw, rig.loop->project(), rig.context);
  const double draw_allocs = double(bench::allocation_count() - before) / 20;
  before = bench::allocation_count();
  for (auto _ : state) rig.loop->turn();
  const double turn_allocs = double(bench::allocation_count() - before) / double(state.iterations());
  state.counters["allocs_per_turn"] = turn_allocs;
  state.counters["allocs_per_draw"] = draw_allocs;
}
BENCHMARK(BM_IdleTurn)->Unit(benchmark::kMicrosecond);

// A press on the Store tab and its release: two turns each.
void BM_TabPressTurn(benchmark::State& state) {
  Rig rig;
  rig.window.mx = 348 - 50;
  rig.window.my = 100 - 60;
  for (auto _ : state) {
    rig.window.down = true;
    rig.loop->turn();
    rig.window.down = false;
    rig.loop->turn();
  }
}
BENCHMARK(BM_TabPressTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
