// bench/screens_bench.cpp — one frame of the text fields with the chat draft: empty, and an unchanged
// 500-character draft, whose wrap is kept from frame to frame; and one frame (layout and draw) of a
// clipped card list of 10 and of 1,000 items, which should cost about the same: only the cards in
// the window are copied; and a whole Events frame (preparation and drawing) of the generated
// project's list page and match page over twenty stored tournaments; and one steady frame of the
// chat's message view with a 10- and a 1,000-message thread, whose wrapped lines are kept per message.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/counting_draw.h"
#include "designer/model/records.h"
#include <filesystem>

#include "screens/clip_scroll.h"
#include "screens/events_ui.h"
#include "shell/services/context.h"
#include "shell/services/tournaments.h"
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

// ---- the purchase flow's per-frame bindings --------------------------------------------------------
// The store bindings (price labels, purchase buttons, the Library grid, the confirmation kept up) plus
// the purchase modal applied over a game page, on the shipped project and on the same project with
// four times its objects. Allocations per frame are reported; they must not grow with the objects.

#include <unistd.h>

#include <filesystem>

#include "bench/alloc_counter.h"
#include "screens/purchase_flow.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/elo_ratings.h"
#include "shell/services/launcher.h"

namespace {

namespace fs = std::filesystem;

// The services of a profile in a temporary folder, on a clock that stands still.
services::Context bench_services_context(const fs::path& root) {
  return services::Context{.clock = std::make_shared<services::ManualClock>(),
                           .random = std::make_shared<services::SystemRandom>(),
                           .env = std::make_shared<services::MapEnvironment>(),
                           .paths = {.shell_dir = root / "shell", .user_root = root / "user"},
                           .http = std::make_shared<services::CurlHttpClient>(),
                           .files = std::make_shared<services::FileOps>(),
                           .vault = std::make_shared<services::KeyFileVault>(
                               root / "user" / "token.key", std::make_shared<services::SystemRandom>())};
}

struct PurchaseBenchWorld {
  static fs::path make_root(int copies) {
    const fs::path root = fs::temp_directory_path() / ("morlo_purchase_bench_" + std::to_string(::getpid()) + "_" +
                                                       std::to_string(copies));
    fs::create_directories(root / "shell");
    return root;
  }
  explicit PurchaseBenchWorld(int copies) : root(make_root(copies)) {
    context.console = [](std::string_view) {};
    project = runtime::load_client_model(fs::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json", context,
                                         {.bake_background = false, .load_covers = false});
    auto& objects = project->model->states.front()->objects;
    const std::size_t n = objects.size();
    for (int c = 1; c < copies; ++c)
      for (std::size_t i = 0; i < n; ++i) objects.push_back(std::make_unique<model::EditorObject>(*objects[i]));
    project->rebuild_names();
    runtime::note_visibility_changed(*project);
    store.update([](Json& s) {
      s["session"] = Json{{"logged_in", true}, {"username", "ann"}};
      s["payment_methods"] = Json::array({{{"brand", "Visa"}, {"last4", "4242"}}});
    });
    for (auto& c : project->model->current().conditions) c.active = c.name == "Game: 3D Tavlo" || c.name == "Library";
    flow.modal().open("Purchase");
  }
  ~PurchaseBenchWorld() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::vector<services::ProductRecord> priced() {
    std::vector<services::ProductRecord> out = services::builtin_products();
    for (auto& p : out) p.price_cents = 499;
    return out;
  }
  void frame() {
    flow.apply_store_prices(*project);
    flow.apply_owned_purchase_buttons(*project);
    flow.apply_library_owned(*project);
    flow.apply_confirm_overlay(*project);
    flow.apply_to_model(*project);
  }

  fs::path root;
  services::Context svc = bench_services_context(root);
  services::LocalStateStore store{svc};
  services::ApiClient api{svc, store};
  services::Referrals referrals{svc, store};
  services::Accounts accounts{svc, store, api, referrals};
  services::FeatureFlags flags{svc, api, {.preset = Json{{"games_free", false}}}};
  services::Catalog catalog{svc, store, api, referrals, flags, priced()};
  services::Packages packages{svc, api};
  services::Checkout checkout{svc, store, api, catalog, flags, packages};
  services::Identity identity{svc, store, api};
  services::Launcher launcher{svc, api, catalog, packages, identity};
  services::EloRatings elo{store};
  runtime::ClientContext context;
  std::unique_ptr<runtime::PlayProject> project;
  screens::PurchaseFlow flow{{.store = &store, .catalog = &catalog, .flags = &flags, .api = &api, .checkout = &checkout,
                              .launcher = &launcher, .elo = &elo, .accounts = &accounts, .console = [](std::string_view) {}}};
};

void BM_PurchaseBindingsFrame(benchmark::State& state) {
  PurchaseBenchWorld w(static_cast<int>(state.range(0)));
  w.frame();  // the first frame records positions and lays the Library out
  const long long before = bench::allocation_count();
  long long frames = 0;
  for (auto _ : state) {
    w.frame();
    ++frames;
  }
  state.counters["objects"] = static_cast<double>(w.project->model->states.front()->objects.size());
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocation_count() - before) / static_cast<double>(std::max(1LL, frames));
}
BENCHMARK(BM_PurchaseBindingsFrame)->Arg(1)->Arg(4);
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

// ---- the chat badge's count ------------------------------------------------------------------------
// The Chat button's badge asks for the unread count every frame: 20 friends with a thread each, one
// stranger's thread that must not count, without a server and with one configured (its friends list
// answered from memory); and the usual frame, with nothing unread. Allocations per frame are reported.

#include "shell/services/chat.h"
#include "shell/services/friends.h"

namespace {

struct ChatBadgeWorld {
  ChatBadgeWorld(bool server, bool unread) : root(PurchaseBenchWorld::make_root(server ? 101 : 100)) {
    // Nothing listens on the discard port: the list fetch fails at once and the local list answers.
    if (server) static_cast<services::MapEnvironment&>(*svc.env).set("MORLO_API_URL", "http://127.0.0.1:9");
    store.update([unread](Json& s) {
      s["session"] = Json{{"logged_in", true}, {"username", "ann"}, {"friend_code", "ANN0-0000"}, {"api_token", "t"}};
      Json friends = Json::array();
      Json threads = Json::object();
      for (int i = 0; i < 20; ++i) {
        const std::string code = "FR" + std::to_string(10 + i) + "-0000";
        friends.push_back(Json{{"username", "f" + std::to_string(i)}, {"friend_code", code}});
        threads[code] = Json{{"friend_code", code}, {"username", code}, {"messages", Json::array()}, {"unread", unread ? 1 : 0}};
      }
      threads["STRA-0001"] =
          Json{{"friend_code", "STRA-0001"}, {"messages", Json::array()}, {"unread", unread ? 5 : 0}};
      s["friends_list"] = friends;
      s["chat_threads"] = threads;
    });
    chat.unread_total();
    friends.wait_idle();
  }
  ~ChatBadgeWorld() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  fs::path root;
  services::Context svc = bench_services_context(root);
  services::LocalStateStore store{svc};
  services::ApiClient api{svc, store};
  services::Friends friends{svc, store, api};
  services::Chat chat{svc, store, friends};
};

void BM_ChatBadgeCount(benchmark::State& state) {
  const bool server = state.range(0) == 1, unread = state.range(0) != 2;
  ChatBadgeWorld w(server, unread);
  long long unread_count = 0;
  const long long before = bench::allocation_count();
  long long frames = 0;
  for (auto _ : state) {
    unread_count = w.chat.unread_total();
    benchmark::DoNotOptimize(unread_count);
    ++frames;
  }
  if (unread_count != (unread ? 20 : 0)) state.SkipWithError("the count is not the friends' 20 (or 0)");
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocation_count() - before) / static_cast<double>(std::max(1LL, frames));
}
// 0: unread messages, no server; 1: unread messages, a server; 2: nothing unread.
BENCHMARK(BM_ChatBadgeCount)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
