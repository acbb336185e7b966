// Buying a game in the client program end to end: against the fake platform server, which prices
// both games and leaves the account's library empty, Library says it holds no game and leads to the
// Store, the game page offers it for sale and nothing asks for its package; the hosted checkout opens its page through the
// system opener (a recorder stands in for xdg-open) and, once the server reports it paid, the game
// is in Library, downloads (its digest checked) and starts. Then the same without a server, through
// the development prices, a demo card and the simulated purchase.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/store_routes.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "designer/scene/list_layout.h"
#include "screens/home_page.h"
#include "screens/purchase_confirm.h"
#include "screens/store_library.h"
#include "shell/app_services.h"
#include "shell/services/update_archive.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::CaptureSource;
using namespace test;

constexpr const char* TAVLO = "com.local.3d-tavlo";
// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

// The fake game packed as the server ships a game: one top folder with a manifest naming the program.
std::string fake_game_zip(const fs::path& at) {
  int error = 0;
  zip_t* archive = zip_open(at.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return {};
  const std::string program = read_text(MORLO_FAKE_GAME_PATH);
  const std::string manifest = Json{{"entry", {{"type", "executable"}, {"path", "bin/fake_game"}}}}.dump();
  const auto add = [&](const char* name, const std::string& bytes, zip_uint32_t mode) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
  };
  zip_dir_add(archive, "game/", 0);
  zip_dir_add(archive, "game/bin/", 0);
  add("game/bin/fake_game", program, S_IFREG | 0755);
  add("game/package.manifest.json", manifest, S_IFREG | 0644);
  if (zip_close(archive) != 0) return {};
  return read_text(at);
}

// The reports the fake game wrote under a folder: one per start.
int fake_game_starts(const fs::path& folder) {
  int starts = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().starts_with("report_")) ++starts;
  }
  return starts;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

// Where a line of text is drawn in a window picture: the first and last columns of a band of rows
// (design coordinates) holding pixels lighter than `light`. Absent for none.
std::optional<std::pair<int, int>> light_span(const morlo::testing::CapturedImage& img, int x0, int x1, int y0, int y1,
                                              int light = 140) {
  std::optional<std::pair<int, int>> span;
  for (int x = std::max(0, x0 - VIEW_X0); x <= std::min(img.width - 1, x1 - VIEW_X0); ++x)
    for (int y = std::max(0, y0 - VIEW_Y0); y <= std::min(img.height - 1, y1 - VIEW_Y0); ++y) {
      const auto px = img.pixel(x, y);
      if (std::max({px[0], px[1], px[2]}) <= light) continue;
      if (!span) span = std::pair{x + VIEW_X0, x + VIEW_X0};
      span->second = x + VIEW_X0;
    }
  return span;
}

// A picture whose left-anchored 16-point Arial line at design (left, y) is as wide as `text`.
bool shows_line(const morlo::testing::CapturedImage& img, int left, int y, std::string_view text) {
  const auto span = light_span(img, left - 8, left + 900, y - 8, y + 8);
  const double width = scene::measure_text_width(text, "arial", 16);
  return span && std::abs(span->first - left) <= 3 && std::abs(span->second - span->first - width) <= 8;
}

// A picture whose line of `text` in that font, centred on design x, stands on row y.
bool shows_centred(const morlo::testing::CapturedImage& img, int x, int y, std::string_view text, const char* font,
                   double size) {
  const auto span = light_span(img, x - 140, x + 140, y - 6, y + 6);
  const double width = scene::measure_text_width(text, font, size);
  return span && std::abs(span->second - span->first - width) <= 8 && std::abs((span->first + span->second) / 2.0 - x) <= 4;
}

// The Store page: its first card's name under the cover.
bool shows_store(const morlo::testing::CapturedImage& img) {
  const auto span = light_span(img, 82, 400, 668, 684);
  return span && std::abs(span->first - 90) <= 3 &&
         std::abs(span->second - span->first - scene::measure_text_width("3D Tavlo", "lilitaone", 26)) <= 8;
}

// The first object of that name in the built project the client plays (its stored fields).
std::optional<Json> project_object(std::string_view name) {
  const fs::path project = client_program().parent_path() / "ui_scenes" / "client_ui.json";
  std::optional<Json> found;
  std::function<void(const Json&)> walk = [&](const Json& j) {
    if (found) return;
    if (j.is_object()) {
      if (j.contains("name") && j["name"] == name && j.contains("kind")) {
        found = j;
        return;
      }
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  walk(Json::parse(read_text(project)));
  return found;
}

struct StoreWorld : ClientView {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::TempDir home;
  fs::path opened_log = home.path() / "opened.txt";
  fs::path shots;

  explicit StoreWorld(const std::string& folder) : shots(fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / folder) {
    fs::create_directories(shots);
    // The system opener of this run writes down what it was asked to open instead of starting a browser.
    const fs::path bin = home.path() / "bin";
    fs::create_directories(bin);
    write_file_atomic(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_log.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    d = morlo::testing::open_x_display();
  }
  ~StoreWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env(const std::string& api_url) const {
    const char* path = std::getenv("PATH");
    return {{"LOCALAPPDATA", home.path().string()},
            {"MORLO_API_URL", api_url},
            {"PATH", (home.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
  }
  // The services of the client's own state folder, as an earlier run of the client would leave it.
  std::unique_ptr<AppServices> services(const std::string& api_url) {
    for (const auto& [k, v] : env(api_url)) setenv(k.c_str(), v.c_str(), 1);
    return std::make_unique<AppServices>(services::detect_paths(client_program(), {}));
  }
  void forget_env() {
    for (const char* k : {"LOCALAPPDATA", "MORLO_API_URL"}) unsetenv(k);
  }
  void shot(const std::string& name) {
    auto captured = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
    ASSERT_TRUE(captured.ok) << captured.error;
    morlo::testing::write_png(shots / (name + ".png"), captured.image.width, captured.image.height, captured.image.rgba);
  }
  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::string text = fs::exists(opened_log) ? read_text(opened_log) : std::string();
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
};

// Store tab, then the Tavlo tile: the game page with its price and buy button.
void open_tavlo_page(StoreWorld& w, ClientProcess& client) {
  w.press(348, 100);
  ASSERT_TRUE(client.wait_for_line("[client] click Store", 15s)) << client.log();
  w.press(400, 458);
  ASSERT_TRUE(client.wait_for_line("[client] click Tavlo 3D Img", 15s)) << client.log();
}

// Library's first card is where a listed game's Play Game button would be.
void press_first_library_play(StoreWorld& w) { w.press(217, 393); }

// Library lists nothing the account has not bought: its first card says so, and its button leads to
// the Store page without starting anything.
void expect_empty_library(StoreWorld& w, ClientProcess& client) {
  w.press(600, 100);
  ASSERT_TRUE(client.wait_for_line("[client] click Library", 15s)) << client.log();
  const auto says_empty = [](const morlo::testing::CapturedImage& img) {
    return shows_centred(img, 217, screens::LIBRARY_EMPTY_LINE_Y, screens::LIBRARY_EMPTY_LINE, "lilitaone", 24) &&
           shows_centred(img, 217, screens::LIBRARY_EMPTY_HINT_Y, screens::LIBRARY_EMPTY_HINT, "arial", 16);
  };
  const auto empty = wait_for_picture(w.win, says_empty);
  keep_picture(w.shots, "1_library_empty", empty);
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_TRUE(says_empty(empty.image)) << "the empty Library does not say \"" << screens::LIBRARY_EMPTY_LINE << "\"";
  w.press(217, static_cast<int>(screens::LIBRARY_EMPTY_BUTTON_Y));
  ASSERT_TRUE(client.wait_for_line("[client] click Game: 3D Tavlo [Cont]", 15s)) << client.log();
  const auto store = wait_for_picture(w.win, shows_store);
  keep_picture(w.shots, "1_library_empty_to_store", store);
  ASSERT_TRUE(store.ok) << store.error;
  EXPECT_TRUE(shows_store(store.image)) << "the empty Library's button did not open the Store";
  EXPECT_EQ(client.log().find("launch confirm open"), std::string::npos) << client.log();
}

void quit(StoreWorld& w, ClientProcess& client) {
  pointer(w.d, w.wx + 700, w.wy + 500);
  for (int i = 0; i < 6 && !client.wait_for_line("[client] closed", 400ms); ++i) key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

TEST(ClientStoreEndToEnd, HostedCheckoutSellsDownloadsAndStartsTheGame) {
  StoreWorld w("store_hosted");
  ASSERT_NE(w.d, nullptr);
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  store.price_games();
  store.set_owned_only(true);
  const std::string package = fake_game_zip(w.home.path() / "tavlo.zip");
  ASSERT_FALSE(package.empty());
  // The first address the server hands out carries a wrong digest: that download must not install.
  store.add_package(TAVLO, package, std::string(64, '0'));
  server.add_account({.username = "buyer", .email = "buyer@example.com", .password = "pw123", .display_name = "Buyer"});
  store.set_library("buyer", Json::array());
  fs::path games;
  {
    auto svc = w.services(server.base_url());
    svc->store.set_profile("buyer");
    const OpResult r = svc->accounts.login("buyer", "pw123");
    ASSERT_TRUE(r.ok) << r.message;
    games = svc->packages.install_root();
  }
  w.forget_env();

  ClientProcess client(client_program(), {"--profile", "buyer"}, w.env(server.base_url()), w.home.path() / "hosted.log");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(w.open_window("buyer")) << client.log();

  ASSERT_NO_FATAL_FAILURE(expect_empty_library(w, client));

  ASSERT_NO_FATAL_FAILURE(open_tavlo_page(w, client));
  w.shot("2_game_page_priced");
  EXPECT_TRUE(server.requests_to("/v1/packages/.*").empty()) << "a package address was asked for before the purchase";

  w.press(1150, 404);  // the buy button ("Download")
  ASSERT_TRUE(client.wait_for_line("[client] purchase confirm open product='com.local.3d-tavlo'", 15s)) << client.log();
  w.shot("3_are_you_sure");
  // The dialog says what Yes buys: the game and its price, centred in its subtitle's row (a project
  // without the subtitle object says nothing more than "Are you Sure?").
  if (const auto detail = project_object(screens::OBJ_CONFIRM_DETAIL)) {
    const double width = scene::measure_text_width("Buy 3D Tavlo for $4.99?", detail->value("font_type", "arial"),
                                                   detail->value("font_size", 16.0));
    const int x = static_cast<int>(detail->value("x", 750.0)), y = static_cast<int>(detail->value("y", 552.0));
    const auto row = [&](const morlo::testing::CapturedImage& img) { return light_span(img, x - 200, x + 200, y - 7, y + 7); };
    const auto shown = wait_for_picture(w.win, [&](const morlo::testing::CapturedImage& img) {
      const auto span = row(img);
      return span && std::abs((span->second - span->first) - width) <= 8;
    });
    keep_picture(w.shots, "3_are_you_sure_detail", shown);
    const auto span = row(shown.image);
    ASSERT_TRUE(span) << "no subtitle drawn";
    EXPECT_NEAR(span->second - span->first, width, 8) << "the subtitle is not \"Buy 3D Tavlo for $4.99?\"";
    EXPECT_NEAR((span->first + span->second) / 2.0, x, 6);
  }
  w.press(670, 604);  // Yes
  ASSERT_TRUE(wait_until([&] { return !store.sessions().empty(); }, 15s)) << client.log();
  ASSERT_TRUE(wait_until([&] { return !w.opened().empty(); }, 15s)) << client.log();
  const morlo::testing::FakeCheckoutSession session = store.sessions().front();
  EXPECT_EQ(session.product_id, TAVLO);
  EXPECT_EQ(w.opened().front().find(server.base_url() + "/pay"), 0u) << w.opened().front();
  std::this_thread::sleep_for(800ms);
  w.shot("4_waiting_for_payment");
  EXPECT_TRUE(server.requests_to("/v1/packages/.*").empty());

  const std::size_t me_before = server.requests_to("/v1/me").size();
  store.pay(session.id);
  // The poll finds it paid and the grant fetches the package, whose digest does not match: the game
  // is owned but not installed, and the panel turns complete.
  const std::string file = "/files/com.local.3d-tavlo.zip";
  ASSERT_TRUE(wait_until([&] { return server.requests_to(file).size() == 1; }, 30s)) << client.log();
  ASSERT_TRUE(wait_until([&] { return server.requests_to("/v1/me").size() > me_before; }, 30s)) << client.log();
  std::this_thread::sleep_for(1500ms);
  w.shot("5_purchase_complete");
  EXPECT_FALSE(fs::exists(games / TAVLO)) << "a package with the wrong digest was installed";
  store.add_package(TAVLO, package, services::sha256_file(w.home.path() / "tavlo.zip"));

  w.press(660, 640);  // Go to Library
  ASSERT_TRUE(client.wait_for_line("purchase closed \xE2\x86\x92 Library", 15s)) << client.log();
  w.shot("6_library_with_game");
  press_first_library_play(w);
  ASSERT_TRUE(client.wait_for_line("[client] launch confirm open product='com.local.3d-tavlo'", 15s)) << client.log();
  w.press(670, 604);  // Yes
  ASSERT_TRUE(client.wait_for_line("[client] launch confirm Yes", 15s)) << client.log();
  EXPECT_TRUE(wait_until([&] { return fake_game_starts(games / TAVLO) == 1; }, 30s)) << client.log();
  w.shot("7_started");
  EXPECT_EQ(server.requests_to(file).size(), 2u);  // Play downloaded it again, this time with a matching digest
  quit(w, client);
}

// Home after the sign-in follows the account's library on the server and the prices it sells at.
struct HomeCase {
  const char* name;
  bool owns_tavlo;
  std::string_view sub;
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class ClientHomeEndToEnd : public ::testing::TestWithParam<HomeCase> {};

TEST_P(ClientHomeEndToEnd, HomeSaysWhatTheLibraryHoldsAndThePricesAfterTheSignIn) {
  const HomeCase& c = GetParam();
  StoreWorld w(std::string("home_") + c.name);
  ASSERT_NE(w.d, nullptr);
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  store.price_games();
  server.add_account({.username = "ann", .email = "ann@example.com", .password = "pw123", .display_name = "Ann"});
  store.set_library("ann", c.owns_tavlo ? Json::array({TAVLO}) : Json::array());
  {
    auto svc = w.services(server.base_url());
    svc->store.set_profile("ann");
    const OpResult r = svc->accounts.login("ann", "pw123");
    ASSERT_TRUE(r.ok) << r.message;
  }
  w.forget_env();

  ClientProcess client(client_program(), {"--profile", "ann"}, w.env(server.base_url()), w.home.path() / "home.log");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(w.open_window("ann")) << client.log();
  const std::string promo = "Games from $4.99, made for friends";
  const auto shown = wait_for_picture(w.win, [&](const morlo::testing::CapturedImage& img) {
    return shows_line(img, 74, 244, c.sub) && shows_line(img, 106, 380, promo);
  });
  keep_picture(w.shots, "home", shown);
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_TRUE(shows_line(shown.image, 74, 244, c.sub)) << "Home's line is not \"" << c.sub << "\"";
  EXPECT_TRUE(shows_line(shown.image, 106, 380, promo)) << "the promotion does not say the catalog's price";
  quit(w, client);
}

INSTANTIATE_TEST_SUITE_P(Library, ClientHomeEndToEnd,
                         ::testing::Values(HomeCase{"empty_library", false, screens::HOME_EMPTY_LIBRARY_LINE},
                                           HomeCase{"owned_game", true, screens::HOME_RESUME_LINE}),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

TEST(ClientStoreEndToEnd, DevelopmentPricesSellThroughTheSimulatedPurchaseWithoutAServer) {
  StoreWorld w("store_offline");
  ASSERT_NE(w.d, nullptr);
  fs::path games;
  {
    auto svc = w.services("");
    svc->store.set_profile("dev");
    ASSERT_TRUE(svc->accounts.register_account({.username = "dev", .password = "pass1", .email = "dev@example.com",
                                                .display_name = "Dev"}).ok);
    const OpResult r = svc->accounts.login("dev", "pass1");
    ASSERT_TRUE(r.ok) << r.message;
    // The game's files are on this PC already (another profile installed them); only a purchase
    // lets this profile start them.
    const fs::path folder = *svc->packages.install_dir(TAVLO);
    fs::create_directories(folder / "bin");
    fs::copy_file(MORLO_FAKE_GAME_PATH, folder / "bin" / "fake_game");
    write_file_atomic(folder / "package.manifest.json", Json{{"entry", {{"type", "executable"}, {"path", "bin/fake_game"}}}}.dump());
    games = svc->packages.install_root();
  }
  w.forget_env();

  ClientProcess client(client_program(), {"--profile", "dev", "--dev-paid-games"}, w.env(""), w.home.path() / "dev.log");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(w.open_window("dev")) << client.log();

  ASSERT_NO_FATAL_FAILURE(expect_empty_library(w, client));
  EXPECT_EQ(fake_game_starts(games), 0);

  ASSERT_NO_FATAL_FAILURE(open_tavlo_page(w, client));
  w.shot("2_game_page_priced");
  w.press(1150, 404);  // the buy button: the card list, no card yet
  ASSERT_TRUE(client.wait_for_line("Game: 3D Tavlo + Payment Methods: no payment exists", 15s)) << client.log();
  w.shot("3_no_card");
  w.press(750, 596);   // + Add card
  ASSERT_TRUE(client.wait_for_line("\xE2\x86\x92 Add Payment Method: Purchase", 15s)) << client.log();
  w.shot("4_add_card");
  w.press(750, 624);   // Continue with Stripe: the demo card is stored
  ASSERT_TRUE(client.wait_for_line("back to purchase \xE2\x86\x92 Payment Methods: payment exists", 15s)) << client.log();
  w.shot("5_card_list");
  w.press(960, 676);   // Download Game
  ASSERT_TRUE(client.wait_for_line("[client] purchase confirm open product='com.local.3d-tavlo'", 15s)) << client.log();
  w.shot("6_are_you_sure");
  w.press(670, 604);   // Yes
  ASSERT_TRUE(client.wait_for_line("purchase confirm Yes \xE2\x86\x92 Purchased 3D Tavlo (simulated)", 15s)) << client.log();
  std::this_thread::sleep_for(500ms);
  w.shot("7_purchase_complete");
  w.press(660, 640);   // Go to Library
  ASSERT_TRUE(client.wait_for_line("purchase closed \xE2\x86\x92 Library", 15s)) << client.log();
  w.shot("8_library_with_game");
  press_first_library_play(w);
  ASSERT_TRUE(client.wait_for_line("[client] launch confirm open product='com.local.3d-tavlo'", 15s)) << client.log();
  w.press(670, 604);   // Yes
  ASSERT_TRUE(client.wait_for_line("[client] launch confirm Yes \xE2\x86\x92 Started", 15s)) << client.log();
  EXPECT_TRUE(wait_until([&] { return fake_game_starts(games) == 1; }, 30s)) << client.log();
  w.shot("9_started");
  quit(w, client);
}

}  // namespace
}  // namespace morlo::shell
