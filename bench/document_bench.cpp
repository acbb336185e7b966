// bench/document_bench.cpp — the project load path and save path on a project of 2,000 objects:
// reading the document text into a model (what the client does at start), loading and saving the
// project file as the designer does, and writing the document text. Rates are bytes of document text
// per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/files.h"
#include "common/json.h"
#include "designer/model/designer_paths.h"
#include "designer/model/object_ops.h"
#include "designer/model/project_document.h"
#include "designer/model/project_files.h"

namespace {

namespace fs = std::filesystem;
using namespace morlo::model;

constexpr int OBJECT_COUNT = 2000;

// Four states of 500 objects each, cycling through the kinds the client draws, with layer colours,
// fades, list rows and hitbox actions, so every reader path is exercised.
EditorModel project_of_2000_objects() {
  EditorModel model;
  model.states.clear();
  for (int s = 0; s < 4; ++s) append_child(model.states, "Page " + std::to_string(s + 1));
  const std::string conditions[] = {"Home", "Store", "Library"};
  for (int s = 0; s < 4; ++s) {
    model.select_state_path(std::vector<int>{s});
    for (const std::string& c : conditions) model.current().conditions.push_back({.name = c, .active = c == "Home"});
    for (int i = 0; i < OBJECT_COUNT / 4; ++i) {
      const double x = 50.0 + (i * 37) % 1400;
      const double y = 50.0 + (i * 53) % 1400;
      EditorObject* o = nullptr;
      switch (i % 5) {
        case 0:
          o = add_textbox(model, {.text = "Label " + std::to_string(i) + " — Grüße", .text_layers = 2});
          break;
        case 1:
          o = add_rectangle(model, {.x = x, .y = y, .w = 120, .h = 40, .rect_layers = 3, .corner_radius = 8});
          o->color_spec = morlo::ColorSpec{{{0.1, 0.2, 0.3}, {0.7, 0.6, 0.5}}, morlo::FadeDirection::V};
          break;
        case 2:
          o = add_triangle(model, {.x0 = x, .y0 = y, .x1 = x + 40, .y1 = y, .x2 = x + 20, .y2 = y - 30, .tri_layers = 2});
          break;
        case 3:
          o = add_line(model, {.x0 = x, .y0 = y, .x1 = x + 100, .y1 = y + 10});
          break;
        default:
          o = add_list(model, {.x = x, .y = y, .items = morlo::model::TextRows{{"ada", "0123456789"}, {"bob", "9876543210"}}});
          break;
      }
      o->x = x;
      o->y = y;
      if (i % 3 == 0) toggle_object_hitbox(model, object_key(*o));
    }
  }
  model.select_state_path(std::vector<int>{0});
  return model;
}

struct Fixture {
  fs::path dir;
  fs::path file;
  std::string text;

  Fixture() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("morlo-document-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    set_designer_dir(dir);
    file = dir / "project.json";
    EditorModel model = project_of_2000_objects();
    save_project(model, EditorSettings{}, file);
    text = *morlo::read_file(file);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The client's path: document text to a model and settings, nothing written.
void BM_ReadDocument(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    const morlo::Json doc = morlo::Json::parse(text);
    EditorModel model = model_from_dict(doc["model"]);
    EditorSettings settings = EditorSettings::from_dict(doc["settings"]);
    benchmark::DoNotOptimize(model.states.size());
    benchmark::DoNotOptimize(settings.default_rect_w);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["objects"] = OBJECT_COUNT;
  state.counters["doc_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

// The model readers alone, on an already parsed document.
void BM_ModelFromParsedDocument(benchmark::State& state) {
  const morlo::Json doc = morlo::Json::parse(fixture().text);
  for (auto _ : state) {
    EditorModel model = model_from_dict(doc["model"]);
    benchmark::DoNotOptimize(model.states.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture().text.size()));
}
BENCHMARK(BM_ModelFromParsedDocument)->Unit(benchmark::kMillisecond);

// The designer's load: file, document, scene check and the shared values.
void BM_LoadProject(benchmark::State& state) {
  const fs::path& file = fixture().file;
  for (auto _ : state) {
    LoadedProject project = load_project(file);
    if (!project.loaded_ok) state.SkipWithError("the project did not load");
    benchmark::DoNotOptimize(project.model.states.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture().text.size()));
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// Model to document text.
void BM_WriteDocument(benchmark::State& state) {
  EditorModel model = project_of_2000_objects();
  const EditorSettings settings;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = morlo::dump_json(project_to_dict(model, settings));
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

// The designer's save: shared values, document, temporary file and rename.
void BM_SaveProject(benchmark::State& state) {
  LoadedProject project = load_project(fixture().file);
  const fs::path target = fixture().dir / "saved.json";
  for (auto _ : state) {
    save_project(project.model, project.settings, target);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture().text.size()));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

}  // namespace
