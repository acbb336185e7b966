// bench/actions_bench.cpp — the designer's editing operations outside the scene pose.
// The bottom lists' reorder drag: a pointer move over a long recorded list (every frame of a drag;
// it must not allocate while the gap stays), and the release of an object row, whose cost per item
// must stay flat as the state grows (shown rows among hidden ones).
// The texture listing over 10,000 files (500 of them images) beside a bare recursive walk of the
// same folders in the same iteration (the counter "vs_walk" is their ratio), first over a tree no
// walk has seen yet ("cold") and then again ("warm"); and the store of a five-stop fade as a
// background, with the bake and the PNG encode measured apart.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "designer/actions/export_settings.h"
#include "designer/actions/list_drag.h"
#include "designer/actions/stored_backgrounds.h"
#include "designer/model/designer_paths.h"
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



namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FILES = 10000;
constexpr int IMAGES = 500;

// A designer folder with FILES files spread over the scanned folders and their subfolders, every
// twentieth an image; each call makes a new one, so its first walk meets nothing cached by a walk.
struct Tree {
  fs::path root;
  explicit Tree(int serial) {
    root = fs::temp_directory_path() / ("morlo-actions-bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial));
    fs::remove_all(root);
    const std::vector<fs::path> places = {
        "designer/assets/textures",         "designer/shared_engine/assets/images", "designer/assets/images",
        "designer/assets/stored_backgrounds", "designer/assets/misc",             "designer/games/default/assets/textures",
        "designer/games/default/assets/images", "designer/games/default/levels"};
    const char* image_ext[] = {".png", ".JPG", ".webp", ".gif"};
    for (int i = 0; i < FILES; ++i) {
      fs::path dir = root / places[static_cast<std::size_t>(i) % places.size()] / ("sub" + std::to_string(i % 7));
      fs::create_directories(dir);
      const bool image = i % (FILES / IMAGES) == 0;
      std::string name = "file_" + std::to_string(i) + (image ? image_ext[i % 4] : ".json");
      std::ofstream(dir / name) << "x";
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

std::size_t bare_walk() {
  std::size_t n = 0;
  for (const fs::path& folder : actions::detail::texture_scan_folders()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
      if (ec) break;
      ++n;
    }
  }
  return n;
}

void run_listing(benchmark::State& state, bool cold) {
  const fs::path old_dir = model::designer_dir();
  int serial = 0;
  std::unique_ptr<Tree> tree;
  if (!cold) tree = std::make_unique<Tree>(serial++);
  double walk_s = 0, list_s = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      tree.reset();
      tree = std::make_unique<Tree>(serial++);
      state.ResumeTiming();
    }
    model::set_designer_dir(tree->root / "designer");
    // Alternate which goes first, so neither always finds the other's work in the caches.
    const bool walk_first = (serial + static_cast<int>(state.iterations())) % 2 == 0;
    auto t0 = Clock::now();
    std::size_t walked = 0;
    std::vector<std::string> got;
    if (walk_first) walked = bare_walk();
    auto t1 = Clock::now();
    got = actions::list_project_textures();
    auto t2 = Clock::now();
    if (!walk_first) walked = bare_walk();
    auto t3 = Clock::now();
    walk_s += std::chrono::duration<double>(walk_first ? t1 - t0 : t3 - t2).count();
    list_s += std::chrono::duration<double>(t2 - t1).count();
    listed = got.size();
    benchmark::DoNotOptimize(walked);
  }
  model::set_designer_dir(old_dir);
  state.counters["images"] = static_cast<double>(listed);
  state.counters["vs_walk"] = walk_s > 0 ? list_s / walk_s : 0;
  state.counters["listing_ms"] = list_s * 1000.0 / static_cast<double>(state.iterations());
  state.counters["walk_ms"] = walk_s * 1000.0 / static_cast<double>(state.iterations());
}

void BM_ListProjectTexturesCold(benchmark::State& state) { run_listing(state, true); }
void BM_ListProjectTexturesWarm(benchmark::State& state) { run_listing(state, false); }
BENCHMARK(BM_ListProjectTexturesCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListProjectTexturesWarm)->Unit(benchmark::kMillisecond);

const ColorSpec FIVE_STOPS{{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, FadeDirection::DRev};

void BM_BakeFadeBackground(benchmark::State& state) {
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    actions::detail::bake_background(FIVE_STOPS, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * actions::STORED_BACKGROUND_SIZE * actions::STORED_BACKGROUND_SIZE);
}
BENCHMARK(BM_BakeFadeBackground)->Unit(benchmark::kMillisecond);

void BM_EncodeBackgroundPng(benchmark::State& state) {
  std::vector<std::uint8_t> rgba;
  actions::detail::bake_background(FIVE_STOPS, rgba);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = actions::detail::encode_png(actions::STORED_BACKGROUND_SIZE, actions::STORED_BACKGROUND_SIZE, rgba).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_EncodeBackgroundPng)->Unit(benchmark::kMillisecond);

// The whole store of the RGB Values dialog's fade: bake, encode, write, catalog read and write
// (the catalog grows by one each time).
void BM_StoreFadeBackground(benchmark::State& state) {
  const fs::path old_dir = model::designer_dir();
  const fs::path root = fs::temp_directory_path() / ("morlo-store-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  model::set_designer_dir(root);
  sprites::Session session;
  session.rgb_fade_enabled = true;
  session.rgb_fade_dir = "d_rev";
  session.rgb_fade_stops = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}};
  session.rgb_draft = {255, 0, 0};
  {
    const QuietStdout quiet;  // the store prints a line per call
    for (auto _ : state) {
      auto path = actions::store_background_from_session(session);
      benchmark::DoNotOptimize(path);
    }
  }
  model::set_designer_dir(old_dir);
  fs::remove_all(root);
}
BENCHMARK(BM_StoreFadeBackground)->Unit(benchmark::kMillisecond);

}  // namespace
