// bench/screens_bench.cpp — one frame of the text fields with the chat draft: empty, and an unchanged
// 500-character draft, whose wrap is kept from frame to frame; and one steady frame of the chat's
// message view with a 10- and a 1,000-message thread, whose wrapped lines are kept per message.
#include <benchmark/benchmark.h>

#include "bench/counting_draw.h"
#include "designer/model/records.h"
#include "screens/chat_view.h"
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

// The steady frame of a thread: after the first frame nothing is measured again ("measures" stays 0).
void chat_view_frame(benchmark::State& state, int n) {
  std::vector<services::ChatMessage> messages;
  for (int i = 0; i < n; ++i)
    messages.push_back({.from = i % 3 ? "other" : "self",
                        .text = "message " + std::to_string(i) + " with a few words to wrap across the bubble width"});
  screens::MessageView view;
  const screens::MsgArea area{.x0 = 1018, .y0 = 592, .w = 396, .h = 324};
  bench::CountingDraw draw;
  int scroll = 0;
  // The chat hands the view a revision that stays while the thread does.
  view.draw(draw, area, messages, scroll, 1);
  const std::size_t measured = view.measures();
  for (auto _ : state) {
    view.draw(draw, area, messages, scroll, 1);
    benchmark::DoNotOptimize(draw.calls);
  }
  state.counters["measures"] = static_cast<double>(view.measures() - measured);
  state.counters["messages"] = n;
}

void BM_ChatView10Messages(benchmark::State& state) { chat_view_frame(state, 10); }
BENCHMARK(BM_ChatView10Messages);

void BM_ChatView1000Messages(benchmark::State& state) { chat_view_frame(state, 1000); }
BENCHMARK(BM_ChatView1000Messages);

}  // namespace
