// bench/text_bench.cpp — the text paths: building a font's 64 px atlas (once per font, bold flag and
// inset in a run, so this is a load cost; its whole character set, fallback fonts included), measuring textboxes and building a frame's glyph vertices.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "shared_engine/glyph_atlas.h"
#include "shared_engine/text_batch.h"

namespace {

using namespace morlo::engine;

// The counter "atlas_bytes" is the RGBA image's size, which the GPU texture repeats.
void BM_BuildAtlas64(benchmark::State& state, const char* font, bool bold) {
  size_t bytes = 0;
  for (auto _ : state) {
    clear_font_atlas_cache();
    AtlasPtr atlas = build_font_atlas(font, bold);
    bytes = atlas->rgba.size();
    benchmark::DoNotOptimize(atlas->rgba.data());
  }
  state.counters["atlas_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_BuildAtlas64, arial, "arial", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildAtlas64, arial_bold, "arial", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildAtlas64, lilitaone, "lilitaone", false)->Unit(benchmark::kMillisecond);

// The client's first frame builds the atlases of its three faces (Lilita One, Liberation Sans regular
// and bold) from a cold cache: the part of start-up the atlas's character set decides.
void BM_FirstFrameClientAtlases(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    clear_font_atlas_cache();
    bytes = 0;
    for (const auto& [font, bold] : {std::pair{"lilitaone", false}, std::pair{"arial", false}, std::pair{"arial", true}}) {
      AtlasPtr atlas = build_font_atlas(font, bold);
      bytes += atlas->rgba.size();
      benchmark::DoNotOptimize(atlas->rgba.data());
    }
  }
  state.counters["atlas_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrameClientAtlases)->Unit(benchmark::kMillisecond);

void BM_ErodeAtlas(benchmark::State& state) {
  const double inset = static_cast<double>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    clear_font_atlas_cache();
    AtlasPtr base = build_font_atlas("arial");
    state.ResumeTiming();
    benchmark::DoNotOptimize(erode_font_atlas(base, inset).get());
  }
}
BENCHMARK(BM_ErodeAtlas)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

std::vector<std::string> sample_texts(int n) {
  const char* words[] = {"Store", "Library", "Friends", "Chat", "Events", "Play now", "Profile", "3D Tavlo",
                         "Settings", "Free Games", "Add friend", "Checkout", "Morlo"};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(words[i % 13]) + " " + std::to_string(i));
  return out;
}

// 1,000 textboxes of different texts and sizes, as list layout and hit-testing measure them.
void BM_Measure1000Textboxes(benchmark::State& state) {
  const auto texts = sample_texts(1000);
  build_font_atlas("arial");  // the atlas is a one-time load cost, not part of measuring
  for (auto _ : state) {
    double total = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      BorderBox box = measure_textbox_border_box(texts[i], {.font_size = 12.0 + static_cast<double>(i % 20)});
      total += box.width;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_Measure1000Textboxes)->Unit(benchmark::kMicrosecond);

// One frame's text: queue, group by atlas and build the glyph vertices and rectangles.
void BM_FrameGlyphVertices(benchmark::State& state) {
  const auto texts = sample_texts(static_cast<int>(state.range(0)));
  TextBatch batch;
  TextBuild build;
  size_t glyphs = 0;
  for (auto _ : state) {
    batch.clear();
    for (size_t i = 0; i < texts.size(); ++i) {
      batch.add({.text = texts[i], .font_type = (i % 4 == 0) ? "lilitaone" : "arial", .font_size = 18,
                 .position = {static_cast<double>(i % 40) * 30, static_cast<double>(i / 40) * 20, 0},
                 .bold = (i % 7 == 0), .underlined = (i % 5 == 0), .border = (i % 3 == 0), .y_down = true});
    }
    build.vertices.clear();
    build.rectangles.clear();
    for (const TextGroup& g : batch.group_by_atlas()) batch.build_for_atlas(g.key, g.boxes, build);
    glyphs = build.vertices.size() / 6;
    benchmark::DoNotOptimize(build.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs));
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_FrameGlyphVertices)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
