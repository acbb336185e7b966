// screens/tests/chat_draft_test.cpp — the chat draft's wrapping with a stub width (every character
// 10 wide) and with the renderer's Arial, and its three-line view, wheel and scrollbar.
#include <gtest/gtest.h>

#include "common/utf8.h"
#include "designer/scene/list_layout.h"
#include "screens/tests/screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using morlo::testing::RecordingRenderer;

double ten(std::string_view s) { return 10.0 * static_cast<double>(utf8_length(s)); }

struct WordCase {
  const char* word;
  bool word_like;
};
class WordTest : public ::testing::TestWithParam<WordCase> {};
TEST_P(WordTest, LetterCountDistinctLettersAndVowels) {
  EXPECT_EQ(detail::looks_like_word(utf8_decode(GetParam().word)), GetParam().word_like) << GetParam().word;
}
INSTANTIATE_TEST_SUITE_P(Words, WordTest,
                         ::testing::Values(WordCase{"abc", false}, WordCase{"a1b2c3", false}, WordCase{"word", true},
                                           WordCase{"ababab", false}, WordCase{"abab", true},
                                           WordCase{"bcdfgh", false}, WordCase{"rhythm", true},
                                           WordCase{"AaAaAaAa", false}));

TEST(ChatWrapTest, BreakPointsLeaveThreeCharactersBehind) {
  EXPECT_EQ(detail::hyphen_break_indexes(U"abc"), std::vector<std::size_t>{});
  // "wonderful": o|n (vowel then consonant with a vowel after), d|e (consonant then vowel, i >= 2)...
  EXPECT_EQ(detail::hyphen_break_indexes(U"wonderful"), (std::vector<std::size_t>{2, 4, 5}));
}

TEST(ChatWrapTest, FitPrefixIsAtLeastOne) {
  EXPECT_EQ(detail::fit_prefix(U"abcdef", 35, ten), 3u);
  EXPECT_EQ(detail::fit_prefix(U"abcdef", 5, ten), 1u);
  EXPECT_EQ(detail::fit_prefix(U"abc", 100, ten), 3u);
  EXPECT_EQ(detail::fit_prefix(U"", 0, ten), 0u);
}

TEST(ChatWrapTest, RealWordsTakeAShownHyphenOthersAHardSlice) {
  // 60 wide: six characters a line, five and a hyphen.
  const auto word = wrap_chat_lines("wonderfulness", 60, ten);
  ASSERT_GE(word.size(), 2u);
  EXPECT_EQ(word[0], (WrappedLine{0, 5, "wonde-"}));
  for (const auto& l : word) EXPECT_LE(ten(l.text), 60);
  std::string joined;
  for (const auto& l : word) joined += utf8_substr("wonderfulness", l.start, l.end - l.start);
  EXPECT_EQ(joined, "wonderfulness");  // the hyphens are only shown
  EXPECT_EQ(wrap_chat_lines("aaaaaaaaaaaaaa", 60, ten),
            (std::vector<WrappedLine>{{0, 6, "aaaaaa"}, {6, 12, "aaaaaa"}, {12, 14, "aa"}}));
  EXPECT_EQ(wrap_chat_lines("bcdfghjklmnp", 60, ten), (std::vector<WrappedLine>{{0, 6, "bcdfgh"}, {6, 12, "jklmnp"}}));
  // Narrower than one character still ends, one character a line.
  EXPECT_EQ(wrap_chat_lines("xyz", 5, ten).size(), 3u);
}

TEST(ChatWrapTest, RunsOfSpaces) {
  EXPECT_EQ(wrap_chat_lines("", 60, ten), (std::vector<WrappedLine>{{0, 0, ""}}));
  EXPECT_EQ(wrap_chat_lines("    ", 60, ten), (std::vector<WrappedLine>{{4, 4, ""}}));
  // Trailing spaces stay while they fit; a run that does not fit ends the line and is dropped.
  EXPECT_EQ(wrap_chat_lines("ab  ", 60, ten), (std::vector<WrappedLine>{{0, 4, "ab  "}}));
  EXPECT_EQ(wrap_chat_lines("abcd     ef", 60, ten), (std::vector<WrappedLine>{{0, 4, "abcd"}, {9, 11, "ef"}}));
  EXPECT_EQ(wrap_chat_lines("ab cd ef", 60, ten), (std::vector<WrappedLine>{{0, 6, "ab cd "}, {6, 8, "ef"}}));
}

TEST(ChatWrapTest, RealArialLinesFitTheirWidth) {
  const std::string text = "The quick brown fox jumps over the lazy dog, extraordinarily unbelievably fast.";
  const auto lines = wrap_chat_lines(text, 120);
  ASSERT_GT(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(scene::measure_text_width(l.text, "arial", 16), 120 + 1e-9) << l.text;
}

// ---- the view ---------------------------------------------------------------------------------------

class ChatViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::testing::ProjectBuilder b({"Chat"});
    // 10 + 10 pads, the gutter and 4: 200 wide leaves 162 for the text.
    b.rect("Chat Input", 200, 100, 200, 80, {"Chat"});
    project = runtime::testing::load(w.ctx, b);
    for (auto& c : project->model->current().conditions) c.active = true;
    runtime::note_visibility_changed(*project);
  }
  RecordingRenderer draw() {
    RecordingRenderer r;
    w.fields.draw(r, *project);
    return r;
  }
  // A draft of n short lines ("line 1 ... line n" wraps one per line at this width).
  void lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "wordword" + std::string(" ");
    w.fields.set("chat_draft", s);
  }
  testing::ScreensWorld w;
  std::unique_ptr<runtime::PlayProject> project;
};

TEST_F(ChatViewTest, FourLinesGiveAThumbOf45AndThirtyTheFloorOf16) {
  w.fields.set("chat_draft", std::string(4 * 14, 'm'));
  w.fields.focus_field("chat_draft");
  draw();
  const auto n = w.fields.chat_draft_lines(162).size();
  ASSERT_TRUE(w.fields.chat_draft_geom());
  EXPECT_EQ(w.fields.chat_draft_geom()->max_scroll, static_cast<int>(n) - 3);
  if (n == 4) {
    EXPECT_DOUBLE_EQ(w.fields.chat_draft_geom()->thumb_h, 45);
  }
  w.fields.set("chat_draft", std::string(500, 'm'));
  w.fields.focus_field("chat_draft");
  draw();
  ASSERT_GE(w.fields.chat_draft_lines(162).size(), 20u);
  EXPECT_DOUBLE_EQ(w.fields.chat_draft_geom()->thumb_h, 16);
  // Following the end: the last page shows.
  EXPECT_EQ(w.fields.chat_draft_scroll(), w.fields.chat_draft_geom()->max_scroll);
}

TEST_F(ChatViewTest, ThreeLinesOrFewerTakeNoWheelAndDrawNoBar) {
  w.fields.set("chat_draft", "hello");
  RecordingRenderer r = draw();
  EXPECT_EQ(r.texts(), std::vector<std::string>{"hello"});
  EXPECT_TRUE(r.rectangles().empty());
  EXPECT_FALSE(w.fields.scroll_chat_draft(1));
  EXPECT_FALSE(w.fields.chat_draft_scrollbar_press(290, 70));
}

TEST_F(ChatViewTest, CaretLineIsKeptInViewAndTheWheelStopsFollowing) {
  w.fields.set("chat_draft", std::string(500, 'm'));
  w.fields.focus_field("chat_draft");
  draw();
  const int last = w.fields.chat_draft_geom()->max_scroll;
  EXPECT_TRUE(w.fields.scroll_chat_draft(-1));
  EXPECT_FALSE(w.fields.chat_draft_follow_end());
  draw();
  EXPECT_EQ(w.fields.chat_draft_scroll(), last - 1);  // the user's place is kept
  w.fields.handle_key("m");  // at the limit: dropped, the view still jumps back
  w.fields.handle_key("BACKSPACE");
  draw();
  EXPECT_EQ(w.fields.chat_draft_scroll(), last);
  w.fields.handle_key("HOME");
  draw();
  EXPECT_EQ(w.fields.chat_draft_scroll(), 0);
  // Moving the caret just below the view scrolls by one line.
  const auto& l = w.fields.chat_draft_lines(162);
  for (std::size_t i = 0; i <= l[3].start; ++i) w.fields.handle_key("RIGHT");
  draw();
  EXPECT_EQ(w.fields.chat_draft_scroll(), 1);
}

TEST_F(ChatViewTest, TrackPressJumpsRoundedHalfToEvenThumbDrags) {
  w.fields.set("chat_draft", std::string(500, 'm'));
  draw();
  const ChatDraftGeom g = *w.fields.chat_draft_geom();
  ASSERT_TRUE(g.has_bar);
  // 10 to the side of the track's centre still counts; 11 does not.
  ASSERT_EQ(w.fields.chat_draft_scroll(), 0);
  EXPECT_FALSE(w.fields.chat_draft_scrollbar_press(g.track_x + 11, g.track_y1));
  EXPECT_FALSE(w.fields.chat_draft_scrollbar_press(g.track_x, g.track_y1 + 3));
  EXPECT_TRUE(w.fields.chat_draft_scrollbar_press(g.track_x + 10, g.track_y1 + 2));
  EXPECT_EQ(w.fields.chat_draft_scroll(), g.max_scroll);
  EXPECT_FALSE(w.fields.chat_draft_drag());
  // A jump to half way: fraction 0.5 of max_scroll, halves to even.
  const double mid = g.track_y0 + g.thumb_h / 2 + 0.5 * (g.track_h - g.thumb_h);
  draw();
  const ChatDraftGeom top = *w.fields.chat_draft_geom();
  EXPECT_TRUE(w.fields.chat_draft_scrollbar_press(top.track_x, mid));
  EXPECT_EQ(w.fields.chat_draft_scroll(), static_cast<int>(std::nearbyint(0.5 * g.max_scroll)));
  EXPECT_FALSE(w.fields.chat_draft_follow_end());
  // Grab the thumb and drag it to the bottom.
  draw();
  const ChatDraftGeom now = *w.fields.chat_draft_geom();
  EXPECT_TRUE(w.fields.chat_draft_scrollbar_press(now.track_x, now.thumb_cy));
  EXPECT_TRUE(w.fields.chat_draft_drag());
  EXPECT_TRUE(w.fields.chat_draft_scrollbar_drag(now.track_x, now.thumb_cy + 1000));
  EXPECT_EQ(w.fields.chat_draft_scroll(), g.max_scroll);
  EXPECT_TRUE(w.fields.chat_draft_follow_end());
  w.fields.chat_draft_scrollbar_release();
  EXPECT_FALSE(w.fields.chat_draft_scrollbar_drag(now.track_x, now.thumb_cy));
}

TEST_F(ChatViewTest, HyphenIsShownButNeverStored) {
  w.fields.set("chat_draft", "supercalifragilisticexpialidocious and more");
  RecordingRenderer r = draw();
  bool hyphen = false;
  for (const auto& t : r.texts()) hyphen = hyphen || (!t.empty() && t.back() == '-');
  EXPECT_TRUE(hyphen);
  EXPECT_EQ(w.fields.get("chat_draft").find('-'), std::string::npos);
}

}  // namespace
}  // namespace morlo::screens
