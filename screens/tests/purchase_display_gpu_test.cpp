// screens/tests/purchase_display_gpu_test.cpp — the purchase flow drawn through the client's frame on
// the real renderer and read back from the X server: the store, the card list and forms, the
// confirmation, the Complete panel, the Library and its launch, the Library with no game, the hosted
// payment, the Profile list, the limit banner and the profile confirmations. One picture per state.
#include <gtest/gtest.h>

#include <cmath>

// The fake server's headers before X11's, whose macros would rename their words.
#include "designer/scene/list_layout.h"
#include "designer/scene/scene_hooks.h"
#include "screens/payment_banner.h"
#include "screens/store_library.h"
#include "screens/tests/purchase_fixture.h"
#include "shared_engine/font_registry.h"
#include "shell/services/catalog.h"
#include "tests/support/temp_dir.h"
#include "screens/tests/display_capture.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;
using testing::PurchaseWorldOptions;
using Image = morlo::testing::CapturedImage;
namespace store = services::store_testing;

constexpr int W = 1400;
constexpr int H = 1000;

struct Box {
  double x0, y0, x1, y1;
};

class PurchaseDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = testing::open_display_renderer(W, H, "Morlo purchase");
  }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  void use(PurchaseWorld& world) {
    w_ = &world;
    banner_ = std::make_unique<PaymentFormBanner>(*world.fields, world.flow->form());
    world.slots.form_error = banner_.get();
    world.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  }

  // A turn's purchase steps, then frames until the capture is whole; writes the picture.
  Image frame(const std::string& name) {
    PurchaseWorld& w = *w_;
    auto& p = w.pr();
    w.flow->tick_checkout(p);
    if (w.flow->payform_active()) w.flow->payform_apply(p, base_page());
    return testing::capture_client_frame(*renderer_, p, w.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "purchase" / (name + ".png"));
  }
  std::string base_page() {
    auto* f = w_->flow.get();
    if (f->modal_open() && !f->modal_return_condition().empty()) return f->modal_return_condition();
    const std::string page = f->payform_return_condition();
    return page.empty() ? "Profile" : page;
  }
  // The pixel under a design point.
  std::array<std::uint8_t, 4> at(const Image& img, double x, double y) {
    const auto& v = w_->pr().view;
    const int px = static_cast<int>(std::lround((x - v.x0) * img.width / v.w));
    const int py = static_cast<int>(std::lround((y - v.y0) * img.height / v.h));
    return img.pixel(std::clamp(px, 0, img.width - 1), std::clamp(py, 0, img.height - 1));
  }
  Box box_of(std::string_view name) {
    const EditorObject& o = w_->obj(name);
    const double hw = std::max(20.0, (o.kind == model::KIND_TEXTBOX && o.box_width > 0 ? o.box_width : o.rect_w) / 2);
    const double hh = std::max(12.0, (o.kind == model::KIND_TEXTBOX && o.box_height > 0 ? o.box_height : o.rect_h) / 2);
    return {o.x - hw, o.y - hh, o.x + hw, o.y + hh};
  }
  // How many sampled points of the box differ between two pictures.
  int changed(const Image& a, const Image& b, const Box& r) {
    int n = 0;
    for (double x = r.x0; x <= r.x1; x += 2)
      for (double y = r.y0; y <= r.y1; y += 2) {
        const auto p = at(a, x, y), q = at(b, x, y);
        n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
      }
    return n;
  }
  int count(const Image& img, const Box& r, const std::function<bool(const std::array<std::uint8_t, 4>&)>& pred) {
    int n = 0;
    for (double x = r.x0; x <= r.x1; x += 1)
      for (double y = r.y0; y <= r.y1; y += 1) n += pred(at(img, x, y));
    return n;
  }
  static bool red(const std::array<std::uint8_t, 4>& px) { return px[0] > 150 && px[0] - px[1] > 80 && px[0] - px[2] > 80 && px[1] < 150; }
  // The accent green of the success disc (38, 184, 82).
  static bool green(const std::array<std::uint8_t, 4>& px) {
    return std::abs(px[0] - 38) < 30 && std::abs(px[1] - 184) < 30 && std::abs(px[2] - 82) < 30;
  }
  // How wide the ink of a centred text object is, inside the panel's border.
  double ink_width(const Image& img, const EditorObject& o, double room = 440 - 24) {
    const auto& v = w_->pr().view;
    const auto ground = testing::pixel_at(img, v, o.x, o.y - o.font_size);
    const auto span = testing::ink_span(img, v, o.x - room / 2, o.x + room / 2, o.y - o.font_size / 2,
                                        o.y + o.font_size / 2, testing::away_from(ground));
    return span ? span->second - span->first : 0;
  }
  // Where the ink of a centred one-line text object is drawn within `half_room` either side of it:
  // the points on its rows that stand away from the ground at the room's left end.
  std::optional<std::pair<double, double>> ink_across(const Image& img, const EditorObject& o, double half_room) {
    return testing::ink_span(img, w_->pr().view, o.x - half_room, o.x + half_room, o.y - o.font_size / 2,
                             o.y + o.font_size / 2, testing::away_from(at(img, o.x - half_room, o.y)));
  }
  // The object's line is drawn whole: as wide as `text` in its font, and centred on the object.
  void expect_centred_line(const Image& img, const EditorObject& o, std::string_view text, double half_room) {
    const auto span = ink_across(img, o, half_room);
    ASSERT_TRUE(span) << o.name << " is not drawn";
    const double text_w = scene::measure_text_width(text, o.font_type, o.font_size, o.bold);
    EXPECT_NEAR(span->second - span->first, text_w, 8) << o.name << " is not drawn as \"" << text << "\"";
    EXPECT_NEAR((span->first + span->second) / 2, o.x, 4) << o.name << " is not centred";
  }
  // Distinct colours in a box: one for an empty area.
  bool uniform(const Image& img, const Box& r) {
    const auto first = at(img, r.x0, r.y0);
    return count(img, r, [&](const auto& px) {
             return std::abs(px[0] - first[0]) + std::abs(px[1] - first[1]) + std::abs(px[2] - first[2]) > 30;
           }) == 0;
  }

  // What is left of the top bar's lit pixels under a confirmation, their median: 0.55 under one
  // 45 % dim, about 0.3 under two, 0 under an opaque one.
  double left_of_light(const Image& before, const Image& after) {
    std::vector<double> left;
    for (double x = 70; x <= 1430; x += 3)
      for (double y = 72; y <= 128; y += 3) {
        const auto p = at(before, x, y), q = at(after, x, y);
        const int lit = p[0] + p[1] + p[2];
        if (lit >= 150) left.push_back((q[0] + q[1] + q[2]) / static_cast<double>(lit));
      }
    if (left.empty()) return -1;
    std::nth_element(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(left.size() / 2), left.end());
    return left[left.size() / 2];
  }
  // The one confirmation style: a 440 x 220 panel of its fill on the dimmed page, rounded buttons.
  void expect_confirmation_style(const Image& before, const Image& img) {
    EXPECT_NEAR(left_of_light(before, img), 0.55, 0.06) << "the page is not dimmed once to 45 %";
    const EditorObject& panel = w_->obj("Rect 172");
    ASSERT_FALSE(panel.rect_layer_colors.empty());
    const Rgb fill = panel.rect_layer_colors.back().stops.front();
    const auto is_fill = [&](const std::array<std::uint8_t, 4>& px) {
      return std::abs(px[0] - 255 * fill[0]) < 12 && std::abs(px[1] - 255 * fill[1]) < 12 &&
             std::abs(px[2] - 255 * fill[2]) < 12;
    };
    EXPECT_EQ(panel.rect_w, 440);
    EXPECT_EQ(panel.rect_h, 220);
    EXPECT_TRUE(is_fill(at(img, panel.x - 212, panel.y + 90)));
    EXPECT_TRUE(is_fill(at(img, panel.x + 212, panel.y - 90)));
    EXPECT_FALSE(is_fill(at(img, panel.x - 226, panel.y))) << "the panel is wider than 440";
    EXPECT_FALSE(is_fill(at(img, panel.x, panel.y + 116))) << "the panel is taller than 220";
    for (const char* name : {"Yes", "No"}) {
      const EditorObject& b = w_->obj(name);
      EXPECT_TRUE(is_fill(at(img, b.x - b.box_width / 2 + 1, b.y - b.box_height / 2 + 1))) << name << ": a square corner";
      EXPECT_FALSE(is_fill(at(img, b.x - b.box_width / 2 + 8, b.y))) << name << ": no button";
    }
  }

  PurchaseWorld* w_ = nullptr;
  std::unique_ptr<PaymentFormBanner> banner_;
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> PurchaseDisplayGpuTest::renderer_;

TEST_F(PurchaseDisplayGpuTest, ASimulatedPurchaseFromTheStoreToTheLibraryAndTheLaunch) {
  PurchaseWorld w;
  use(w);
  w.sign_in();
  w.show({"Game: 3D Tavlo", "Friends, Chat closed"});
  auto& flow = *w.flow;

  // 1. The store: the button reads "Download", the price the catalog's.
  const Image store_page = frame("01_store_download");
  EXPECT_EQ(w.obj("Purchase").text, "Download");
  EXPECT_EQ(w.obj("$ 5").text, "$4.99");

  // 2. The empty card list, centred on the view.
  ASSERT_TRUE(flow.open_from_button("Purchase"));
  flow.apply_to_model(w.pr());
  const Image empty_list = frame("02_card_list_empty");
  const auto& view = w.pr().view;
  const Box centre{view.x0 + view.w / 2 - 30, view.y0 + view.h / 2 - 30, view.x0 + view.w / 2 + 30, view.y0 + view.h / 2 + 30};
  EXPECT_GT(changed(store_page, empty_list, centre), 20) << "no menu over the view's centre";
  EXPECT_NEAR(w.obj("Rect 84").x, view.x0 + view.w / 2, 1e-6);

  // 3. The add form with the first demo card, then the third.
  ASSERT_TRUE(flow.handle_scene_button("Add payment method 4"));
  ASSERT_TRUE(flow.payform_active());
  const Image visa = frame("03_add_form_visa");
  EXPECT_EQ(w.obj("PayAdd Card Label Purchase").text, "Visa  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 4242");
  ASSERT_TRUE(flow.payform_handle_scene_button("PayAdd Card Label Purchase"));
  ASSERT_TRUE(flow.payform_handle_scene_button("PayAdd Card Label Purchase"));
  const Image amex = frame("03_add_form_amex");
  EXPECT_EQ(w.obj("PayAdd Card Label Purchase").text, "Amex  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 0005");
  EXPECT_GT(changed(visa, amex, box_of("PayAdd Card Label Purchase")), 10) << "the label was not redrawn";

  // 4. Back on the list with card 0, its row filled darker.
  ASSERT_TRUE(flow.payform_handle_scene_button("Continue with Stripe"));
  ASSERT_FALSE(flow.payform_active());
  flow.modal_back_to_choose();
  flow.apply_to_model(w.pr());
  const Image list = frame("04_card_list_one");
  const EditorObject& row = w.obj("Rect 75");
  const auto fill = at(list, row.x - row.rect_w / 2 + 14, row.y);
  EXPECT_NEAR(fill[0], 54, 8);
  EXPECT_NEAR(fill[1], 54, 8);
  EXPECT_EQ(w.obj("Mastercard 2").transparency, 0);

  // 5. "Are you Sure?" over the list, its subtitle naming the game and its price.
  const EditorObject& detail = w.confirm_detail();
  ASSERT_TRUE(flow.handle_scene_button("Purchase Game"));
  ASSERT_TRUE(flow.take_buy_confirm());
  ASSERT_TRUE(flow.open_purchase_confirm_from_modal(w.pr()));
  const Image sure = frame("05_are_you_sure");
  EXPECT_GT(changed(list, sure, box_of("Yes")), 20);
  expect_confirmation_style(list, sure);
  EXPECT_EQ(detail.text, "Buy 3D Tavlo for $4.99?");
  EXPECT_NEAR(ink_width(sure, detail), scene::measure_text_width(detail.text, detail.font_type, detail.font_size), 8)
      << "the subtitle is not drawn whole";
  EXPECT_TRUE(w.printed("[client] purchase confirm open product='com.local.3d-tavlo'"));

  // 6. Yes: the simulated purchase ends in "Download complete".
  ASSERT_TRUE(w.press_confirm("Yes"));
  flow.wait_checkout();
  const Image done = frame("06_download_complete");
  EXPECT_EQ(flow.modal().mode, "success");
  EXPECT_EQ(w.obj("Purchase complete").text, "Download complete");
  EXPECT_GT(changed(sure, done, box_of("Purchase complete")), 20);
  EXPECT_TRUE(w.printed_prefix("[client] purchase confirm Yes \xE2\x86\x92 "));

  // 7. Closed: the store button reads "In Library".
  ASSERT_TRUE(flow.handle_scene_button("Purchase Close"));
  flow.close_modal(w.pr());
  const Image owned = frame("07_store_in_library");
  EXPECT_EQ(w.obj("Purchase").text, "In Library");
  EXPECT_GT(changed(store_page, owned, box_of("Purchase")), 20) << "the owned look was not drawn";

  // 8. The Library with the bought game and its rating.
  w.show({"Library", "Friends, Chat closed"});
  const Image library = frame("08_library_elo");
  EXPECT_EQ(w.obj("3D Tavlo Elo").text, "Elo: 1000");
  EXPECT_FALSE(uniform(library, box_of("3D Tavlo Elo"))) << "no rating drawn";
  EXPECT_EQ(w.obj("Play Game 2").transparency, 0);

  // 9. The launch confirmation, then the fake game's own report.
  morlo::testing::TempDir scratch;
  const std::string bytes = store::fake_game_package();
  morlo::testing::write_text(scratch / "game.zip", bytes);
  ASSERT_TRUE(w.svc->packages.install_from_zip(services::TAVLO_ID, scratch / "game.zip", store::sha256_hex(bytes)).ok);
  const EditorObject& play = w.obj("Play Game");
  const auto product = flow.play_game_at_point(w.pr(), play.x, play.y);
  ASSERT_EQ(product, std::optional<std::string>(services::TAVLO_ID));
  ASSERT_TRUE(flow.open_launch_confirm(w.pr(), *product));
  const Image launch = frame("09_launch_confirm");
  EXPECT_GT(changed(library, launch, box_of("No")), 20);
  expect_confirmation_style(library, launch);
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_TRUE(w.printed_prefix("[client] launch confirm Yes \xE2\x86\x92 Started"));
  const std::filesystem::path bin = *w.svc->packages.install_dir(services::TAVLO_ID) / "bin";
  EXPECT_TRUE(store::eventually([&] {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().starts_with("report_")) return true;
    return false;
  })) << "the game never reported";
  frame("09_launched");
  EXPECT_TRUE(store::eventually([&] { return w.svc->launcher.running_count() == 0; }));
}

TEST_F(PurchaseDisplayGpuTest, TheLibraryWithNoGameSaysSoOnTheFirstCardUntilAGameIsBought) {
  PurchaseWorld w;
  use(w);
  w.sign_in();
  w.show({"Library", "Friends, Chat closed"});
  const Image empty = frame("11_library_no_game");
  const LibraryCard& first = LIBRARY_GROUPS.front();
  const EditorObject& card = w.obj(first.container);
  const EditorObject& line = w.obj(first.title);
  const EditorObject& hint = w.obj(first.elo);
  const EditorObject& button = w.obj(first.play);
  const double inside = card.rect_w / 2 - 14;
  expect_centred_line(empty, line, LIBRARY_EMPTY_LINE, inside);
  expect_centred_line(empty, hint, LIBRARY_EMPTY_HINT, inside);
  // A white line over the page's grey hint.
  const auto brightest = [&](const EditorObject& o) {
    int most = 0;
    for (double x = o.x - inside; x <= o.x + inside; x += 0.5)
      for (double y = o.y - o.font_size / 2; y <= o.y + o.font_size / 2; y += 1) {
        const auto px = at(empty, x, y);
        most = std::max({most, static_cast<int>(px[0]), static_cast<int>(px[1]), static_cast<int>(px[2])});
      }
    return most;
  };
  EXPECT_GT(brightest(line), 225) << "the line is not white";
  EXPECT_LT(brightest(hint), 200) << "the hint is not grey";
  EXPECT_GT(brightest(hint), 140) << "the hint is not grey";
  // The button: the accent's fill on both sides of its label, the label dark on it.
  for (const double dx : {-button.box_width / 2 + 12, button.box_width / 2 - 12})
    EXPECT_TRUE(green(at(empty, button.x + dx, button.y))) << "no button at " << dx;
  const auto label = testing::ink_span(empty, w.pr().view, button.x - button.box_width / 2 + 6,
                                       button.x + button.box_width / 2 - 6, button.y - 6, button.y + 6,
                                       [](const auto& px) { return !green(px); });
  ASSERT_TRUE(label) << "the button has no label";
  EXPECT_NEAR(label->second - label->first,
              scene::measure_text_width(LIBRARY_EMPTY_BUTTON, button.font_type, button.font_size, button.bold), 8)
      << "the button does not read \"" << LIBRARY_EMPTY_BUTTON << "\"";
  EXPECT_TRUE(uniform(empty, {529 - 140, 305, 529 + 140, 480})) << "something is drawn in the second slot";

  // Bought: the game's card, with its own title where the line was.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(services::STAKKOR_ID).ok);
  const Image owned = frame("11_library_one_game");
  const EditorObject& title = w.obj("3D Stakkor 3");
  EXPECT_EQ(title.x, card.x);
  expect_centred_line(owned, title, "3D Stakkor", inside);
  // The hint's row left of the game's Play button, where the hint's first words stood, is the card.
  const EditorObject& play = w.obj("Play Game 2");
  EXPECT_TRUE(uniform(owned, {card.x - inside, hint.y - hint.font_size / 2, play.x - play.box_width / 2 - 4,
                              hint.y + hint.font_size / 2}))
      << "the hint outlived the empty Library";
}

TEST_F(PurchaseDisplayGpuTest, AHostedPaymentWaitsInTheBrowserThenCompletes) {
  PurchaseWorld w({.online = true});
  use(w);
  store::BrowserRecorder browser;
  w.sign_in();
  w.show({"Game: 3D Tavlo", "Friends, Chat closed"});
  auto& flow = *w.flow;
  ASSERT_TRUE(flow.open_from_button("Purchase"));
  ASSERT_TRUE(flow.uses_hosted_checkout());
  ASSERT_TRUE(flow.open_purchase_confirm_from_modal(w.pr()));
  ASSERT_TRUE(w.press_confirm("Yes"));
  const Image waiting = frame("10_hosted_waiting");
  EXPECT_EQ(w.obj("Purchase complete").text, "Finish payment in browser");
  const Box mark = box_of("Complete Icon");
  EXPECT_EQ(count(waiting, mark, green), 0) << "a success mark while the payment is awaited";
  flow.wait_checkout();
  const Image opened = frame("10_hosted_opened");
  EXPECT_EQ(count(opened, mark, green), 0) << "a success mark while the payment is awaited";
  ASSERT_EQ(browser.opened().size(), 1u);
  w.online->store.pay(w.online->store.sessions().at(0).id);
  ASSERT_TRUE(w.wait_checkout_status("paid"));
  const Image paid = frame("10_hosted_paid");
  EXPECT_EQ(w.obj("Purchase complete").text, "Download complete");
  EXPECT_GT(count(paid, mark, green), 400) << "no success mark once paid";
  EXPECT_GT(changed(waiting, paid, box_of("Purchase complete")), 20);
  EXPECT_EQ(w.obj("Purchase").text, "In Library");
}

TEST_F(PurchaseDisplayGpuTest, ProfileCardsTheLimitBannerAndTheProfileConfirmations) {
  PurchaseWorld w;
  use(w);
  w.sign_in();
  w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "4242"}}, {{"brand", "mc"}, {"last4", "4444"}}}));
  w.show({"Profile", "Friends, Chat closed"});
  auto& flow = *w.flow;

  // 11. Profile's card list, where the project puts it, without the purchase chrome.
  ASSERT_TRUE(flow.open_for_profile(w.pr()));
  flow.apply_to_model(w.pr());
  const Image profile = frame("11_profile_cards");
  EXPECT_EQ(w.obj("Back 2").transparency, 0);
  EXPECT_EQ(w.pr().find_first("Purchase Game")->transparency, 0);
  ASSERT_TRUE(flow.modal().designed_position("Rect 87"));
  EXPECT_EQ(w.obj("Rect 87").x, flow.modal().designed_position("Rect 87")->first) << "moved on Profile";
  EXPECT_FALSE(uniform(profile, box_of("Visa 2"))) << "card 0 not drawn";
  EXPECT_TRUE(uniform(profile, box_of("Rect 88"))) << "the unused third slot is drawn";

  // 12. The limit refusal, shown on the add form's reserved line.
  ASSERT_TRUE(flow.payform_open_add_from_profile());
  w.store_cards(Json::array({{{"brand", "Visa"}}, {{"brand", "mc"}}, {{"brand", "amex"}}}));  // another window
  ASSERT_TRUE(flow.payform_handle_scene_button("Continue with Stripe"));
  ASSERT_TRUE(flow.payform_active());
  const Image limit = frame("12_limit_banner");
  EXPECT_EQ(w.error(), "Maximum 3 payment methods");
  EXPECT_GT(count(limit, {660, 710, 840, 730}, red), 30) << "no red banner below Cancel";
  flow.payform_close();
  w.fields->clear_form_error();

  // 13. A display name confirmed.
  w.world().clock->advance(15 * 86'400.0);
  w.show({"Profile", "Friends, Chat closed"});
  w.fields->set("profile_display", "Annie");
  const Image profile_page = frame("13_profile");
  ASSERT_TRUE(flow.open_profile_edit_confirm(w.pr(), "profile_display", "Ann A", "Annie"));
  const Image asking = frame("13_display_name_confirm");
  expect_confirmation_style(profile_page, asking);
  ASSERT_TRUE(w.press_confirm("Yes"));
  const Image confirmed = frame("13_display_name_saved");
  EXPECT_TRUE(w.printed("[client] profile confirm Yes \xE2\x86\x92 profile_display"));
  EXPECT_EQ(w.fields->get("profile_display"), "Annie");
  EXPECT_EQ(w.error(), "");
  EXPECT_GT(changed(asking, confirmed, box_of("Yes")), 20) << "the dialog stayed";

  // 14. An e-mail change waiting for its code.
  w.fields->set("profile_email", "new@example.com");
  ASSERT_TRUE(flow.open_profile_edit_confirm(w.pr(), "profile_email", "ann@example.com", "new@example.com"));
  ASSERT_TRUE(w.press_confirm("Yes"));
  const Image code = frame("14_email_code_waiting");
  EXPECT_EQ(w.fields->get("profile_email"), "ann@example.com");
  EXPECT_FALSE(w.error().empty());
  const auto banner_at = w.fields->form_error_position(w.pr());
  ASSERT_TRUE(banner_at);
  EXPECT_GT(count(code, {banner_at->first.x - 60, banner_at->first.y - 8, banner_at->first.x + 60, banner_at->first.y + 8}, red), 20)
      << "no code prompt drawn";
}

}  // namespace
}  // namespace morlo::screens
