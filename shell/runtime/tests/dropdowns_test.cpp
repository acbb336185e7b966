// shell/runtime/tests/dropdowns_test.cpp — dropdowns opening downward, picking rows, the resolution
// labels, and the client's own list drawing.
#include <gtest/gtest.h>

#include "shell/runtime/dropdowns.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

// Builds a closed dropdown whose y holds the top edge for the moment. The object must exist before
// its height can be measured, so DropFixture moves y to the centre afterwards.
EditorObject dropdown(std::string name, double x, double top, model::TextRows items) {
  EditorObject o{.name = std::move(name), .kind = std::string(model::KIND_LIST), .x = x};
  o.list_type = "Dropdown";
  o.list_title = "Resolution";
  o.list_items = std::move(items);
  o.list_w = 200;
  o.list_h = 40;
  o.y = top;  // set below from the metrics
  return o;
}

struct DropFixture {
  TestContext ctx;
  std::unique_ptr<PlayProject> p;
  DropFixture() {
    ProjectBuilder b({"Settings"});
    b.add(dropdown("Res", 500, 100, {{"1920 x 1080"}, {"300x200"}, {"Large"}, {"1280×720"}, {"800x600"}}));
    // One row of two cells, where "Res" has five rows of one cell. The two stand 500 apart and are
    // 200 wide, so they do not overlap until a test moves this one.
    b.add(dropdown("Other", 1000, 100, {{"a", "b"}}));
    p = testing::load(ctx, b);
    for (auto* name : {"Res", "Other"}) {
      auto& o = *p->find(name);
      const auto m = client_list_metrics(o);
      o.y = 100 + m.h / 2;  // top edge at 100
    }
  }
  EditorObject& res() { return *p->find("Res"); }
  std::pair<bool, std::optional<std::string>> click(double x, double y) {
    return try_list_dropdown_click(*p, ctx.context, x, y);
  }
  // Gives the middle of a row, counted from 0, below the title and header. Call it after the list
  // has been opened, so that the metrics and y describe the open state.
  double row_y(int row) {
    const auto m = client_list_metrics(res());
    return res().y - m.h / 2 + m.title_h + m.header_h + (row + 0.5) * m.unit_h;
  }
};

TEST(DropdownTest, OpensDownwardKeepingItsTopEdge) {
  DropFixture f;
  const double closed_h = client_list_metrics(f.res()).h;
  EXPECT_EQ(f.click(500, 100 + closed_h / 2), (std::pair<bool, std::optional<std::string>>{true, "Open Resolution"}));
  EXPECT_TRUE(f.res().list_dropdown_open);
  const double open_h = f.res().list_h;
  EXPECT_GT(open_h, closed_h);
  // As y is the centre, opening has to change it along with the height: growing from 40 to 240
  // with the top at 100 moves y from 120 to 220.
  EXPECT_DOUBLE_EQ(f.res().y - open_h / 2, 100.0);
}

struct PickCase {
  const char* name;
  int row;
  std::string status;
  // Empty when the pick must not ask for a new resolution.
  std::optional<std::pair<int, int>> pending;
};

class DropdownPickTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(DropdownPickTest, RowLabelsAsResolutions) {
  DropFixture f;
  f.click(500, 110);
  // The first click opened the list and this one picks. A label that is too small or no size at
  // all still counts as a pick: the row is selected and the list closes, but no resolution is left
  // pending.
  auto [taken, status] = f.click(500, f.row_y(GetParam().row));
  EXPECT_TRUE(taken);
  EXPECT_EQ(status, GetParam().status);
  EXPECT_EQ(take_pending_resolution(f.ctx.context), GetParam().pending);
  EXPECT_FALSE(f.res().list_dropdown_open);
  EXPECT_EQ(f.res().list_selected_row, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropdownPickTest,
    ::testing::Values(PickCase{"blanks_around_x", 0, "Resolution → 1920x1080", std::pair{1920, 1080}},
                      PickCase{"too_small", 1, "Resolution too small: 300x200", std::nullopt},
                      PickCase{"not_a_size", 2, "Selected Large", std::nullopt},
                      PickCase{"times_sign", 3, "Resolution → 1280x720", std::pair{1280, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DropdownTest, TitleAndOutsideClose) {
  DropFixture f;
  f.click(500, 110);
  // Set by hand so that a close which also picked or cleared a row would be noticed.
  f.res().list_selected_row = 4;
  EXPECT_EQ(f.click(500, 101).second, "Dropdown closed") << "the title closes it";
  EXPECT_EQ(f.res().list_selected_row, 4);
  f.click(500, 110);
  // Opened directly, so that two lists are open at once and a single click outside has to close
  // both.
  f.p->find("Other")->list_dropdown_open = true;
  EXPECT_EQ(f.click(10, 1400), (std::pair<bool, std::optional<std::string>>{true, "Dropdown closed"}));
  EXPECT_FALSE(f.res().list_dropdown_open);
  EXPECT_FALSE(f.p->find("Other")->list_dropdown_open);
  // An untaken click is left for whatever else may handle it; with a list open the same click was
  // used up by closing.
  EXPECT_EQ(f.click(10, 1400).first, false) << "nothing open: not taken";
}

TEST(DropdownTest, LaterDropdownWinsWhereTheyOverlap) {
  DropFixture f;
  f.p->find("Other")->x = 500;
  EXPECT_EQ(f.click(500, 110).second, "Open Resolution");
  // Both lists have the title "Resolution", so the status text cannot tell them apart; the open
  // flags show that the one added later took the click.
  EXPECT_TRUE(f.p->find("Other")->list_dropdown_open);
  EXPECT_FALSE(f.res().list_dropdown_open);
}

TEST(ClientListDrawTest, LabelsJoinedCutAndDashForNoItems) {
  morlo::testing::RecordingRenderer r;
  EditorObject empty = dropdown("Empty", 500, 100, {});
  // An empty list still draws one line of text, the dash, so the box does not look broken.
  draw_client_list(r, empty, 1.0);
  EXPECT_EQ(r.texts().back(), "—");
  // Needed because front and back refer to all texts recorded since the last reset.
  r.reset();
  EditorObject cells = dropdown("Cells", 500, 100, {{"ann", "1234"}});
  draw_client_list(r, cells, 1.0);
  EXPECT_EQ(r.texts().back(), "ann  ·  1234");
  EXPECT_EQ(r.texts().front(), "Resolution  ▼");
  r.reset();
  EditorObject longer = dropdown("Long", 500, 100, {{std::string(60, 'w')}});
  draw_client_list(r, longer, 1.0);
  // A label of 60 characters is cut to its first 48, with no dots added.
  EXPECT_EQ(r.texts().back(), std::string(48, 'w'));
}

}  // namespace
}  // namespace morlo::runtime
