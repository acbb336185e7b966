// bench/screens_bench.cpp — one frame of the text fields with the chat draft: empty, and an unchanged
// 500-character draft, whose wrap is kept from frame to frame; and one frame (layout and draw) of a
// clipped card list of 10 and of 1,000 items, which should cost about the same: only the cards in
// the window are copied; and a whole Events frame (preparation and drawing) of the generated
// project's list page and match page over twenty stored tournaments.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/counting_draw.h"
#include "designer/model/records.h"
#include <filesystem>

#include "screens/clip_scroll.h"
#include "screens/events_ui.h"
#include "shell/services/context.h"
#include "shell/services/tournaments.h"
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

// The player's tournament service over a fresh folder, with twenty tournaments of another player.
struct EventsBench {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("morlo_events_bench_" + std::to_string(::getpid()));
  services::Context context = services::system_context({.shell_dir = root / "shell", .user_root = root / "user"});
  std::string user = "user:bob";
  services::Tournaments events{context, services::TournamentLinks{
                                            .user_id = [this] { return user; },
                                            .player_name = [] { return std::string("Player"); },
                                            .tournaments_enabled = [] { return true; },
                                            .owned_ids = [] { return std::set<std::string>{"com.local.3d-tavlo"}; },
                                            .launch_by_id = [](const std::string&) { return OpResult{false, ""}; },
                                        }};
  runtime::ClientContext client;
  std::unique_ptr<runtime::PlayProject> project;
  std::string first;
  screens::EventsUi ui{{.tournaments = &events,
                        .tournaments_enabled = [] { return true; },
                        .owned_ids = [] { return std::set<std::string>{"com.local.3d-tavlo"}; },
                        .is_logged_in = [] { return true; },
                        .user_id = [this] { return user; }}};
  EventsBench() {
    std::filesystem::create_directories(root / "shell");
    events.reset_store();
    for (int i = 0; i < 20; ++i) {
      auto r = events.create_tournament({.product_id = "com.local.3d-tavlo", .start_at = context.clock->now() + 3600 + i * 60});
      if (first.empty() && r.record) first = r.record->id;
    }
    user = "user:alice";
    events.join(first);
    client.console = [](std::string_view) {};
    project = runtime::load_client_model(std::filesystem::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json",
                                         client, {.bake_background = false, .load_covers = false});
    for (auto& c : project->model->current().conditions) c.active = c.name == screens::COND_EVENTS;
    runtime::note_visibility_changed(*project);
  }
  ~EventsBench() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

void events_frame(benchmark::State& state, screens::Screen screen) {
  EventsBench b;
  b.ui.go_to(screen, b.first);
  b.ui.apply_conditions(*b.project);
  bench::CountingDraw draw;
  for (auto _ : state) {
    b.ui.prepare(*b.project);
    b.ui.draw(draw, *b.project);
    benchmark::DoNotOptimize(draw.calls);
  }
}

void BM_EventsListFrame(benchmark::State& state) { events_frame(state, screens::Screen::List); }
BENCHMARK(BM_EventsListFrame);
void BM_EventsMatchFrame(benchmark::State& state) { events_frame(state, screens::Screen::Match); }
BENCHMARK(BM_EventsMatchFrame);

}  // namespace
