// bench/runtime_bench.cpp — the play-mode runtime's load and frame paths on the played project:
// reading, building and patching it against a bare JSON parse of the same text (the background bake
// and the cover decoding apart), draw_client_frame of each page with its steady-frame allocations,
// and the cached visible-object list against the model's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bench/alloc_counter.h"
#include "bench/counting_draw.h"
#include "designer/scene/scene_hooks.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/scene_draw.h"

namespace {

using namespace morlo;
using namespace morlo::runtime;

std::filesystem::path shell_dir() { return std::filesystem::path(MORLO_BINARY_DIR) / "shell"; }

// Reads the file on the first call and keeps the text in a function static, so later callers get
// the same string without touching the disk. Binary mode keeps the bytes as stored. A file that
// cannot be opened gives an empty string here, and the failure first shows where the text is
// parsed.
const std::string& project_text() {
  static const std::string text = [] {
    std::ifstream in(shell_dir() / "ui_scenes" / "client_ui.json", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  return text;
}

// One context shared by the benchmarks and deliberately not freed, so no destructor runs for it at
// exit. Whatever one benchmark changes in it, the next one sees. The console callback discards its
// messages, which keeps output out of the timings.
ClientContext& quiet_context() {
  static ClientContext* context = [] {
    auto* c = new ClientContext;
    c->console = [](std::string_view) {};
    c->shell_dir = shell_dir();
    c->services.is_logged_in = [] { return true; };
    return c;
  }();
  return *context;
}

// The steady clock cannot jump when the system time is adjusted. Anything the callable destroys
// before it returns is counted too.
double seconds_of(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both in the same run, so the ratio does not depend on the machine: the load (without the bake and
// the covers, reported below) should stay within 1.5 times the parse.
void BM_LoadAgainstParse(benchmark::State& state) {
  scene::install_scene_hooks();
  const std::string& text = project_text();
  double parse_s = 0, load_s = 0;
  for (auto _ : state) {
    // Parse and load take turns within each iteration, so a slow spell of the machine falls on
    // both sums. The parsed document and the loaded project are both destroyed inside their timed
    // calls.
    parse_s += seconds_of([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    load_s += seconds_of([&] {
      auto p = load_client_model_from_text(text, "client_ui.json", quiet_context(),
                                           {.bake_background = false, .load_covers = false});
      benchmark::DoNotOptimize(p);
    });
  }
  // A ratio of sums, not a mean of ratios: with 10 iterations, 0.2 s of parsing and 0.28 s of
  // loading give 1.4, 20 ms and 28 ms. The floor prevents a division by zero. The benchmark's own
  // time covers both halves, so only these counters tell them apart.
  state.counters["load_over_parse"] = load_s / std::max(1e-12, parse_s);
  state.counters["parse_ms"] = 1e3 * parse_s / static_cast<double>(state.iterations());
  state.counters["load_ms"] = 1e3 * load_s / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadAgainstParse)->Unit(benchmark::kMillisecond);

void BM_BakeBackground(benchmark::State& state) {
  auto p = load_client_model_from_text(project_text(), "client_ui.json", quiet_context(), {.load_covers = false});
  // The loop dereferences this pointer, so the project must contain an object named "Client".
  EditorObject* client = p->find("Client");
  for (auto _ : state) benchmark::DoNotOptimize(bake_client_background_texture(*client, p->client_bg));
}
BENCHMARK(BM_BakeBackground)->Unit(benchmark::kMillisecond);

void BM_DecodeCovers(benchmark::State& state) {
  auto p = load_client_model_from_text(project_text(), "client_ui.json", quiet_context(),
                                       {.bake_background = false, .load_covers = false});
  // Each iteration works on the same project, so later ones start from what the earlier ones left
  // in it.
  for (auto _ : state) load_store_cover_textures(*p, quiet_context());
}
BENCHMARK(BM_DecodeCovers)->Unit(benchmark::kMillisecond);

// Each entry pairs a label with the conditions that are on for that page. Its position is the
// benchmark argument, so reordering entries renumbers the runs.
const std::vector<std::pair<const char*, std::vector<std::string>>>& bench_pages() {
  static const std::vector<std::pair<const char*, std::vector<std::string>>> pages = {
      {"login", {"Login"}},
      {"home", {"Home", "Friends, Chat closed"}},
      {"store", {"Store", "Friends, Chat closed"}},
      {"game_tavlo", {"Game: 3D Tavlo", "Friends, Chat closed"}},
      {"profile", {"Profile", "Friends, Chat closed"}},
      {"events", {"Events Base", "Friends, Chat closed"}},
      {"friends_list", {"Home", "Friends List"}},
      {"chat", {"Home", "Chat: Friends On"}},
      {"payment_menu", {"Game: 3D Tavlo", "Friends, Chat closed", "Payment Methods: payment exists"}},
      {"confirm_purchase", {"Game: 3D Tavlo", "Friends, Chat closed", "Purchase: Are you Sure"}},
      {"change_password", {"Profile", "Friends, Chat closed", "Change Password"}},
  };
  return pages;
}

void BM_DrawClientFrame(benchmark::State& state) {
  scene::install_scene_hooks();
  const auto& [name, on] = bench_pages()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  auto p = load_client_model_from_text(project_text(), "client_ui.json", quiet_context());
  // Every condition is assigned, so those not listed are switched off: argument 6 leaves only
  // "Home" and "Friends List" on. A listed name that matches no condition is silently ignored.
  for (auto& c : p->model->current().conditions) c.active = std::find(on.begin(), on.end(), c.name) != on.end();
  morlo::bench::CountingDraw draw;
  for (int i = 0; i < 3; ++i) draw_client_frame(draw, *p, quiet_context());  // warm: caches and vectors sized
  const long long before = morlo::bench::allocation_count();
  for (auto _ : state) draw_client_frame(draw, *p, quiet_context());
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(morlo::bench::allocation_count() - before) / static_cast<double>(state.iterations()));
  // The draw counter also holds the three warm-up frames, hence the 3: at 500 calls a frame and
  // 100 iterations, 51500 / 103 gives 500.
  state.counters["calls_per_frame"] = static_cast<double>(draw.calls) / static_cast<double>(state.iterations() + 3);
}
// DenseRange includes both ends, so the upper bound must stay the index of the last page, 10 for
// the 11 entries.
BENCHMARK(BM_DrawClientFrame)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

void BM_VisibleCached(benchmark::State& state) {
  auto p = load_client_model_from_text(project_text(), "client_ui.json", quiet_context(),
                                       {.bake_background = false, .load_covers = false});
  // Nothing changes the project between iterations, so this measures the repeated lookup, not a
  // rebuild after a change.
  for (auto _ : state) benchmark::DoNotOptimize(&visible(*p));
}
BENCHMARK(BM_VisibleCached);

// The counterpart of BM_VisibleCached, loaded with the same options so that the two times can be
// compared.
void BM_VisibleObjectsPlain(benchmark::State& state) {
  auto p = load_client_model_from_text(project_text(), "client_ui.json", quiet_context(),
                                       {.bake_background = false, .load_covers = false});
  for (auto _ : state) benchmark::DoNotOptimize(p->model->plain_visible_objects());
}
BENCHMARK(BM_VisibleObjectsPlain);

}  // namespace
