// shell/runtime/tests/update_banner_test.cpp — the banner and hover conditions from the updater's
// state, and presses that check in the background or start the update.
#include <gtest/gtest.h>

#include "shell/runtime/update_banner.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

// An updater made of plain fields: the services read them at call time, so a test can change
// available, busy or manifest between two calls. The lambdas hold this, so the fixture must not be
// copied or moved.
struct BannerFixture {
  TestContext ctx;
  bool available = false, busy = false;
  int applies = 0, checks = 0;
  std::promise<bool> check_answer;
  Json manifest = Json{{"version", "1.4.0"}};
  std::unique_ptr<PlayProject> p;
  BannerFixture() {
    auto& s = ctx.context.services;
    s.update_available = [this] { return available; };
    s.is_busy = [this] { return busy; };
    s.remote_info = [this] { return manifest; };
    s.check_on_launch = [] { return false; };
    // A promise hands out its future only once, so each check gets a new one. The test answers the
    // current check with set_value before it starts the next, since replacing an unanswered
    // promise would break the earlier future.
    s.check_async = [this] {
      ++checks;
      check_answer = std::promise<bool>();
      return check_answer.get_future();
    };
    // Fails at once, inside the call; a test that needs a success puts its own function here.
    s.apply_update_async = [this](std::function<void(const OpResult&)> done) {
      ++applies;
      done(OpResult{false, "disk full"});
    };
    ProjectBuilder b({"Home", "Settings", "New Update", "Update Available", "Hover Update Now", "Hover Update"});
    // Positions are centres: this card spans x 505 to 795 and y 130 to 170. The failure test
    // measures its growth from the height of 40.
    b.rect("Update Banner Bg", 650, 150, 290, 40, {"New Update"});
    b.text("Update Available!", "Update available", 580, 150, {"New Update"});
    // Centred on 700 and 100 wide, the button spans x 650 to 750, which is why the cursor at 749
    // in the hover_now case still counts as over it.
    b.text("Update Now", "Update Now", 700, 150).box_width = 100;
    b.text("Update", "Update", 700, 600, {"Settings"}).box_width = 100;
    // Given a hitbox and an action on purpose, so that DecorationsNeverTakeAClick can see loading
    // take both away.
    auto& deco = b.text("Update Now 2", "Update Now", 700, 150);
    deco.has_hitbox = true;
    deco.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Home"}}};
    p = testing::load(ctx, b);
  }
  // Runs one banner pass, as a frame does, and returns the conditions it left on, in the state's
  // order. The page conditions are left out because the banner does not decide them.
  std::vector<std::string> apply(std::optional<std::pair<double, double>> cursor, bool settings) {
    set_condition(*p->model, "Settings", settings);
    apply_update_banner(*p, ctx.context, cursor);
    std::vector<std::string> on;
    for (const auto& c : p->model->current().conditions) {
      if (c.active && c.name != "Home" && c.name != "Settings" && c.name != "Login") on.push_back(c.name);
    }
    return on;
  }
};

struct BannerCase {
  const char* name;
  bool available, busy, settings;
  std::optional<std::pair<double, double>> cursor;
  std::vector<std::string> expected;
};

class BannerTableTest : public ::testing::TestWithParam<BannerCase> {};

// Each case builds its own fixture, so no condition or failure carries over from another. The
// expected names are compared as a list, so their order counts.
TEST_P(BannerTableTest, ConditionsFollowTheUpdaterAndTheCursor) {
  BannerFixture f;
  f.available = GetParam().available;
  f.busy = GetParam().busy;
  EXPECT_EQ(f.apply(GetParam().cursor, GetParam().settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BannerTableTest,
    ::testing::Values(
        BannerCase{"none", false, false, true, std::pair{700.0, 150.0}, {}},
        BannerCase{"busy_hides_all", true, true, true, std::pair{700.0, 150.0}, {}},
        BannerCase{"banner_only", true, false, false, std::pair{10.0, 10.0}, {"New Update"}},
        BannerCase{"settings_row", true, false, true, std::nullopt, {"New Update", "Update Available"}},
        BannerCase{"hover_now", true, false, false, std::pair{749.0, 150.0}, {"New Update", "Hover Update Now"}},
        BannerCase{"hover_update_needs_settings", true, false, false, std::pair{700.0, 600.0}, {"New Update"}},
        BannerCase{"hover_update", true, false, true, std::pair{700.0, 600.0},
                   {"New Update", "Update Available", "Hover Update"}}),
    [](const auto& info) { return std::string(info.param.name); });

// No banner pass is needed: the hitboxes are already settled by loading. "Update" has one although
// the builder never set it.
TEST(UpdateBannerTest, DecorationsNeverTakeAClick) {
  BannerFixture f;
  EXPECT_FALSE(f.p->find("Update Now 2")->has_hitbox);
  EXPECT_TRUE(f.p->find("Update Now 2")->hitbox_actions.empty());
  EXPECT_TRUE(f.p->find("Update")->has_hitbox);
}

// Any press on a button of the banner gets a status text; nullopt means the name is not one of
// them, as with "Store", and that holds while an update is running too.
TEST(UpdateBannerTest, PressWhileApplyingStartsNothing) {
  BannerFixture f;
  f.available = true;
  f.busy = true;
  EXPECT_EQ(handle_update_click(*f.p, f.ctx.context, "Update Now"), "Update already in progress…");
  EXPECT_EQ(f.applies, 0);
  EXPECT_EQ(handle_update_click(*f.p, f.ctx.context, "Store"), std::nullopt);
}

// The name matches despite the spaces around it, and a manifest without a version gives "?" in the
// text. The failure line is printed without a banner pass, from the answer to the apply itself.
TEST(UpdateBannerTest, KnownUpdateStartsTheApply) {
  BannerFixture f;
  f.available = true;
  f.manifest = Json::object();
  EXPECT_EQ(handle_update_click(*f.p, f.ctx.context, " Update "), "Updating to ?…");
  EXPECT_EQ(f.applies, 1);
  EXPECT_TRUE(f.ctx.printed("[client] update apply FAIL: disk full"));
}

TEST(UpdateBannerTest, FailedApplyShowsItsReasonAndOffersARetry) {
  BannerFixture f;
  f.available = true;
  f.apply(std::nullopt, false);
  const EditorObject& card = *f.p->find("Update Banner Bg");
  // The top is y minus half the height, 150 - 20 = 130. The card reference is read again after
  // later passes, so they have to change this object in place.
  const double card_top = card.y - card.rect_h / 2;
  ASSERT_EQ(handle_update_click(*f.p, f.ctx.context, "Update Now"), "Updating to 1.4.0…");
  f.apply(std::nullopt, false);
  EXPECT_EQ(update_failure(f.ctx.context), "disk full");
  EXPECT_EQ(f.p->find("Update Available!")->text, "Update failed");
  EXPECT_EQ(f.p->find("Update Now")->text, "Retry");
  EXPECT_EQ(f.p->find("Update Now 2")->text, "Retry");
  const EditorObject* reason = f.p->find("Update Failed Reason");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->text, "disk full");
  // With the same tags as the title, the reason shows and hides together with the banner.
  EXPECT_EQ(reason->condition_tags, f.p->find("Update Available!")->condition_tags);
  // The card grows down to hold the reason; its top stays.
  EXPECT_GT(card.rect_h, 40);
  // As y is the centre, the card has to move down by half of what it grows: at a height of 60 the
  // centre would be 160 and the top still 130.
  EXPECT_DOUBLE_EQ(card.y - card.rect_h / 2, card_top);
  EXPECT_GT(reason->y, card_top + 40);
  EXPECT_LT(reason->y, card.y + card.rect_h / 2);

  // Retry starts the apply again from the plain banner; a success leaves it plain.
  f.ctx.context.services.apply_update_async = [&](std::function<void(const OpResult&)> done) {
    ++f.applies;
    done(OpResult{true, "Updated to 1.4.0"});
  };
  // The press still goes by the object's name, "Update Now", although its text now reads "Retry".
  ASSERT_EQ(handle_update_click(*f.p, f.ctx.context, "Update Now"), "Updating to 1.4.0…");
  f.apply(std::nullopt, false);
  EXPECT_EQ(f.applies, 2);
  EXPECT_EQ(update_failure(f.ctx.context), std::nullopt);
  EXPECT_EQ(f.p->find("Update Available!")->text, "Update available");
  EXPECT_EQ(f.p->find("Update Now")->text, "Update Now");
  EXPECT_EQ(card.rect_h, 40);
  // The reason's object stays in the project after a success and can still be found; only its
  // transparency goes to 0.
  EXPECT_EQ(f.p->find("Update Failed Reason")->transparency, 0);
}

// With no update known, a press starts a check and returns. Later banner passes look at the future
// without waiting, and the first one to find an answer reports it and ends the pending state.
TEST(UpdateBannerTest, CheckRunsInTheBackgroundAndALaterFrameAnswers) {
  BannerFixture f;
  EXPECT_EQ(handle_update_click(*f.p, f.ctx.context, "Update"), "Checking for updates…");
  EXPECT_EQ(f.checks, 1);
  EXPECT_TRUE(update_check_pending(f.ctx.context));
  EXPECT_EQ(handle_update_click(*f.p, f.ctx.context, "Update"), "Checking for updates…");
  EXPECT_EQ(f.checks, 1) << "one check at a time";
  f.apply(std::nullopt, true);
  EXPECT_FALSE(f.ctx.printed("[client] You're up to date.")) << "the frame does not wait for the check";
  f.check_answer.set_value(false);
  f.apply(std::nullopt, true);
  EXPECT_TRUE(f.ctx.printed("[client] You're up to date."));
  EXPECT_FALSE(update_check_pending(f.ctx.context));

  handle_update_click(*f.p, f.ctx.context, "Update");
  // Set before the answer, so that the updater already reports the update when the next pass reads
  // the result.
  f.available = true;
  f.check_answer.set_value(true);
  f.apply(std::nullopt, true);
  // The pass that finds the positive answer starts the apply by itself; no second press is made.
  EXPECT_TRUE(f.ctx.printed("[client] Updating to 1.4.0…"));
  EXPECT_EQ(f.applies, 1);
}

}  // namespace
}  // namespace morlo::runtime
