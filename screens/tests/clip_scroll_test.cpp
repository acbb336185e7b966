// screens/tests/clip_scroll_test.cpp — the clipped card grid on small projects built in code and on
// the generated project: layout, the scrollbar, clipping, presses, the wheel, drags, and the
// authored objects put back after every copy.
#include "screens/clip_scroll.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "screens/tests/screens_fixture.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using runtime::testing::ProjectBuilder;
using runtime::testing::TestContext;
using morlo::testing::RecordingRenderer;
namespace rec = morlo::testing;

// A window 400 x 300 at (300, 250): y 100..400; cards 200 x 80 centred at (150, 160).
struct Grid {
  TestContext ctx;
  std::unique_ptr<runtime::PlayProject> project;
  ClipList list;

  explicit Grid(bool second_column = true, double card_h = 80)
      : list("t", "Window", "Track", {"Guide"}, {{"Card", ""}, {"Card Text", "title"}},
             second_column ? std::vector<std::string>{"Card", "Card 2"} : std::vector<std::string>{"Card"}) {
    ProjectBuilder b;
    b.rect("Window", 300, 250, 400, 300);
    b.rect("Track", 490, 250, 8, 300);
    b.rect("Guide", 490, 250, 8, 300);
    b.rect("Card", 150, 160, 200, card_h);
    b.text("Card Text", "Title", 150, 160);
    if (second_column) b.rect("Card 2", 380, 160, 200, card_h);
    project = runtime::testing::load(ctx, b);
  }
  runtime::EditorObject& obj(std::string_view name) { return *project->find(name); }
};

TEST(ClipList, GapRowsContentAndLargestScroll) {
  struct Case {
    bool two_columns;
    int items;
    double pitch;
    double max_scroll;
  };
  // Two columns 230 apart: gap 230 - 200 = 30, pitch 110. One column: gap 18, pitch 98.
  // Content: card top 120 - 2 .. bottom 200 + 2 + (rows - 1) x pitch; window 118..400 (282 high).
  const Case cases[] = {
      {true, 0, 110, 0},
      {true, 2, 110, 0},
      {true, 10, 110, std::max(0.0, 84 + 4 * 110.0 - 282)},
      {false, 5, 98, std::max(0.0, 84 + 4 * 98.0 - 282)},
  };
  for (const auto& c : cases) {
    Grid g(c.two_columns);
    const auto& geom = g.list.layout(*g.project, c.items);
    ASSERT_TRUE(geom.has_value());
    EXPECT_DOUBLE_EQ(geom->pitch, c.pitch) << c.items;
    EXPECT_NEAR(geom->max_scroll, c.max_scroll, 2) << c.items;
    EXPECT_EQ(geom->n_cols, c.two_columns ? 2 : 1);
    EXPECT_NEAR(geom->content.y0, 118, 2);
    EXPECT_DOUBLE_EQ(geom->content.y1, 400);
  }
}

TEST(ClipList, ItemsFillRowsLeftToRightUnderTheScroll) {
  Grid g;
  g.list.layout(*g.project, 5);
  g.list.scroll = 20;
  g.list.layout(*g.project, 5);
  EXPECT_EQ(g.list.item_center(0), std::make_pair(150.0, 140.0));
  EXPECT_EQ(g.list.item_center(1), std::make_pair(380.0, 140.0));
  EXPECT_EQ(g.list.item_center(2), std::make_pair(150.0, 250.0));
  EXPECT_EQ(g.list.item_center(4), std::make_pair(150.0, 360.0));
}

TEST(ClipList, ThumbStaysBetweenItsMinimumAndTheTrack) {
  for (int items : {0, 4, 12, 400, 4000}) {
    Grid g;
    const auto& geom = g.list.layout(*g.project, items);
    ASSERT_TRUE(geom);
    EXPECT_LE(geom->thumb_h, geom->track_h) << items;
    if (geom->max_scroll > 0.5) EXPECT_GE(geom->thumb_h, THUMB_MIN) << items;
    else EXPECT_DOUBLE_EQ(geom->thumb_h, geom->track_h) << items;
    EXPECT_DOUBLE_EQ(geom->track_y0, geom->content.y0 + TRACK_INSET);
    EXPECT_DOUBLE_EQ(geom->track_y1, 400 - TRACK_INSET);
  }
}

TEST(ClipList, MissingWindowOrTemplateGivesNoLayoutAndTakesNothing) {
  TestContext ctx;
  ProjectBuilder b;
  b.rect("Card", 150, 160, 200, 80);
  auto project = runtime::testing::load(ctx, b);
  ClipList list("t", "Window", "Track", {}, {{"Card", ""}}, {"Card"});
  EXPECT_FALSE(list.layout(*project, 3).has_value());
  EXPECT_FALSE(list.wheel(*project, 150, 160, 1, 3));
  EXPECT_FALSE(list.press(*project, 150, 160, 3).taken());
  RecordingRenderer r;
  list.draw(r, *project, 3, {});
  EXPECT_TRUE(r.calls.empty());
}

TEST(ClipList, DrawCutsRectanglesKeepsTextsWholeAndRecordsVisibleCards) {
  Grid g;
  g.list.scroll = 60;  // the first row's card spans y 60..140: its top 60 is cut off at the window
  RecordingRenderer r;
  // Ten cards in five rows; rows 0 to 3 reach the window.
  g.list.draw(r, *g.project, 10, [](int i, std::string_view role) { return std::string(role) + std::to_string(i); });
  ASSERT_DOUBLE_EQ(g.list.scroll, 60);
  const auto rects = r.args_of<engine::RectangleOptions>(rec::DrawCall::Rectangle);
  ASSERT_FALSE(rects.empty());
  // The first card's rectangle is cut at the window's top (118 after the 2 px margin).
  const auto& first = *rects.front();
  ASSERT_TRUE(first.center && first.lengths);
  EXPECT_NEAR(first.center->y - first.lengths->height / 2, g.list.geom()->content.y0, 0.01);
  const auto texts = r.args_of<rec::TextboxCall>(rec::DrawCall::Textbox);
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0]->text, "title0");
  EXPECT_EQ(texts[7]->text, "title7");
  ASSERT_EQ(g.list.hits().size(), 8u);
  EXPECT_NEAR(g.list.hits()[0].box.y0, g.list.geom()->content.y0, 0.01);
  // Every authored object is back as it was, and hidden.
  EXPECT_EQ(g.obj("Card Text").text, "Title");
  EXPECT_DOUBLE_EQ(g.obj("Card").y, 160);
  EXPECT_DOUBLE_EQ(g.obj("Card").rect_h, 80);
  EXPECT_EQ(g.obj("Card").transparency, 0);
  EXPECT_FALSE(g.obj("Guide").has_hitbox);
}

TEST(ClipList, PlateFillsBelowTheWindowInTheClientColour) {
  Grid g;
  g.project->view = {.x0 = 0, .y0 = 0, .w = 1500, .h = 1000};
  g.project->client_bg = {0.11, 0.22, 0.33};
  RecordingRenderer r;
  g.list.draw(r, *g.project, 2, {});
  bool plate = false;
  for (const auto* p : r.args_of<engine::RectangleOptions>(rec::DrawCall::OverlayRectangle)) {
    const auto& o = *p;
    if (o.color && o.color->r == 0.11 && o.center && o.lengths) {
      plate = true;
      EXPECT_DOUBLE_EQ(o.center->y - o.lengths->height / 2, 402);
      EXPECT_DOUBLE_EQ(o.center->y + o.lengths->height / 2, 1000);
      EXPECT_DOUBLE_EQ(o.lengths->width, 412);
    }
  }
  EXPECT_TRUE(plate);
  // Without a readable view the plate is 160 high in the fallback grey.
  g.project->view.h = std::nan("");
  RecordingRenderer fallback;
  g.list.draw(fallback, *g.project, 2, {});
  bool grey = false;
  for (const auto* p : fallback.args_of<engine::RectangleOptions>(rec::DrawCall::OverlayRectangle)) {
    if (p->color && std::abs(p->color->r - 80 / 255.0) < 1e-9 && p->center && p->lengths) {
      grey = true;
      EXPECT_DOUBLE_EQ(p->lengths->height, 160);
      EXPECT_DOUBLE_EQ(p->center->y - 80, 402);
    }
  }
  EXPECT_TRUE(grey);
}

TEST(ClipList, NoItemsDrawsOnlyTheTrack) {
  Grid g;
  RecordingRenderer r;
  g.list.draw(r, *g.project, 0, {});
  EXPECT_EQ(r.args_of<engine::RectangleOptions>(rec::DrawCall::OverlayRectangle).size(), 1u);
  EXPECT_TRUE(r.args_of<engine::RectangleOptions>(rec::DrawCall::Rectangle).empty());
}

TEST(ClipList, PressSearchesTheLastDrawnCardFirstEdgesIncluded) {
  Grid g;
  RecordingRenderer r;
  g.list.draw(r, *g.project, 4, {});
  // Card 1 spans x 280..480, y 120..200: its corner is on the card; a gap between the columns is not.
  EXPECT_EQ(g.list.press(*g.project, 280, 120, 4).index, 1);
  EXPECT_EQ(g.list.press(*g.project, 150, 230, 4).index, 2);
  EXPECT_FALSE(g.list.press(*g.project, 265, 160, 4).taken());
  // A second record over the same point: the later-drawn wins.
  Grid overlap;
  overlap.obj("Card 2").x = 200;  // columns 50 apart: the gap is the minimum 8, the cards overlap
  overlap.list.draw(r, *overlap.project, 2, {});
  EXPECT_EQ(overlap.list.press(*overlap.project, 240, 160, 2).index, 1);
}

TEST(ClipList, WheelMovesFortyEightAStepAndClamps) {
  Grid g;
  const double max = g.list.layout(*g.project, 20)->max_scroll;
  ASSERT_GT(max, 100);
  EXPECT_TRUE(g.list.wheel(*g.project, 300, 250, -1, 20));
  EXPECT_DOUBLE_EQ(g.list.scroll, 48);
  EXPECT_TRUE(g.list.wheel(*g.project, 300, 250, 1, 20));
  EXPECT_DOUBLE_EQ(g.list.scroll, 0);
  g.list.wheel(*g.project, 300, 250, -1000, 20);
  EXPECT_DOUBLE_EQ(g.list.scroll, max);
  EXPECT_FALSE(g.list.wheel(*g.project, 600, 250, 1, 20));
  // Nothing to scroll: the wheel is taken and nothing moves.
  Grid few;
  EXPECT_TRUE(few.list.wheel(*few.project, 300, 250, -1, 2));
  EXPECT_DOUBLE_EQ(few.list.scroll, 0);
}

TEST(ClipList, TrackPressJumpsAndThumbDragFollows) {
  Grid g;
  const auto geom = *g.list.layout(*g.project, 40);
  // A press at the track's bottom jumps to the end and holds the thumb at its middle.
  EXPECT_TRUE(g.list.press(*g.project, 490, geom.track_y1, 40).scroll);
  EXPECT_DOUBLE_EQ(g.list.scroll, geom.max_scroll);
  EXPECT_TRUE(g.list.dragging());
  // Dragging the thumb's middle back to the track's top scrolls to 0.
  EXPECT_TRUE(g.list.drag(geom.track_y0 + geom.thumb_h / 2));
  EXPECT_NEAR(g.list.scroll, 0, 1e-9);
  g.list.release();
  EXPECT_FALSE(g.list.drag(300));
  // With nothing to scroll a press on the track is taken and starts nothing.
  Grid few;
  EXPECT_TRUE(few.list.press(*few.project, 490 + 4 + THUMB_HIT_PAD, 250, 2).scroll);
  EXPECT_FALSE(few.list.dragging());
  EXPECT_DOUBLE_EQ(few.list.scroll, 0);
}

// A renderer whose textbox call fails, as a draw that throws mid-frame.
struct ThrowingTextRenderer : RecordingRenderer {
  void draw_textbox(std::string_view, const engine::TextboxOptions&) override { throw std::runtime_error("font"); }
};

TEST(ClipList, AFailingDrawLeavesTheAuthoredObjectsAsTheyWere) {
  Grid g;
  ThrowingTextRenderer r;
  g.list.draw(r, *g.project, 3, [](int, std::string_view) { return std::string("changed"); });
  EXPECT_EQ(g.obj("Card Text").text, "Title");
  EXPECT_DOUBLE_EQ(g.obj("Card Text").x, 150);
  EXPECT_DOUBLE_EQ(g.obj("Card Text").y, 160);
  EXPECT_EQ(g.obj("Card Text").transparency, 0);
  EXPECT_EQ(g.list.hits().size(), 3u);
}

}  // namespace
}  // namespace morlo::screens
