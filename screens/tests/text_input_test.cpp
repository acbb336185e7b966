// screens/tests/text_input_test.cpp — the text fields against the generated played project: keys by
// field kind, limits, masking, the caret placed by a press, Tab order, Enter and the profile prefill.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/utf8.h"
#include "screens/tests/screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::ScreensWorld;
using morlo::testing::RecordingRenderer;

// A new fixture object is built for each test, so field values, focus, banner and clock start
// fresh. The member order matters: f refers into w, so w must be declared, and therefore
// constructed, first.
class TextInputTest : public ::testing::Test {
 protected:
  ScreensWorld w;
  TextInput& f = w.fields;
  // Types each code point of the text as one character.
  void type(std::string_view text) {
    // A true result means the key was consumed, not that the text changed: a full field and a
    // refused character both return true as well. Tests that care about the text check get() after
    // typing.
    for (char32_t c : utf8_decode(text)) EXPECT_TRUE(f.handle_key(utf8_encode(std::u32string(1, c))));
  }
  // Drawing does more than produce a picture. Tests call it for its side effects too: it records
  // where a text begins for later presses, drops the focus of a hidden field, scrolls the view and
  // resizes the e-mail box.
  RecordingRenderer draw() {
    RecordingRenderer r;
    f.draw(r, *w.project);
    return r;
  }
};

// ---- keys by field kind ---------------------------------------------------------------------------

struct KeyCase {
  const char* field;
  const char* start;
  // Where the caret must stand before the key, counted in characters. It is reached by walking
  // left, so it cannot exceed the length of the start text.
  int caret;
  const char* key;
  const char* value;
  // Compared only when the field keeps the focus; in the ESCAPE and ENTER rows the 0 is a filler
  // that no check reads.
  int caret_after;
  // False means the key is handed back to the caller, as for TAB and F5.
  bool consumed;
  bool focused_after;
};

class KeyTableTest : public TextInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, AppliesTheKey) {
  const KeyCase& c = GetParam();
  f.set(c.field, c.start);
  // The loop below can only walk left, so it relies on focusing to put the caret at the end. For
  // "abc" with a wanted caret of 1, it starts at 3 and presses LEFT twice.
  ASSERT_TRUE(f.focus_field(c.field));
  while (f.caret() > c.caret) f.handle_key("LEFT");
  EXPECT_EQ(f.handle_key(c.key), c.consumed);
  EXPECT_EQ(f.get(c.field), c.value);
  EXPECT_EQ(f.focused().has_value(), c.focused_after);
  if (c.focused_after) {
    EXPECT_EQ(f.caret(), c.caret_after);
  }
}

// The rows pair each movement or deletion with its edge, where the key is still consumed but
// nothing changes. "aé" is three bytes but two characters, so BACKSPACE at 2 must remove both
// bytes of the letter. The pay_last4 rows show a letter and a fifth digit being swallowed without
// altering the text.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{"store_search", "abc", 1, "LEFT", "abc", 0, true, true},
                      KeyCase{"store_search", "abc", 0, "LEFT", "abc", 0, true, true},
                      KeyCase{"store_search", "abc", 1, "RIGHT", "abc", 2, true, true},
                      KeyCase{"store_search", "abc", 3, "RIGHT", "abc", 3, true, true},
                      KeyCase{"store_search", "abc", 2, "HOME", "abc", 0, true, true},
                      KeyCase{"store_search", "abc", 0, "END", "abc", 3, true, true},
                      KeyCase{"store_search", "abc", 2, "BACKSPACE", "ac", 1, true, true},
                      KeyCase{"store_search", "abc", 0, "BACKSPACE", "abc", 0, true, true},
                      KeyCase{"store_search", "abc", 1, "DELETE", "ac", 1, true, true},
                      KeyCase{"store_search", "abc", 3, "DELETE", "abc", 3, true, true},
                      KeyCase{"store_search", "ab", 1, "x", "axb", 2, true, true},
                      KeyCase{"store_search", "aé", 2, "BACKSPACE", "a", 1, true, true},
                      KeyCase{"store_search", "abc", 1, "ESCAPE", "abc", 0, true, false},
                      KeyCase{"store_search", "abc", 1, "ENTER", "abc", 0, true, false},
                      KeyCase{"store_search", "abc", 1, "TAB", "abc", 1, false, true},
                      KeyCase{"store_search", "abc", 1, "F5", "abc", 1, false, true},
                      KeyCase{"login_pass", "pw", 2, "!", "pw!", 3, true, true},
                      KeyCase{"pay_last4", "12", 2, "7", "127", 3, true, true},
                      KeyCase{"pay_last4", "12", 2, "a", "12", 2, true, true},
                      KeyCase{"pay_last4", "1234", 4, "5", "1234", 4, true, true}));

TEST_F(TextInputTest, TypingStopsAtTheFieldsLimitCountedInCharacters) {
  ASSERT_TRUE(f.focus_field("reg_user"));
  // The helper also expects x and y to be consumed, so keys past the limit do not leak to other
  // handlers.
  type("ééééééééééééééééééééééééxy");  // 24 two-byte letters then two more
  // These 24 letters take 48 bytes; a limit counted in bytes would have stopped at 12 of them.
  EXPECT_EQ(utf8_length(f.get("reg_user")), 24u);
  EXPECT_EQ(f.caret(), 24);
  // Values put in by other screens are not cut.
  f.set("reg_user", std::string(30, 'q'));
  // The limit belongs to typing, so code calling set() must not assume that a stored value fits
  // it.
  EXPECT_EQ(f.get("reg_user").size(), 30u);
}

TEST_F(TextInputTest, MalformedPiecesAreDroppedWholeCharactersTaken) {
  ASSERT_TRUE(f.focus_field("store_search"));
  // The three bytes of the euro sign one by one, a lone continuation byte, an encoded surrogate and
  // an over-long "/": none is a character.
  for (const char* piece : {"\xE2", "\x82", "\xAC", "\x80", "\xED\xA0\x80", "\xC0\xAF"}) {
    // The first three pieces would form a valid euro sign if they were joined across calls, so
    // this also proves that each key is judged alone. The return value is left unchecked: the test
    // fixes the text and the caret, not whether a malformed piece counts as consumed.
    f.handle_key(piece);
    EXPECT_EQ(f.get("store_search"), "") << "after a malformed piece";
    EXPECT_EQ(f.caret(), 0);
  }
  // One, three and four bytes make eight bytes in total but three characters, hence the caret at 3
  // below.
  type("a\xE2\x82\xAC\xF0\x9F\x99\x82");
  EXPECT_EQ(f.get("store_search"), "a\xE2\x82\xAC\xF0\x9F\x99\x82");
  EXPECT_EQ(f.caret(), 3);
}

// Without a focused field even ESCAPE is reported as not taken, which lets the caller use it for
// something else.
TEST_F(TextInputTest, NoFocusConsumesNothing) {
  EXPECT_FALSE(f.handle_key("x"));
  EXPECT_FALSE(f.handle_key("ESCAPE"));
}

struct CharCase {
  const char* ch;
  // Tells whether the character enters the text; the key itself is consumed in either case.
  bool taken;
};
class UsernameCharTest : public TextInputTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(UsernameCharTest, TakesLettersDigitsUnderscoreAndHyphen) {
  ASSERT_TRUE(f.focus_field("profile_username"));
  // Emptied so that the value afterwards is exactly the one character, or nothing.
  f.set("profile_username", "");
  EXPECT_TRUE(f.handle_key(GetParam().ch));
  EXPECT_EQ(f.get("profile_username"), GetParam().taken ? GetParam().ch : "");
}

// Letters and digits are not limited to ASCII: accented letters and an Arabic-Indic digit are
// accepted, while the space and the punctuation other than underscore and hyphen are refused.
INSTANTIATE_TEST_SUITE_P(Chars, UsernameCharTest,
                         ::testing::Values(CharCase{"é", true}, CharCase{"ß", true}, CharCase{"٣", true},
                                           CharCase{"_", true}, CharCase{"-", true}, CharCase{"Z", true},
                                           CharCase{" ", false}, CharCase{"!", false}, CharCase{"@", false}));

// ---- masking, the caret by a press, the 48-character cut ----------------------------------------

TEST_F(TextInputTest, PasswordShowsDotsAndTheCaretIsPlacedByTheirWidths) {
  const std::string dots = "\u25CF\u25CF\u25CF\u25CF";
  w.show({"Login"});
  f.set("login_pass", "wxyz");
  // Two objects stand for the same password field and both must give the masked text. The button
  // "Login 4" is not a field, so it gives no value rather than an empty one.
  EXPECT_EQ(f.display_for_object("Rect 68"), dots);
  EXPECT_EQ(f.display_for_object("Rect 72"), dots);
  EXPECT_FALSE(f.display_for_object("Login 4").has_value());
  draw();  // records where the text begins
  const EditorObject* box = w.project->find("Rect 68");
  // An object's x is its centre, so half the width is subtracted to get the left edge; the text
  // starts 14 further in.
  const double left = box->x - box->rect_w / 2 + 14;
  // The press lands 0.4 beyond the second dot, so the nearest gap between characters is 2.
  // Measuring the hidden letters instead of the dots would place the caret wrongly, since w, x, y
  // and z have other widths.
  ASSERT_TRUE(f.focus_object("Rect 68", left + measure_input_text("\u25CF\u25CF") + 0.4));
  EXPECT_EQ(f.caret(), 2);
  // Presses outside the text are clamped to its ends instead of failing.
  ASSERT_TRUE(f.focus_object("Rect 68", left - 5));
  EXPECT_EQ(f.caret(), 0);
  ASSERT_TRUE(f.focus_object("Rect 68", left + 1000));
  EXPECT_EQ(f.caret(), 4);
  // Drawn as dots, the caret by their width.
  RecordingRenderer r = draw();
  ASSERT_EQ(r.texts(), std::vector<std::string>{dots});
  ASSERT_EQ(r.rectangles().size(), 1u);
  // The last press left the caret at 4, so it is drawn after all the dots, with its centre 2 to
  // the right of them.
  EXPECT_NEAR(r.rectangles()[0]->center->x, left + measure_input_text(dots) + 2, 1e-9);
}

TEST_F(TextInputTest, NeverDrawnFieldTakesTheCaretAtTheEnd) {
  f.set("login_user", "abc");
  // No draw has recorded where this text begins, so the press position 10 cannot be turned into a
  // character and the end is used.
  ASSERT_TRUE(f.focus_object("Rect 66", 10.0));
  EXPECT_EQ(f.caret(), 3);
}

// ---- a long text scrolls inside its box ---------------------------------------------------------

// Each code point 10 wide, "W" 20: the box's inside holds 50.
double ten_wide(std::string_view text) {
  double w = 0;
  for (char32_t c : utf8_decode(text)) w += c == U'W' ? 20 : 10;
  return w;
}

struct LineCase {
  const char* what;
  const char* text;
  // Empty when the field is not focused; the view then starts at 0 whatever the previous start
  // was.
  std::optional<std::size_t> caret;
  // The first character shown by the previous view. It is kept when the caret is still in sight,
  // so the text does not jump while the caret moves within the box.
  std::size_t prev_start;
  // A half-open range of characters: {3, 8} shows the characters 3 to 7.
  FieldLineView view;
};
class FieldLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FieldLineTest, ShowsWholeCharactersThatFitAndKeepsTheCaretInSight) {
  const LineCase& c = GetParam();
  const std::u32string text = utf8_decode(c.text);
  const FieldLineView v = fit_field_line(text, c.caret, c.prev_start, 50, ten_wide);
  EXPECT_EQ(v, c.view) << c.what << ": got " << v.start << ".." << v.end;
  EXPECT_LE(ten_wide(utf8_encode(text.substr(v.start, v.end - v.start))), 50) << c.what;
  if (c.caret) {
    // Equality with the end is allowed because a caret at v.end stands just after the last shown
    // character.
    EXPECT_TRUE(*c.caret >= v.start && *c.caret <= v.end) << c.what << ": the caret is out of sight";
  }
}

// With the caret at 7 and a previous start of 0, five characters reach only to 5, so the start
// moves by the least amount, to 2. "abcdefg" from 5 would fill just 20 of the 50, so it slides
// back to 2. In "aWWWb" the last b and two W take 10 + 20 + 20 = 50, giving a start of 2. The euro
// sign and the smiley are two characters, so the last line has 8 and shows 3 to 8.
INSTANTIATE_TEST_SUITE_P(
    Lines, FieldLineTest,
    ::testing::Values(LineCase{"short, caret at the end", "abc", 3, 0, {0, 3}},
                      LineCase{"short, not focused", "abc", std::nullopt, 2, {0, 3}},
                      LineCase{"long, caret at the end", "abcdefghij", 10, 0, {5, 10}},
                      LineCase{"long, caret at the start", "abcdefghij", 0, 5, {0, 5}},
                      LineCase{"long, caret in the middle in sight", "abcdefghij", 6, 3, {3, 8}},
                      LineCase{"long, caret in the middle past the edge", "abcdefghij", 7, 0, {2, 7}},
                      LineCase{"long, caret before the view", "abcdefghij", 2, 5, {2, 7}},
                      LineCase{"long, not focused, from its start", "abcdefghij", std::nullopt, 5, {0, 5}},
                      LineCase{"shrunk after a scroll slides back", "abcdefg", 7, 5, {2, 7}},
                      LineCase{"wide glyphs, whole ones only", "aWWWb", 5, 0, {2, 5}},
                      LineCase{"euro signs and smileys count as one each", "\xE2\x82\xAC\xF0\x9F\x99\x82" "abcdef", 8, 0,
                                {3, 8}}));

TEST_F(TextInputTest, SixtyCharactersStayInsideTheSignInBoxAndTheCaretFollows) {
  w.show({"Login"});
  const EditorObject* box = w.project->find("Rect 66");
  // The inset of 14 applies on both sides, so the text has the box width less 28.
  const double left = box->x - box->rect_w / 2 + 14, right = box->x + box->rect_w / 2 - 14;
  ASSERT_TRUE(f.focus_field("login_user"));
  // Different letters in the two halves let the prefix and suffix checks tell the beginning from
  // the end. All are ASCII, so byte sizes equal character counts here.
  type(std::string(30, 'm') + std::string(30, 'W'));
  RecordingRenderer at_end = draw();
  ASSERT_EQ(at_end.texts().size(), 1u);
  const std::string tail = at_end.texts()[0];
  EXPECT_LT(tail.size(), 60u);
  EXPECT_TRUE(f.get("login_user").ends_with(tail)) << "the end of the text, where the caret is";
  EXPECT_LE(measure_input_text(tail), right - left);
  ASSERT_EQ(at_end.rectangles().size(), 1u);
  EXPECT_NEAR(at_end.rectangles()[0]->center->x, left + measure_input_text(tail) + 2, 1e-9);

  // Home: the beginning shows, the caret at the left.
  f.handle_key("HOME");
  // The view follows the caret when the field is drawn, so a draw is needed after HOME before its
  // effect can be seen.
  RecordingRenderer at_start = draw();
  ASSERT_EQ(at_start.texts().size(), 1u);
  EXPECT_TRUE(f.get("login_user").starts_with(at_start.texts()[0]));
  EXPECT_LE(measure_input_text(at_start.texts()[0]), right - left);
  EXPECT_NEAR(at_start.rectangles()[0]->center->x, left + 2, 1e-9);

  // A press follows the view: two characters into the scrolled text is two past its first shown one.
  f.handle_key("END");
  // Redraws with the caret at the end so that the recorded text start and view match the tail
  // measured earlier; without it the presses below would be resolved against the beginning.
  draw();
  // Index of the first shown character: if 20 of the 60 were visible, it would be 40, and a press
  // after two of them would give 42.
  const std::size_t first = 60 - utf8_length(tail);
  ASSERT_TRUE(f.focus_object("Rect 66", left + measure_input_text(utf8_substr(tail, 0, 2)) + 0.4));
  EXPECT_EQ(f.caret(), static_cast<int>(first + 2));
  ASSERT_TRUE(f.focus_object("Rect 66", left - 5));
  // A press left of the box's text does not jump to 0, which is scrolled out of sight.
  EXPECT_EQ(f.caret(), static_cast<int>(first)) << "left of the text: its first shown character";

  // Not focused, the field shows its beginning.
  f.clear_focus();
  // Losing the focus discards the scroll position, though the caret was last near the end.
  EXPECT_TRUE(f.get("login_user").starts_with(draw().texts().at(0)));
}

TEST_F(TextInputTest, LongPasswordMasksStayInsideTheBox) {
  w.show({"Login"});
  const EditorObject* box = w.project->find("Rect 68");
  ASSERT_TRUE(f.focus_field("login_pass"));
  type(std::string(64, 'p'));
  RecordingRenderer r = draw();
  ASSERT_EQ(r.texts().size(), 1u);
  const std::string dots = r.texts()[0];
  const std::string dot = "\u25CF";
  // A dot is three bytes, so a length that is no multiple of three would mean that the cut went
  // through a character.
  ASSERT_EQ(dots.size() % dot.size(), 0u);
  for (std::size_t i = 0; i < dots.size(); i += dot.size()) EXPECT_EQ(dots.substr(i, dot.size()), dot) << "at byte " << i;
  EXPECT_LT(dots.size() / dot.size(), 64u);
  EXPECT_LE(measure_input_text(dots), box->rect_w - 28);
  // Together with the check above this pins the count exactly: the shown dots fit and one more
  // would not.
  EXPECT_GT(measure_input_text(dots + dot), box->rect_w - 28) << "the box is filled up to its edge";
}

TEST_F(TextInputTest, LongProfileValuesStayInTheirFieldsAndTheEmailBoxInTheCard) {
  w.show({"Profile"});
  // 62 characters, long enough that the address cannot fit even after the box has grown.
  const std::string email = std::string(50, 'w') + "@example.com";
  f.set("profile_email", email);
  // Focusing the display name leaves the e-mail field unfocused, which is why its address is
  // expected from the start and not from the end.
  ASSERT_TRUE(f.focus_field("profile_display"));
  type(std::string(24, 'W'));
  RecordingRenderer r = draw();
  const auto texts = r.texts();
  // The page draws several texts, so the display name is recognised by consisting of nothing but
  // W.
  const auto ws = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
    return !t.empty() && t.find_first_not_of('W') == std::string::npos;
  });
  ASSERT_NE(ws, texts.end());
  EXPECT_LT(ws->size(), 24u);
  EXPECT_LE(measure_input_text(*ws), w.project->find("Prof Display Box")->rect_w - 28);
  // The e-mail box grows for the address only as far as the card's edge; the rest scrolls.
  const EditorObject* card = w.project->find("Profile Panel");
  const EditorObject* box = w.project->find("Rect 48");
  // The box may reach no nearer than 8 to the card's right edge; the small addition absorbs
  // floating-point rounding.
  EXPECT_LE(box->x + box->rect_w / 2, card->x + card->rect_w / 2 - 8 + 1e-9);
  const auto shown = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) {
    // The length condition keeps a very short text that happens to be a prefix of the address from
    // matching.
    return !t.empty() && email.starts_with(t) && t.size() > 3;
  });
  ASSERT_NE(shown, texts.end()) << "not focused, the address shows from its start";
  EXPECT_LT(shown->size(), email.size());
  EXPECT_LE(measure_input_text(*shown), box->rect_w - 28);
}

TEST_F(TextInputTest, TheStoreSearchShowsItsPlaceholderUntilTyped) {
  w.show({"Store"});
  RecordingRenderer empty = draw();
  ASSERT_EQ(empty.texts(), std::vector<std::string>{"Search games"});
  ASSERT_TRUE(f.focus_field("store_search"));
  EXPECT_EQ(draw().texts(), std::vector<std::string>{"Search games"}) << "focused and empty, the hint stays";
  type("stak");
  // The hint is replaced by the text, not drawn beside it.
  EXPECT_EQ(draw().texts(), std::vector<std::string>{"stak"});
  f.set("login_user", "");
  w.show({"Login"});
  EXPECT_TRUE(draw().texts().empty()) << "other fields have no placeholder";
}

// ---- a hidden field gives up the focus ----------------------------------------------------------

TEST_F(TextInputTest, AFieldLosesTheFocusWhenItsPageIsLeft) {
  w.show({"Login"});
  ASSERT_TRUE(f.focus_field("login_user"));
  // False means that nothing was dropped: the field is on the page being shown.
  EXPECT_FALSE(f.drop_hidden_focus(*w.project));
  w.show({"Store"});
  // Drawing drops the hidden focus by itself; no separate call is made here.
  draw();
  EXPECT_FALSE(f.focused().has_value());
  EXPECT_FALSE(f.handle_key("z")) << "no focus: the key is not taken";
  // The refused z must not have reached the field before the focus went.
  EXPECT_EQ(f.get("login_user"), "");
}

TEST_F(TextInputTest, TheChatDraftTakesNoKeysOnceItsPanelIsClosed) {
  runtime::testing::ProjectBuilder b({"Chat"});
  // The object's name is what ties it to the chat_draft field; the same fixed names are used for
  // the fields of the generated project.
  b.rect("Chat Input", 100, 100, 300, 40, {"Chat"});
  auto p = runtime::testing::load(w.ctx, b);
  // Switches every condition of the current model state by hand and then reports the visibility
  // change, which must follow each such direct edit.
  const auto chat = [&](bool on) {
    for (auto& c : p->model->current().conditions) c.active = on;
    runtime::note_visibility_changed(*p);
  };
  chat(true);
  ASSERT_TRUE(f.focus_field("chat_draft"));
  type("hi");
  chat(false);
  // Called directly because no draw runs between closing the panel and the next key.
  EXPECT_TRUE(f.drop_hidden_focus(*p));
  EXPECT_FALSE(f.handle_key("z"));
  EXPECT_FALSE(f.handle_key("ESCAPE")) << "Escape goes on to the window";
  chat(true);
  // Dropping the focus keeps the draft, so reopening the panel shows what was typed.
  EXPECT_EQ(f.get("chat_draft"), "hi");
}

TEST_F(TextInputTest, ChangePasswordKeepsItsOwnFieldsFocusedAndDropsThePages) {
  // Both conditions are on at once: the page's fields are still there underneath, but the dialog
  // takes precedence for the focus.
  w.show({"Profile", "Change Password"});
  ASSERT_TRUE(f.focus_field("profile_display"));
  draw();
  EXPECT_FALSE(f.focused().has_value()) << "a page field under the dialog";
  ASSERT_TRUE(f.focus_field("chg_new"));
  type("pw");
  draw();
  // Survives the draw that would have removed a page field's focus.
  EXPECT_EQ(f.focused(), "chg_new");
  EXPECT_EQ(f.get("chg_new"), "pw");
}

TEST_F(TextInputTest, CaretBlinksOffHalfTheTime) {
  w.show({"Login"});
  ASSERT_TRUE(f.focus_field("login_user"));
  // The blink switches after 1/2.3 s, about 0.435 s, so 0.1 falls in the shown part and 0.5 in the
  // hidden one. The caret is the only rectangle drawn, so counting rectangles is enough; tests
  // that expect a caret rectangle depend on the clock being in the shown part.
  w.now = 0.1;
  EXPECT_EQ(draw().rectangles().size(), 1u);
  w.now = 0.5;  // past 1/2.3 s
  EXPECT_TRUE(draw().rectangles().empty());
}

// ---- Tab ----------------------------------------------------------------------------------------

TEST_F(TextInputTest, TabWalksTheVisibleFieldsTopToBottomAndWraps) {
  w.show({"Register"});
  // The order comes from the positions on the page, and the walk below follows this list.
  EXPECT_EQ(f.visible_input_fields(w.project.get()),
            (std::vector<std::string>{"reg_email", "reg_user", "reg_display", "reg_pass", "reg_referral"}));
  ASSERT_TRUE(f.focus_next(w.project.get()));
  EXPECT_EQ(f.focused(), "reg_email");
  // Four steps from the first of five fields end on the last.
  for (int i = 0; i < 4; ++i) f.focus_next(w.project.get());
  EXPECT_EQ(f.focused(), "reg_referral");
  f.focus_next(w.project.get());
  EXPECT_EQ(f.focused(), "reg_email");
  // The true argument walks backwards, and from the first field it wraps to the last.
  f.focus_next(w.project.get(), true);
  EXPECT_EQ(f.focused(), "reg_referral");
}

TEST_F(TextInputTest, TabFromAnInvisibleFocusGoesToTheFirstOrLast) {
  w.show({"Login"});
  // focus_field does not ask whether the field is visible, which is how the test gets a focus
  // outside the current page.
  ASSERT_TRUE(f.focus_field("store_search"));
  f.focus_next(w.project.get());
  EXPECT_EQ(f.focused(), "login_user");
  ASSERT_TRUE(f.focus_field("store_search"));
  f.focus_next(w.project.get(), true);
  EXPECT_EQ(f.focused(), "login_pass");
  // With no page shown there is no field to go to, and false reports that.
  w.show({});
  EXPECT_FALSE(f.focus_next(w.project.get()));
}

TEST_F(TextInputTest, BlockedChatDraftIsSkippedRefusedAndSwallowsKeys) {
  runtime::testing::ProjectBuilder b({"Chat"});
  b.rect("Chat Input", 100, 100, 300, 40, {"Chat"});
  // Placed below the chat input so that the list has a known order and still has an entry once the
  // draft is blocked.
  b.rect("Store Search Box", 100, 200, 300, 40, {"Chat"});
  auto p = runtime::testing::load(w.ctx, b);
  for (auto& c : p->model->current().conditions) c.active = true;
  runtime::note_visibility_changed(*p);
  EXPECT_EQ(f.visible_input_fields(p.get()), (std::vector<std::string>{"chat_draft", "store_search"}));
  ASSERT_TRUE(f.focus_field("chat_draft"));
  // Blocking leaves the existing focus in place, so the next key is consumed without changing the
  // draft. Letting it through instead would hand x to other key handlers.
  f.set_block_chat_draft(true);
  EXPECT_TRUE(f.handle_key("x"));
  EXPECT_EQ(f.get("chat_draft"), "");
  EXPECT_EQ(f.visible_input_fields(p.get()), std::vector<std::string>{"store_search"});
  f.clear_focus();
  // An already focused draft swallows keys, but a press cannot focus it anew while it is blocked.
  EXPECT_FALSE(f.focus_object("Chat Input", std::nullopt));
}

// ---- Enter --------------------------------------------------------------------------------------

struct EnterCase {
  const char* field;
  // Values set before the key; the form's fields that are not listed stay empty.
  std::vector<std::pair<const char*, const char*>> values;
  // Name of the submit button the form answers with, or empty when Enter must not submit.
  std::optional<std::string> submit;
  bool focused_after;
};
class EnterTest : public TextInputTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, SubmitsOnlyAFullForm) {
  for (auto& [k, v] : GetParam().values) f.set(k, v);
  ASSERT_TRUE(f.focus_field(GetParam().field));
  EXPECT_TRUE(f.handle_key("ENTER"));
  EXPECT_EQ(f.take_auth_submit(), GetParam().submit);
  // Taking the request also clears it, so one Enter cannot submit the form twice.
  EXPECT_FALSE(f.take_auth_submit().has_value());
  EXPECT_EQ(f.focused().has_value(), GetParam().focused_after);
}

// A password of three spaces counts as empty. Registration goes through without a referral, which
// is therefore optional, but not without a display name. The password-change form is complete and
// still gives no sign-in submit. Where nothing is submitted, Enter gives up the focus instead.
INSTANTIATE_TEST_SUITE_P(
    Forms, EnterTest,
    ::testing::Values(
        EnterCase{"login_pass", {{"login_user", "ann"}, {"login_pass", "pw"}}, "Login 4", true},
        EnterCase{"login_user", {{"login_user", "ann"}, {"login_pass", "   "}}, std::nullopt, false},
        EnterCase{"login_user", {{"login_user", "ann"}}, std::nullopt, false},
        EnterCase{"reg_referral",
                  {{"reg_email", "a@b.c"}, {"reg_user", "ann"}, {"reg_display", "Ann"}, {"reg_pass", "pw"}},
                  "Register 5", true},
        EnterCase{"reg_email", {{"reg_email", "a@b.c"}, {"reg_user", "ann"}, {"reg_pass", "pw"}}, std::nullopt, false},
        EnterCase{"chg_new", {{"chg_current", "a"}, {"chg_new", "b"}, {"chg_repeat", "b"}}, std::nullopt, false}));

TEST_F(TextInputTest, EnterInAProfileFieldAsksForACommitOnce) {
  ASSERT_TRUE(f.focus_field("profile_display"));
  EXPECT_TRUE(f.handle_key("ENTER"));
  EXPECT_TRUE(f.take_profile_commit());
  // As with the form submit, the request is cleared by reading it, so a caller that polls commits
  // once per Enter.
  EXPECT_FALSE(f.take_profile_commit());
  EXPECT_EQ(f.focused(), "profile_display");
}

TEST_F(TextInputTest, FocusingASignInFieldClearsTheBanner) {
  f.set_form_error("Invalid credentials");
  // The banner is cleared by the focusing alone, before any key is typed.
  ASSERT_TRUE(f.focus_object("Rect 66", std::nullopt));
  EXPECT_EQ(f.form_error(), "");
}

// ---- prefill, email code, email box -------------------------------------------------------------

TEST_F(TextInputTest, PrefillFillsEmptyFieldsAndLeavesTheFocusedOne) {
  f.sync_from_session();  // signed out: nothing
  EXPECT_EQ(f.get("profile_username"), "");
  w.sign_up();
  f.sync_from_session();
  EXPECT_EQ(f.get("profile_display"), "Ann A");
  EXPECT_EQ(f.get("profile_username"), "ann");
  EXPECT_EQ(f.get("profile_email"), "ann@example.com");
  ASSERT_TRUE(f.focus_field("profile_display"));
  type("!");
  // Changed while another field has the focus, to tell "not empty" apart from "focused" as reasons
  // for being left alone.
  f.set("profile_username", "typed");
  f.sync_from_session();
  EXPECT_EQ(f.get("profile_display"), "Ann A!");  // focused: left alone
  EXPECT_EQ(f.get("profile_username"), "typed");  // has a value while a field is focused
  f.clear_focus();
  f.sync_from_session();
  // With no focus at all, the account's value replaces what was typed. An edit that should last
  // must be committed before such a sync.
  EXPECT_EQ(f.get("profile_username"), "ann");
}

TEST_F(TextInputTest, EscapeInAProfileFieldPutsTheAccountsValueBack) {
  w.sign_up();
  f.sync_from_session();
  ASSERT_TRUE(f.focus_field("profile_username"));
  type("xyz");
  // The text goes from "annxyz" to "annxy", so the restored "ann" must come from the account and
  // not from undoing the last key.
  f.handle_key("BACKSPACE");
  EXPECT_TRUE(f.handle_key("ESCAPE"));
  EXPECT_EQ(f.get("profile_username"), "ann");
  EXPECT_FALSE(f.focused().has_value());
}

TEST_F(TextInputTest, AwaitedEmailCodeEmptiesTheFieldAndPrompts) {
  w.sign_up();
  ASSERT_TRUE(w.edits.request_email_change("new@example.com").ok);
  f.sync_from_session();
  EXPECT_EQ(f.form_error(), EMAIL_CODE_PROMPT);
  // The prompt is bound to the e-mail field, which lets other code tell it from the banner of
  // another field.
  EXPECT_EQ(f.form_error_field(), "profile_email");
  f.clear_form_error();
  // Focusing during the wait empties the address so that the code can be typed in its place, and
  // raises the prompt again although it was just cleared. With no text left, the press at 600
  // gives caret 0.
  ASSERT_TRUE(f.focus_object("Rect 48", 600.0));
  EXPECT_EQ(f.get("profile_email"), "");
  EXPECT_EQ(f.caret(), 0);
  EXPECT_EQ(f.form_error(), EMAIL_CODE_PROMPT);
  // A banner of another field is not overwritten by the prompt.
  f.clear_focus();
  f.set_form_error("Other", "profile_display");
  f.sync_from_session();
  EXPECT_EQ(f.form_error(), "Other");
}

TEST_F(TextInputTest, RefusedEmailCodeStaysUntilTheUserTypesAgain) {
  w.sign_up();
  w.show({"Profile"});
  ASSERT_TRUE(w.edits.request_email_change("new@example.com").ok);
  ASSERT_TRUE(f.focus_object("Rect 48", std::nullopt));
  type("000000");
  EXPECT_TRUE(f.handle_key("ENTER"));
  // Enter merely leaves a request; the commit itself runs when the caller takes it and calls
  // request_profile_commit.
  ASSERT_TRUE(f.take_profile_commit());
  // True although the code is refused, so the outcome has to be read from the banner.
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  const std::string refusal = f.form_error();
  ASSERT_FALSE(refusal.empty());
  // Without this check the loop below could pass on the prompt itself and prove nothing.
  ASSERT_NE(refusal, EMAIL_CODE_PROMPT);
  for (int frame = 0; frame < 3; ++frame) {
    f.sync_from_session();  // as every draw does
    EXPECT_EQ(f.form_error(), refusal) << "frame " << frame;
  }
  // Focusing the field keeps it; typing clears it, and once the banner is empty the prompt returns.
  ASSERT_TRUE(f.focus_object("Rect 48", std::nullopt));
  EXPECT_EQ(f.form_error(), refusal);
  type("1");
  EXPECT_EQ(f.form_error(), "");
  // Ends the typing and the focus; the next sync finds the wait still open and an empty banner, so
  // it prompts again.
  f.handle_key("ESCAPE");
  f.sync_from_session();
  EXPECT_EQ(f.form_error(), EMAIL_CODE_PROMPT);
}

TEST_F(TextInputTest, EmailCodePromptShowsOnProfileOnlyWhereverTheWaitBegan) {
  w.sign_up();
  ASSERT_TRUE(w.edits.request_email_change("new@example.com").ok);
  // The first draw runs the session sync that may raise the prompt. Its output is then discarded,
  // so the result holds the banner's texts alone.
  const auto banner_texts = [&] {
    RecordingRenderer r;
    f.draw(r, *w.project);
    r.reset();
    f.draw_form_error(r, *w.project);
    return r.texts();
  };
  w.show({"Home"});
  EXPECT_TRUE(banner_texts().empty()) << "the prompt answers the Profile page";
  // Asked twice because the first pass may have changed the banner state; a second frame must not
  // bring the prompt up either.
  EXPECT_TRUE(banner_texts().empty());
  w.show({"Profile"});
  EXPECT_EQ(banner_texts(), std::vector<std::string>{EMAIL_CODE_PROMPT});
  w.show({"Store"});
  EXPECT_TRUE(banner_texts().empty());
  w.show({"Profile"});
  // Returning to the page shows the prompt again, so the visit to Store hid it without ending the
  // wait.
  EXPECT_EQ(banner_texts(), std::vector<std::string>{EMAIL_CODE_PROMPT});
}

TEST_F(TextInputTest, EmailBoxGrowsToTheRightNeverBelowItsFirstWidth) {
  w.show({"Profile"});
  EditorObject* box = w.project->find("Rect 48");
  const double left = box->x - box->rect_w / 2;
  // Read before the first draw, since drawing is what changes the width.
  const double first = box->rect_w;
  f.set("profile_email", std::string(40, 'w') + "@example.com");
  draw();
  EXPECT_GT(box->rect_w, first);
  // The left edge stays fixed, so the centre has to move by half the growth: a box 40 wider has
  // its x 20 further right.
  EXPECT_NEAR(box->x - box->rect_w / 2, left, 1e-9);
  // The stored edges must be updated along with x and rect_w, or the object would describe two
  // different boxes.
  EXPECT_NEAR(box->rect_x0, left, 1e-9);
  EXPECT_NEAR(box->rect_x1, left + box->rect_w, 1e-9);
  f.set("profile_email", "a@b.c");
  draw();
  // The short address needs less room, but the width returns exactly to the first one, so repeated
  // growing and shrinking does not drift.
  EXPECT_DOUBLE_EQ(box->rect_w, first);
  EXPECT_NEAR(box->x - box->rect_w / 2, left, 1e-9);
}

}  // namespace
}  // namespace morlo::screens
