// bench/actions_bench.cpp — the designer's load paths outside the scene: the texture listing over
// 10,000 files (500 of them images) beside a bare recursive walk of the same folders in the same
// iteration (the counter "vs_walk" is their ratio), first over a tree no walk has seen yet ("cold")
// and then again ("warm"); and the store of a five-stop fade as a background, with the bake and the
// PNG encode measured apart.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "designer/actions/export_settings.h"
#include "designer/actions/stored_backgrounds.h"
#include "designer/model/designer_paths.h"

namespace {

using namespace morlo;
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

// The whole store of the RGB Values dialog's fade: bake, encode, write, catalog read and write (the catalog grows by one each time).
void BM_StoreFadeBackground(benchmark::State& state) {
  const fs::path old_dir = model::designer_dir();
  const fs::path root = fs::temp_directory_path() / ("morlo-store-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  model::set_designer_dir(root);
  // The store prints a line per call: to the null device while it runs.
  std::fflush(stdout);
  const int kept = ::dup(1);
  const int null_fd = ::open("/dev/null", O_WRONLY);
  ::dup2(null_fd, 1);
  sprites::Session session;
  session.rgb_fade_enabled = true;
  session.rgb_fade_dir = "d_rev";
  session.rgb_fade_stops = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}};
  session.rgb_draft = {255, 0, 0};
  for (auto _ : state) {
    auto path = actions::store_background_from_session(session);
    benchmark::DoNotOptimize(path);
  }
  std::fflush(stdout);
  ::dup2(kept, 1);
  ::close(kept);
  ::close(null_fd);
  model::set_designer_dir(old_dir);
  fs::remove_all(root);
}
BENCHMARK(BM_StoreFadeBackground)->Unit(benchmark::kMillisecond);

}  // namespace
