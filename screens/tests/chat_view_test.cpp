// screens/tests/chat_view_test.cpp — the speech bubbles: widths, wrapping, layout in the clip band,
// tails and the message scrollbar (scroll 0 is the bottom), with a fixed width of 8 per character.
#include "screens/chat_view.h"

#include <gtest/gtest.h>

#include "common/utf8.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

double eight(std::string_view t) { return 8.0 * static_cast<double>(utf8_length(t)); }

services::ChatMessage msg(std::string from, std::string text) { return {.from = std::move(from), .text = std::move(text)}; }

// The bubbles drawn: rounded filled rectangles of the bubble radius.
std::vector<const engine::RectangleOptions*> bubbles(const RecordingRenderer& r) {
  std::vector<const engine::RectangleOptions*> out;
  for (const auto* rect : r.rectangles())
    if (rect->corner_radius == BUBBLE_RADIUS) out.push_back(rect);
  return out;
}

TEST(MessageViewTest, WidthsFollowTheArea) {
  const MsgWidths w = msg_widths({.x0 = 100, .y0 = 0, .w = 400, .h = 300});
  EXPECT_EQ(w.inner_left, 114);
  EXPECT_EQ(w.inner_right, 100 + 400 - 14 - 18);
  EXPECT_EQ(w.inner_w, 468 - 114);
  EXPECT_DOUBLE_EQ(w.bubble_max, 0.72 * w.inner_w);
  EXPECT_DOUBLE_EQ(w.line_max, 0.72 * w.inner_w - 24);
  // A narrow area keeps 80 inside and 40 per line.
  const MsgWidths narrow = msg_widths({.x0 = 0, .y0 = 0, .w = 50, .h = 300});
  EXPECT_EQ(narrow.inner_w, 80);
  EXPECT_EQ(narrow.line_max, 40);
}

struct WrapCase {
  const char* name;
  const char* text;
  double max_w;
  std::vector<std::string> lines;
};
class WrapTest : public ::testing::TestWithParam<WrapCase> {};
TEST_P(WrapTest, Lines) { EXPECT_EQ(wrap_message(GetParam().text, GetParam().max_w, eight), GetParam().lines); }
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(WrapCase{"blank", "  \t ", 80, {""}},
                      WrapCase{"fits", " hi there ", 80, {"hi there"}},
                      WrapCase{"breaks_at_words", "aaa bbb ccc", 56, {"aaa bbb", "ccc"}},
                      WrapCase{"runs_of_space", "aaa \n  bbb", 80, {"aaa bbb"}},
                      WrapCase{"long_first_word_cut", "abcdefghijkl xy", 40, {"abcde", "fghij", "kl xy"}},
                      WrapCase{"long_later_word_cut", "ab cdefghijklmn", 40, {"ab", "cdefg", "hijkl", "mn"}},
                      WrapCase{"one_char_at_least", "abc", 4, {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageViewTest, ABlankMessageIsTheSmallestBubbleAndSidesAndTailsFollowTheSender) {
  MessageView view(eight);
  RecordingRenderer r;
  const MsgArea area{.x0 = 0, .y0 = 0, .w = 400, .h = 300};
  int scroll = 0;
  view.draw(r, area, {msg("other", "   "), msg("self", "hello")}, scroll);
  const auto b = bubbles(r);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0]->corner_3->x - b[0]->corner_0->x, 36);
  EXPECT_EQ(b[0]->corner_3->y - b[0]->corner_0->y, 40);
  const MsgWidths w = msg_widths(area);
  EXPECT_EQ(b[0]->corner_0->x, w.inner_left);
  EXPECT_EQ(b[1]->corner_3->x, w.inner_right);
  EXPECT_EQ(b[1]->corner_3->x - b[1]->corner_0->x, 5 * 8 + 24);
  EXPECT_EQ(b[1]->color, engine::color_from_rgb(BUBBLE_SELF));
  EXPECT_EQ(b[0]->color, engine::color_from_rgb(BUBBLE_OTHER));
  // Newest at the bottom of the band; the older one 14 above it (bubble + tail + gap).
  const double bottom = area.y0 + area.h - MSG_PAD;
  EXPECT_EQ(b[1]->corner_3->y + BUBBLE_TAIL, bottom);
  EXPECT_EQ(b[0]->corner_3->y + BUBBLE_TAIL, b[1]->corner_0->y - BUBBLE_GAP);
  const auto tails = r.triangles();
  ASSERT_EQ(tails.size(), 2u);
  const double left = b[0]->corner_0->x, b0 = b[0]->corner_3->y;
  EXPECT_EQ((*tails[0]->points)[2].x, left + 0.15);
  EXPECT_EQ((*tails[0]->points)[2].y, b0 + 11);
  const double right = b[1]->corner_3->x;
  EXPECT_EQ((*tails[1]->points)[0].x, right - 15.4);
  EXPECT_EQ((*tails[1]->points)[2].x, right - 0.15);
  // Text lines: centred, the first at top + 21; a blank message draws no text.
  ASSERT_EQ(r.texts(), std::vector<std::string>{"hello"});
  const auto* t = r.textboxes()[0];
  EXPECT_EQ(t->options.position.x, (b[1]->corner_0->x + right) / 2);
  EXPECT_EQ(t->options.position.y, b[1]->corner_0->y + 21);
}

TEST(MessageViewTest, AnEmptyThreadDrawsOnlyTheEmptyTrack) {
  MessageView view(eight);
  RecordingRenderer r;
  int scroll = 3;
  const MsgScrollGeom g = view.draw(r, {.x0 = 0, .y0 = 0, .w = 400, .h = 300}, {}, scroll);
  EXPECT_EQ(scroll, 0);
  EXPECT_EQ(g.max_scroll, 0);
  ASSERT_EQ(r.rectangles().size(), 1u);  // the track
  EXPECT_EQ(g.thumb_h, g.track_h);
  EXPECT_EQ(g.track_x, 400 - 11);
  EXPECT_EQ(g.track_y0, 8);
  EXPECT_EQ(g.track_y1, 292);
}

// 30 one-line messages of 40 + 11 each with gaps of 14: total 30 x 51 + 29 x 14 = 1936.
std::vector<services::ChatMessage> history(int n = 30) {
  std::vector<services::ChatMessage> out;
  for (int i = 0; i < n; ++i) out.push_back(msg(i % 2 ? "self" : "other", "m" + std::to_string(i)));
  return out;
}

TEST(MessageViewTest, ScrollStepsByTheAverageAndTheThumbStartsAtTheBottom) {
  MessageView view(eight);
  RecordingRenderer r;
  const MsgArea area{.x0 = 0, .y0 = 0, .w = 400, .h = 300};
  int scroll = 0;
  MsgScrollGeom g = view.draw(r, area, history(), scroll);
  const double total = 30 * 51 + 29 * 14;
  const double overflow = total - (300 - 28);
  EXPECT_EQ(g.max_scroll, static_cast<int>(std::nearbyint(overflow / (total / 30))));
  EXPECT_EQ(g.thumb_h, std::max(36.0, 0.35 * g.track_h));
  EXPECT_DOUBLE_EQ(g.thumb_cy, g.track_y0 + g.track_h - g.thumb_h / 2);
  // Scroll past the end is clamped; at the top the thumb sits at the track's top.
  scroll = 1000;
  r.reset();
  g = view.draw(r, area, history(), scroll);
  EXPECT_EQ(scroll, g.max_scroll);
  EXPECT_DOUBLE_EQ(g.thumb_cy, g.track_y0 + g.thumb_h / 2);
  EXPECT_EQ(r.texts().front(), "m0");  // the oldest shows
}

TEST(MessageViewTest, TheClipBandLeavesOutWhatWouldPassItsBottomAndKeepsWhatCrossesItsTop) {
  MessageView view(eight);
  RecordingRenderer r;
  const MsgArea area{.x0 = 0, .y0 = 0, .w = 400, .h = 300};
  int scroll = 0;
  view.draw(r, area, history(), scroll);
  const auto b = bubbles(r);
  ASSERT_FALSE(b.empty());
  // Every drawn bubble ends (tail included) inside the band's bottom; the first one drawn may
  // reach above the band's top but its bottom lies below it.
  for (const auto* rect : b) EXPECT_LE(rect->corner_3->y + BUBBLE_TAIL, 300 - 14 + 0.5);
  EXPECT_GE(b.front()->corner_3->y + BUBBLE_TAIL, 14);
  EXPECT_LT(b.front()->corner_0->y, 14 + 51 + 14);
  // One step up moves the newest bubble out past the band's bottom.
  scroll = 1;
  r.reset();
  view.draw(r, area, history(), scroll);
  const auto texts = r.texts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "m29"), texts.end());
}

TEST(MessageViewTest, JumpAndDragAreInvertedAndNeedSteps) {
  MsgScrollGeom g{.track_x = 0, .track_y0 = 100, .track_y1 = 300, .track_h = 200, .thumb_cy = 0, .thumb_h = 40,
                  .max_scroll = 10};
  EXPECT_EQ(msg_jump(g, 100 + 20, 5), 10);       // the top: the oldest
  EXPECT_EQ(msg_jump(g, 300 - 20, 5), 0);        // the bottom: the newest
  EXPECT_EQ(msg_jump(g, 100 + 20 + 80, 5), 5);   // the middle
  EXPECT_EQ(msg_drag(g, 100 + 7, 7), 10);
  EXPECT_EQ(msg_drag(g, 100 + 7 + 160, 7), 0);
  EXPECT_EQ(msg_drag(g, 500, 7), 0);  // clamped
  g.max_scroll = 0;
  EXPECT_EQ(msg_jump(g, 120, 3), 3);
}

TEST(MessageViewTest, ASteadyFrameMeasuresNoText) {
  MessageView view(eight);
  RecordingRenderer r;
  const MsgArea area{.x0 = 0, .y0 = 0, .w = 400, .h = 300};
  auto messages = history();
  int scroll = 0;
  view.draw(r, area, messages, scroll);
  const std::size_t after_first = view.measures();
  EXPECT_GT(after_first, 0u);
  const auto first_texts = r.texts();
  r.reset();
  view.draw(r, area, messages, scroll);
  EXPECT_EQ(view.measures(), after_first);
  EXPECT_EQ(r.texts(), first_texts);
  // A changed message or width is wrapped again.
  messages[29].text = "changed";
  view.draw(r, area, messages, scroll);
  EXPECT_GT(view.measures(), after_first);
  const std::size_t after_change = view.measures();
  view.draw(r, {.x0 = 0, .y0 = 0, .w = 300, .h = 300}, messages, scroll);
  EXPECT_GT(view.measures(), after_change);
}

// The rectangles and texts of a frame, for comparing two frames.
std::vector<std::string> frame_of(const RecordingRenderer& r) {
  std::vector<std::string> out;
  for (const auto* rect : r.rectangles())
    out.push_back(std::to_string(rect->corner_0->x) + "," + std::to_string(rect->corner_0->y) + "," +
                  std::to_string(rect->corner_3->x) + "," + std::to_string(rect->corner_3->y));
  for (const auto& t : r.texts()) out.push_back(t);
  return out;
}

TEST(MessageViewTest, AKeptLayoutDrawsWhatAFullOneDraws) {
  const MsgArea area{.x0 = 0, .y0 = 0, .w = 400, .h = 300};
  auto messages = history(40);
  messages[7].text = "a longer message that wraps over more than one line of the bubble";
  for (int scroll : {0, 1, 9, 1000}) {
    MessageView full(eight), kept(eight);
    RecordingRenderer a, b;
    int sa = scroll, sb = scroll;
    full.draw(a, area, messages, sa, 0);
    kept.draw(b, area, messages, sb, 7);
    b.reset();
    kept.draw(b, area, messages, sb, 7);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(frame_of(a), frame_of(b)) << "scroll " << scroll;
  }
  // A new revision lays the new history out.
  MessageView view(eight);
  RecordingRenderer r;
  int scroll = 0;
  view.draw(r, area, messages, scroll, 1);
  messages.push_back(msg("self", "newest"));
  r.reset();
  view.draw(r, area, messages, scroll, 2);
  EXPECT_EQ(r.texts().back(), "newest");
}

}  // namespace
}  // namespace morlo::screens
