// bench/document_bench.cpp — the project load path and save path on a project of 2,000 objects:
// reading the document text into a model (what the client does at start), parsing alone, loading and
// saving the project file as the designer does, and writing the document text. Rates are bytes of
// document text per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/files.h"
#include "common/json.h"
#include "designer/model/designer_paths.h"
#include "designer/model/project_document.h"
#include "designer/model/project_files.h"

namespace {

namespace fs = std::filesystem;
using namespace morlo::model;
using morlo::ColorSpec;
using morlo::FadeDirection;
using morlo::Json;

constexpr int OBJECT_COUNT = 2000;

// Four states of 500 objects each, cycling through the kinds the client draws, with layer colours,
// fades, list rows and hitbox actions, so every reader path is exercised. The records are built
// directly rather than through the creation operations, which print a console line per object.
EditorModel project_of_2000_objects() {
  EditorModel model;
  model.states.clear();
  const std::string conditions[] = {"Home", "Store", "Library"};
  const ColorSpec fade{{{0.1, 0.2, 0.3}, {0.7, 0.6, 0.5}}, FadeDirection::V};
  for (int s = 0; s < 4; ++s) {
    EditorState& state = append_child(model.states, "Page " + std::to_string(s + 1));
    for (const std::string& c : conditions) state.conditions.push_back({.name = c, .active = c == "Home"});
    for (int i = 0; i < OBJECT_COUNT / 4; ++i) {
      EditorObject o{.name = "Object " + std::to_string(i), .condition_tags = {conditions[i % 3]}};
      o.x = 50.0 + (i * 37) % 1400;
      o.y = 50.0 + (i * 53) % 1400;
      switch (i % 5) {
        case 0:
          o.kind = std::string(KIND_TEXTBOX);
          o.text = "Label " + std::to_string(i) + " \u2014 Gr\u00fc\u00dfe";
          o.text_layers = 2;
          o.text_layer_colors = {ColorSpec::solid({1, 1, 1}), fade};
          o.text_layer_gaps = {4.0};
          break;
        case 1:
          o.kind = std::string(KIND_RECTANGLE);
          o.rect_layers = 3;
          o.rect_layer_colors = {fade, ColorSpec::solid({0.2, 0.2, 0.2}), ColorSpec::solid({0.3, 0.3, 0.3})};
          o.rect_layer_gaps = {10.0, 12.5};
          o.color_spec = fade;
          o.corner_radius = 8.0;
          break;
        case 2:
          o.kind = std::string(KIND_TRIANGLE);
          o.tri_layers = 2;
          o.tri_layer_colors = {ColorSpec::solid({0.35, 0.55, 0.95}), ColorSpec::solid({0.1, 0.1, 0.1})};
          o.tri_layer_gaps = {20.0};
          break;
        case 3:
          o.kind = std::string(KIND_LINE);
          o.x1 = o.x0 + 100.0;
          break;
        default:
          o.kind = std::string(KIND_LIST);
          o.list_items = {{"ada", "0123456789"}, {"bob", "9876543210"}, {"cy", "1111111111"}};
          break;
      }
      if (i % 3 == 0) {
        o.has_hitbox = true;
        o.hitbox_defaults_seeded = true;
        o.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", conditions[i % 3]}, {"mode", "off"},
                                 {"event", "click"}},
                            Json{{"type", "navigate"}, {"target", "Page 2"}, {"event", "click"}}};
      }
      append_object(state, std::move(o));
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
    ProjectContent content = project_from_dict(parse_project_text(text));
    benchmark::DoNotOptimize(content.model.states.size());
    benchmark::DoNotOptimize(content.settings.default_rect_w);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["objects"] = OBJECT_COUNT;
  state.counters["doc_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

// The parsers alone: the document parser against the general one into ordered maps.
void BM_ParseDocumentText(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) benchmark::DoNotOptimize(parse_project_text(text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDocumentText)->Unit(benchmark::kMillisecond);

void BM_ParseWithGeneralParser(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseWithGeneralParser)->Unit(benchmark::kMillisecond);

// The model readers alone, on an already parsed document.
void BM_ModelFromParsedDocument(benchmark::State& state) {
  const Json doc = parse_project_text(fixture().text);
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
