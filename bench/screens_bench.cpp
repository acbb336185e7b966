// bench/screens_bench.cpp — one frame of the text fields with the chat draft: empty, and an unchanged
// 500-character draft, whose wrap is kept from frame to frame.
#include <benchmark/benchmark.h>

#include "bench/counting_draw.h"
#include "designer/model/records.h"
#include "screens/text_input.h"

namespace {

using namespace morlo;

std::unique_ptr<runtime::PlayProject> draft_project() {
  auto p = std::make_unique<runtime::PlayProject>();
  model::EditorObject o{.name = "Chat Input", .kind = std::string(model::KIND_RECTANGLE), .x = 300, .y = 300};
  o.rect_w = 320;
  o.rect_h = 80;
  model::append_object(p->model->current(), std::move(o));
  p->rebuild_names();
  return p;
}

void frame(benchmark::State& state, const std::string& draft) {
  auto project = draft_project();
  screens::TextInput fields({.clock = [] { return 0.1; }});
  fields.set("chat_draft", draft);
  fields.focus_field("chat_draft");
  bench::CountingDraw draw;
  for (auto _ : state) {
    fields.draw(draw, *project);
    benchmark::DoNotOptimize(draw.calls);
  }
}

void BM_FrameEmptyDraft(benchmark::State& state) { frame(state, ""); }
BENCHMARK(BM_FrameEmptyDraft);

void BM_FrameUnchanged500Draft(benchmark::State& state) {
  std::string text;
  while (text.size() < 500) text += "supercalifragilistic words and more words ";
  text.resize(500);
  frame(state, text);
}
BENCHMARK(BM_FrameUnchanged500Draft);

}  // namespace
