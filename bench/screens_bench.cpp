// bench/screens_bench.cpp — one frame of the text fields with the chat draft: empty, and an unchanged
// 500-character draft, whose wrap is kept from frame to frame; and one frame (layout and draw) of a
// clipped card list of 10 and of 1,000 items, which should cost about the same: only the cards in
// the window are copied.
#include <benchmark/benchmark.h>

#include "bench/counting_draw.h"
#include "designer/model/records.h"
#include "screens/clip_scroll.h"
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

// The Events list as authored: a window, a track, a card with four texts and a second column.
std::unique_ptr<runtime::PlayProject> card_project() {
  auto p = std::make_unique<runtime::PlayProject>();
  auto rect = [&](const char* name, double x, double y, double w, double h) {
    model::EditorObject o{.name = name, .kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y};
    o.rect_w = w;
    o.rect_h = h;
    model::append_object(p->model->current(), std::move(o));
  };
  auto text = [&](const char* name, double x, double y) {
    model::EditorObject o{.name = name, .kind = std::string(model::KIND_TEXTBOX), .x = x, .y = y};
    o.text = name;
    o.font_size = 16;
    model::append_object(p->model->current(), std::move(o));
  };
  rect("Window", 750, 638, 1352, 676);
  rect("Track", 1410, 638, 8, 660);
  rect("Card", 410, 368, 640, 104);
  rect("Card 2", 1074, 368, 640, 104);
  text("Game", 290, 350);
  text("Date", 230, 390);
  text("Time", 350, 390);
  text("Fee", 630, 368);
  p->rebuild_names();
  return p;
}

void BM_ClipListFrame(benchmark::State& state) {
  auto project = card_project();
  screens::ClipList list("bench", "Window", "Track", {},
                         {{"Card", ""}, {"Game", "game"}, {"Date", "date"}, {"Time", "time"}, {"Fee", "fee"}},
                         {"Card", "Card 2"});
  const int items = static_cast<int>(state.range(0));
  const screens::ClipList::TextFn text = [](int, std::string_view role) { return std::string(role); };
  bench::CountingDraw draw;
  list.scroll = 200;
  for (auto _ : state) {
    list.layout(*project, items);
    list.draw(draw, *project, items, text);
    benchmark::DoNotOptimize(draw.calls);
  }
}
BENCHMARK(BM_ClipListFrame)->Arg(10)->Arg(1000);

}  // namespace
