// designer/sprites/tests/bottom_ui_test.cpp — the bottom strip as drawn: scrolling and its arrows,
// the column under a point, the footers in hitbox-action mode, the rows of each list, the hit boxes
// the press router reads and their stacking under an open dialog, and a golden of a sample project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/utf8.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "designer/sprites/tests/glyph_atlas_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::sprites {
namespace {

// Holds what one draw of the strip reads and writes. Tests change the model, the settings or the
// session, call draw(), and then look at the quads, the hit boxes and the session fields the draw
// filled in. The members persist between draws, so a second draw() in a test is a redraw over the
// first.
class BottomStripTest : public ::testing::Test {
 protected:
  // Writes into the temporary designer folder, which `env_` has already set up because members are
  // constructed before SetUp runs. Tests that need more games write the catalog again, and the
  // next draw picks it up.
  void SetUp() override { fixtures::write_games(1); }

  void draw() { draw_bottom(sprites, glyphs, bank, model, settings, session, hits); }

  // Returns the first match in the order of registration, or null. Look a box up again after every
  // draw, because a redraw replaces the strip's boxes.
  const HitBox* box(std::string_view kind, std::string_view id) const {
    for (const HitBox& b : hits.boxes) {
      if (b.kind == kind && b.id == id) return &b;
    }
    return nullptr;
  }
  int count_kind(std::string_view kind) const {
    int n = 0;
    for (const HitBox& b : hits.boxes) n += b.kind == kind ? 1 : 0;
    return n;
  }
  std::optional<std::size_t> quad(std::string_view tag) const { return sprites.find_tag(tag); }
  // A quad that was not drawn gives an empty string, so a comparison with a texture key fails with
  // a readable message instead of indexing out of range.
  std::string key_of(std::string_view tag) const {
    const auto i = sprites.find_tag(tag);
    return i ? sprites.tex_key[*i] : std::string();
  }
  // The text drawn under a label prefix, read back from its glyph quads; characters without a
  // glyph (blanks, and those outside the set) read as blanks.
  std::string label(std::string_view prefix) const {
    std::map<std::string, char32_t> by_key;
    // The glyph bank maps characters to texture keys; this turns it round so that a quad's texture
    // tells which character it shows.
    for (const auto& [c, k] : glyphs.tex_key) by_key[k] = c;
    std::map<int, char32_t> chars;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const std::string& t = sprites.tag[i];
      if (!t.starts_with(prefix)) continue;
      const std::string rest = t.substr(prefix.size());
      // What follows the prefix must be the bare character index. Longer tags that happen to share
      // the prefix are skipped, and stoi below would throw on text, so the prefix has to include
      // the last colon.
      if (rest.empty() || rest.find(':') != std::string::npos) continue;
      chars[std::stoi(rest)] = by_key.count(sprites.tex_key[i]) ? by_key[sprites.tex_key[i]] : U'?';
    }
    std::u32string out;
    // Blanks leave no quad, only a gap in the indices: "Set 2" has glyphs at 0, 1, 2 and 4, and
    // the gap at 3 is filled here. Blanks at the end leave no trace and are not read back.
    for (const auto& [i, c] : chars) {
      while (static_cast<int>(out.size()) < i) out += U' ';
      out += c;
    }
    return utf8_encode(out);
  }
  // Call this once per test: each call appends another set of states to the model, while the
  // selected path stays on the first one.
  model::EditorState& shop() { return fixtures::sample_states(model); }

  fixtures::StripEnvironment env_;
  TextureBank bank;
  // Every glyph advances by 8 pixels, which lets tests work out text positions by counting
  // characters. The bank is declared before the glyphs because they are built from it.
  GlyphBank glyphs{bank, fixtures::fixed_advance_atlas(8, 12), 12, GLYPH_DEFAULT_COLOR, true};
  SpriteLists sprites;
  HitList hits;
  Session session;
  model::EditorModel model;
  model::EditorSettings settings;
};

// ---- scrolling ---------------------------------------------------------------------------------

TEST_F(BottomStripTest, CapacitiesAtTheDefaultWindow) {
  // A Games list runs from y = 1546 to 2094, and 548 / 26 per row gives 21 whole rows. States
  // start 30 lower, so 518 / 26 leaves 19, and Conditions hold two grid columns of 21.
  EXPECT_EQ(bottom_column_capacity(COL_GAMES), 21);
  EXPECT_EQ(bottom_column_capacity(COL_STATES), 19);
  EXPECT_EQ(bottom_column_capacity(COL_CONDITIONS), 42);
  EXPECT_EQ(bottom_column_capacity(COL_RGBS), 33);
}

TEST_F(BottomStripTest, GamesArrowsAppearOnlyWhenThePageOverflows) {
  // 21 games fill the page exactly, which must not bring up the arrows; 22 is the first count that
  // overflows.
  fixtures::write_games(21);
  draw();
  EXPECT_EQ(count_kind(hit_kind::SECTION_SCROLL_DOWN) + count_kind(hit_kind::SECTION_SCROLL_UP), 0);
  EXPECT_FALSE(quad("ui:bot:scroll:dnbg:0"));
  EXPECT_EQ(session.list_row_layout[COL_GAMES].size(), 21u);

  fixtures::write_games(22);
  draw();
  const HitBox* down = box(hit_kind::SECTION_SCROLL_DOWN, "0");
  ASSERT_TRUE(down);
  EXPECT_EQ(count_kind(hit_kind::SECTION_SCROLL_DOWN), 1);
  EXPECT_EQ(count_kind(hit_kind::SECTION_SCROLL_UP), 0);
  EXPECT_EQ((std::array<double, 4>{down->x0, down->y0, down->x1, down->y1}), (std::array<double, 4>{154, 2072, 174, 2094}));
  EXPECT_TRUE(quad("ui:bot:scroll:dnbg:0"));
  EXPECT_FALSE(quad("ui:bot:scroll:upbg:0"));
  EXPECT_EQ(label("ui:bot:scroll:dn:0:"), "v");
  EXPECT_EQ(bottom_column_item_count(&model, &settings, session, COL_GAMES), 22);

  // Scrolled to the end, only the up arrow is left.
  EXPECT_TRUE(scroll_bottom_column(session, COL_GAMES, 1, 22));
  draw();
  EXPECT_TRUE(box(hit_kind::SECTION_SCROLL_UP, "0"));
  EXPECT_FALSE(box(hit_kind::SECTION_SCROLL_DOWN, "0"));
  EXPECT_EQ(session.list_row_layout[COL_GAMES].front().index, 1);
}

struct ScrollCase {
  const char* name;
  int col, start, direction, n;
  bool changed;
  int after;
};

class ScrollTest : public BottomStripTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, ScrollsWithinTheItems) {
  const ScrollCase& c = GetParam();
  // The negative column must not be used as an index, neither here nor in the function, which has
  // to refuse it by itself.
  if (c.col >= 0) session.section_scroll[static_cast<std::size_t>(c.col)] = c.start;
  EXPECT_EQ(scroll_bottom_column(session, c.col, c.direction, c.n), c.changed);
  if (c.col >= 0) {
    EXPECT_EQ(session.section_scroll[static_cast<std::size_t>(c.col)], c.after);
  }
}

// With 30 items and 21 rows the offset stops at 9. Ten items all fit, so a leftover offset of 4
// goes back to 0 even though the direction was down, and that counts as a change; at 0 there is
// nothing to reset.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollTest,
                         ::testing::Values(ScrollCase{"down_from_0", COL_GAMES, 0, 1, 30, true, 1},
                                           ScrollCase{"down_at_the_end", COL_GAMES, 9, 1, 30, false, 9},
                                           ScrollCase{"up_at_the_top", COL_GAMES, 0, -1, 30, false, 0},
                                           ScrollCase{"all_fit_resets", COL_GAMES, 4, 1, 10, true, 0},
                                           ScrollCase{"all_fit_at_zero", COL_GAMES, 0, 1, 10, false, 0},
                                           ScrollCase{"negative_column", -1, 0, 1, 30, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToIndexCase {
  const char* name;
  int start, index, n;
  bool changed;
  int after;
};

class ScrollToIndexTest : public BottomStripTest, public ::testing::WithParamInterface<ToIndexCase> {};

// The offset is index - 21 + 1, kept within range: item 29 gives 9, and item 3 gives 0. Visibility
// is not considered, so the list moves from 2 to 0 although row 3 was on the page already. An
// index past the end counts as the last item, and an empty list keeps its stored offset.
TEST_P(ScrollToIndexTest, PutsTheItemOnTheLastLine) {
  const ToIndexCase& c = GetParam();
  session.section_scroll[COL_GAMES] = c.start;
  EXPECT_EQ(scroll_bottom_to_index(session, COL_GAMES, c.index, c.n), c.changed);
  EXPECT_EQ(session.section_scroll[COL_GAMES], c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollToIndexTest,
                         ::testing::Values(ToIndexCase{"last_of_30", 0, 29, 30, true, 9},
                                           ToIndexCase{"early_row_even_when_visible", 2, 3, 30, true, 0},
                                           ToIndexCase{"already_there", 9, 29, 30, false, 9},
                                           ToIndexCase{"index_past_the_end_clamps", 0, 99, 30, true, 9},
                                           ToIndexCase{"no_items", 5, 0, 0, false, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Items can disappear or the state can change while an offset is stored, so drawing itself
// corrects it: 25 variables allow 25 - 21 = 4, and the two child states of Shop allow 0.
TEST_F(BottomStripTest, StoredOffsetBeyondTheEndIsPulledBack) {
  model::EditorState& s = shop();
  for (int i = 0; i < 25; ++i) s.variables.push_back({.name = "v" + std::to_string(i)});
  session.section_scroll[COL_VARIABLES] = 50;
  session.section_scroll[COL_STATES] = 7;  // two states only
  draw();
  EXPECT_EQ(session.section_scroll[COL_VARIABLES], 4);
  EXPECT_EQ(session.section_scroll[COL_STATES], 0);
  EXPECT_EQ(session.list_row_layout[COL_VARIABLES].front().index, 4);
  EXPECT_EQ(session.list_row_layout[COL_VARIABLES].size(), 21u);
}

struct AtCase {
  double x, y;
  std::optional<int> col;
};

class ColumnAtTest : public BottomStripTest, public ::testing::WithParamInterface<AtCase> {};

TEST_P(ColumnAtTest, FindsTheColumnUnderAPoint) {
  EXPECT_EQ(bottom_column_at(GetParam().x, GetParam().y), GetParam().col);
}

// Ranges include their first pixel and exclude their last edge: x = 175 is column 0 and 176 is
// column 1, y = 1500 is the first row of the strip, and 3840 and 2160 are outside. The result is
// empty off the strip rather than a nearest column.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnAtTest,
                         ::testing::Values(AtCase{0, 1499, std::nullopt}, AtCase{0, 1500, 0}, AtCase{3839, 2159, 10},
                                           AtCase{175, 1600, 0}, AtCase{176, 1600, 1}, AtCase{100, 2160, std::nullopt},
                                           AtCase{3840, 1600, std::nullopt}));

// ---- footers -----------------------------------------------------------------------------------

struct FooterCase {
  // One button of a footer: `setup` prepares the session, `code` is the button's part of the quad
  // tags, and `kind` with `id` names the hit box that a press on it finds.
  const char* name;
  std::function<void(Session&)> setup;
  const char* code;
  std::string text;  // as read back: characters without a glyph are blanks
  bool hot;
  const char* kind;
  const char* id;
};

class FooterTest : public BottomStripTest, public ::testing::WithParamInterface<FooterCase> {};

// Label, plate and hit box come from one draw, so a button whose picture and press area disagree
// about the mode shows up here.
TEST_P(FooterTest, LabelHotStateAndBox) {
  const FooterCase& c = GetParam();
  c.setup(session);
  draw();
  const std::string code = c.code;
  EXPECT_EQ(label("ui:bot:chrome:blab:" + code + ":"), c.text);
  EXPECT_EQ(key_of("ui:bot:chrome:bbg:" + code), c.hot ? "bot:btn_hot" : "bot:btn");
  EXPECT_TRUE(box(c.kind, c.id)) << c.kind << " " << c.id;
}

void action_mode(Session& s) { s.hitbox_action_mode = true; }

// The link state's name is trimmed and then cut to ten characters, " Leaderboard1 " to
// "Leaderboar". A variable link that is too long, "twelve_chars=12", falls back to "Set Action"
// but stays hot, as a link is still chosen. "OFF" and "Hover" show that mode and event are
// compared without regard to case, and the buttons' ids stay lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FooterTest,
    ::testing::Values(
        FooterCase{"state_set_cuts_ten",
                   [](Session& s) {
                     action_mode(s);
                     s.link_state_name = " Leaderboard1 ";
                   },
                   "stset", "Set\u2192Leaderboar", true, "state_set", "set"},
        FooterCase{"state_set_empty", action_mode, "stset", "Set Action", false, "state_set", "set"},
        FooterCase{"var_set_fits",
                   [](Session& s) {
                     action_mode(s);
                     s.link_var_name = "coins";
                     s.link_var_value = 12;
                   },
                   "vset", "Set coins=12", true, "var_set", "set"},
        FooterCase{"var_set_too_long_stays_hot",
                   [](Session& s) {
                     action_mode(s);
                     s.link_var_name = "twelve_chars";
                     s.link_var_value = 12;
                   },
                   "vset", "Set Action", true, "var_set", "set"},
        FooterCase{"cond_set_counts_picks",
                   [](Session& s) {
                     action_mode(s);
                     s.multi_conditions = {"A", "B"};
                   },
                   "cset", "Set 2", true, "cond_set", "set"},
        FooterCase{"cond_enable_hot_by_default", action_mode, "cm0", "Enable", true, "cond_mode", "on"},
        FooterCase{"cond_disable",
                   [](Session& s) {
                     action_mode(s);
                     s.link_cond_mode = "OFF";
                   },
                   "cm1", "Disable", true, "cond_mode", "off"},
        FooterCase{"cond_hide_outside_action_mode", [](Session& s) { s.hide_assign_mode = true; }, "hide", "Hide", true,
                   "hide_assign", "toggle"},
        FooterCase{"object_hide", [](Session&) {}, "hide6", "Hide", false, "hide_assign", "toggle"},
        FooterCase{"hitbox_action_closed", [](Session&) {}, "hbopen", "Action", false, "hitbox_action_open", "open"},
        FooterCase{"hitbox_footer_open_click_not_hot", [](Session& s) { s.hitbox_footer_open = true; }, "hbclk", "Click",
                   false, "hitbox_action", "click"},
        FooterCase{"hitbox_hover_in_action_mode",
                   [](Session& s) {
                     action_mode(s);
                     s.hitbox_action_event = "Hover";
                   },
                   "hbhov", "Hover", true, "hitbox_action", "hover"},
        FooterCase{"hitbox_cancel_always_hot", [](Session& s) { s.hitbox_footer_open = true; }, "hbdone", "Cancel", true,
                   "hitbox_action_done", "done"},
        FooterCase{"games_add", [](Session&) {}, "0a", "+", false, "section_add", "0"},
        FooterCase{"states_back", [](Session&) {}, "back", "back", false, "section_back", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomStripTest, HitboxesFooterBeforeAndAfterItOpens) {
  draw();
  EXPECT_TRUE(box(hit_kind::SECTION_DEL, "9"));
  EXPECT_TRUE(box(hit_kind::HITBOX_ACTION_OPEN, "open"));
  EXPECT_FALSE(box(hit_kind::SECTION_ADD, "9"));
  EXPECT_FALSE(box(hit_kind::SECTION_EDIT, "9"));
  EXPECT_EQ(count_kind(hit_kind::HITBOX_ACTION), 0);
  // The three Set buttons belong to hitbox-action mode, so a plain draw must register none of
  // them.
  EXPECT_EQ(count_kind(hit_kind::STATE_SET) + count_kind(hit_kind::COND_SET) + count_kind(hit_kind::VAR_SET), 0);

  session.hitbox_footer_open = true;
  draw();
  EXPECT_FALSE(box(hit_kind::HITBOX_ACTION_OPEN, "open"));
  // Both the box and the plate have to go: Hover now occupies the same rectangle, and a leftover
  // box would compete with it for the press.
  EXPECT_FALSE(quad("ui:bot:chrome:bbg:hbopen"));
  const HitBox* hover = box(hit_kind::HITBOX_ACTION, "hover");
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->x0, hitbox_action_entry_rect().x);  // Hover takes Action's place
  EXPECT_TRUE(box(hit_kind::HITBOX_ACTION, "click"));
  EXPECT_TRUE(box(hit_kind::HITBOX_ACTION_DONE, "done"));
  EXPECT_TRUE(box(hit_kind::SECTION_DEL, "9"));
  EXPECT_FALSE(box(hit_kind::SECTION_ADD, "9"));
}

TEST_F(BottomStripTest, ConditionsHideAndSetNeverShowTogether) {
  draw();
  EXPECT_TRUE(box(hit_kind::HIDE_ASSIGN, "toggle"));
  EXPECT_TRUE(quad("ui:bot:chrome:bbg:hide"));
  EXPECT_FALSE(box(hit_kind::COND_SET, "set"));
  session.hitbox_action_mode = true;
  draw();
  // The plate's tag is checked instead of the hit box, because the Hide buttons of the object
  // columns register the same kind and id.
  EXPECT_FALSE(quad("ui:bot:chrome:bbg:hide"));
  EXPECT_TRUE(box(hit_kind::COND_SET, "set"));
}

TEST_F(BottomStripTest, TitlesInActionMode) {
  session.hitbox_action_mode = true;
  // An object key is the kind and the name joined by the unit separator; the title shows only the
  // part after it.
  session.hitbox_action_target = std::string("rectangle") + "\x1f" + "Back";
  draw();
  EXPECT_EQ(label("ui:bot:chrome:title:2:"), "Conditions (pick any)");
  EXPECT_EQ(label("ui:bot:chrome:title:9:"), "Hitboxes set:Back");
  session.multi_conditions = {"A", "B", "C"};
  // With no target the title still has to say something, so a question mark takes the place of the
  // name.
  session.hitbox_action_target.clear();
  draw();
  EXPECT_EQ(label("ui:bot:chrome:title:2:"), "Conditions (3 picked)");
  EXPECT_EQ(label("ui:bot:chrome:title:9:"), "Hitboxes set:?");
  session.hitbox_action_mode = false;
  draw();
  EXPECT_EQ(label("ui:bot:chrome:title:2:"), "Conditions");
}

// ---- rows --------------------------------------------------------------------------------------

struct DropCase {
  const char* name;
  int hover;
  std::optional<int> bar_row;  // index of the row whose band carries the bar
  bool at_bottom;
};

class DropBarTest : public BottomStripTest, public ::testing::WithParamInterface<DropCase> {};

// Row 2 touches gaps 2 and 3, so a drop in either would leave the order as it is and no bar
// appears. Other gaps mark the top edge of the row that follows, except the last one, which has no
// such row and uses the bottom edge of row 4.
TEST_P(DropBarTest, DragFromTwo) {
  model::EditorState& s = shop();
  for (int i = 0; i < 5; ++i) s.variables.push_back({.name = "v" + std::to_string(i)});
  session.list_drag_active = true;
  session.list_drag_col = COL_VARIABLES;
  session.list_drag_from = 2;
  session.list_drag_hover = GetParam().hover;
  draw();
  const auto bar = quad("ui:bot:dragline:3");
  if (!GetParam().bar_row) {
    EXPECT_FALSE(bar);
    return;
  }
  ASSERT_TRUE(bar);
  const scene::ListRowEntry& row = session.list_row_layout[COL_VARIABLES][static_cast<std::size_t>(*GetParam().bar_row)];
  EXPECT_EQ(sprites.y1[*bar] - sprites.y0[*bar], 3);
  EXPECT_EQ(sprites.y0[*bar], GetParam().at_bottom ? row.y1 - 3 : row.y0);
  EXPECT_EQ(sprites.x0[*bar], section_list_origin(COL_VARIABLES).first - 4);
  EXPECT_EQ(sprites.x1[*bar] - sprites.x0[*bar], section_list_inner_width(COL_VARIABLES));
}

INSTANTIATE_TEST_SUITE_P(Cases, DropBarTest,
                         ::testing::Values(DropCase{"gap_of_itself", 2, std::nullopt, false},
                                           DropCase{"gap_after_itself", 3, std::nullopt, false},
                                           DropCase{"top", 0, 0, false}, DropCase{"end", 5, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same drag, from 2 to the top, draws a bar in the Variables column; Games rows cannot be
// reordered this way, so they must not suggest it.
TEST_F(BottomStripTest, GamesCarryNoDropBar) {
  fixtures::write_games(4);
  session.list_drag_active = true;
  session.list_drag_col = COL_GAMES;
  session.list_drag_from = 2;
  session.list_drag_hover = 0;
  draw();
  EXPECT_FALSE(quad("ui:bot:dragline:0"));
}

TEST_F(BottomStripTest, EditedRowShowsTheBufferAndTheCaret) {
  model::EditorState& s = shop();
  s.variables.push_back({.name = "coins"});
  fixtures::add_object(s, "Panel", model::KIND_RECTANGLE).hide_when_conditions = {"Store"};
  session.editing_text = true;
  // The target names the kind as well as the object, so only the row in the rectangle column turns
  // into an edit field.
  session.edit_target = "obj:rectangle/Panel";
  session.edit_buffer = "Pan";
  session.edit_caret = 2;
  draw();
  EXPECT_EQ(label("ui:bot:k6:tx:0:"), "Pan");  // no hide suffix while editing
  const auto caret = quad("ui:bot:k6:caret:0");
  ASSERT_TRUE(caret);
  // The caret stands after two characters of 8 pixels each, 16 right of the list's origin.
  EXPECT_EQ(sprites.x0[*caret], section_list_origin(COL_RECT).first + 2 * 8);
  // Row tags number the States, Conditions and Variables lists 0, 1 and 2, one less than their
  // columns, while the footer and title tags use the column itself. So Variables rows carry "2"
  // although a title tagged "2" is that of Conditions.
  EXPECT_EQ(label("ui:bot:2:tx:0:"), "coins");
  EXPECT_FALSE(quad("ui:bot:2:caret:0"));
}

// Each condition is cut to six characters on its own, so "Store" stays and "Library" becomes
// "Librar". The suffix is for display only: the ids of the row, the name box and the check box
// hold the object's own name.
TEST_F(BottomStripTest, HideSuffixCutsEachTagToSix) {
  model::EditorState& s = shop();
  fixtures::add_object(s, "Badge", model::KIND_TEXTBOX).hide_when_conditions = {"Store", "Library"};
  draw();
  EXPECT_EQ(label("ui:bot:k7:tx:0:"), "Badge [-Store,Librar]");
  EXPECT_TRUE(box(hit_kind::LIST_ROW, "obj:textbox/Badge"));
  EXPECT_TRUE(box(hit_kind::LIST_RENAME, "obj:textbox/Badge"));
  EXPECT_TRUE(box(hit_kind::CHECK_HITBOX, "textbox/Badge"));
  EXPECT_EQ(key_of("ui:bot:k7:hb:0"), "chrome:hb_off");
  EXPECT_FALSE(quad("ui:bot:k7:bg:0"));  // Store is not active here
}

TEST_F(BottomStripTest, ObjectRowsRedWhenHiddenAndGreenWhenSelected) {
  model::EditorState& s = shop();
  s.conditions.push_back({"Store", true});
  fixtures::add_object(s, "Back", model::KIND_RECTANGLE, true);
  fixtures::add_object(s, "Panel", model::KIND_RECTANGLE).hide_when_conditions = {"Store"};
  model.selected_object = model::object_key(model::KIND_RECTANGLE, "Panel");
  // Back is selected only through the multiple selection and must be green all the same. Panel is
  // the main selection but is hidden by the active condition, and that red is the more important
  // sign.
  session.multi_objects = {model::object_key(model::KIND_RECTANGLE, "Back")};
  draw();
  EXPECT_EQ(key_of("ui:bot:k6:bg:0"), "solid:row_sel");
  EXPECT_EQ(key_of("ui:bot:k6:bg:1"), "solid:row_hide");  // red wins over selection
  EXPECT_EQ(key_of("ui:bot:k6:hb:0"), "chrome:hb_on");
  // Row, then the name box over it, then the check box: the name box wins where they overlap.
  const auto [lx, ly] = section_list_origin(COL_RECT);
  // "Back" is 32 pixels wide, so a point 4 into the row lies on the name box, and one 200 into it
  // only on the row.
  const HitBox* at_name = hits.hit(lx + 4, ly + 6);
  ASSERT_TRUE(at_name);
  EXPECT_EQ(at_name->kind, hit_kind::LIST_RENAME);
  const HitBox* at_row = hits.hit(lx + 200, ly + 6);
  ASSERT_TRUE(at_row);
  EXPECT_EQ(at_row->kind, hit_kind::LIST_ROW);
  const HitBox* row = box(hit_kind::LIST_ROW, "obj:rectangle/Back");
  ASSERT_TRUE(row);
  // The row's box ends before the check box at the right, 24 pixels plus a gap of 4, so a press
  // there cannot select the row by mistake.
  EXPECT_EQ(row->x1, lx + section_list_inner_width(COL_RECT) - 24 - 4);
}

struct ChipCase {
  const char* name;
  std::vector<long long> values;
  long long value;
  bool selected;
  std::vector<std::pair<long long, const char*>> chips;  // value and its plate
  bool del_usable;
};

class ChipTest : public BottomStripTest, public ::testing::WithParamInterface<ChipCase> {};

// Chips are tagged and identified by their value, not by their position. Counting the boxes as
// well makes sure that no chip beyond the listed ones was drawn.
TEST_P(ChipTest, CurrentValueAndButtons) {
  const ChipCase& c = GetParam();
  shop().variables.push_back({.name = "coins", .value = c.value, .values = c.values});
  if (c.selected) model.selected_variable = "coins";
  draw();
  for (const auto& [v, plate] : c.chips) {
    EXPECT_EQ(key_of("ui:bot:2:chip:0:" + std::to_string(v)), plate) << v;
    EXPECT_TRUE(box(hit_kind::VAR_VALUE, "coins:" + std::to_string(v))) << v;
    EXPECT_EQ(label("ui:bot:2:chipn:0:" + std::to_string(v) + ":"), std::to_string(v));
  }
  EXPECT_EQ(count_kind(hit_kind::VAR_VALUE), static_cast<int>(c.chips.size()));
  EXPECT_EQ(key_of("ui:bot:2:vbtn:0:-"), c.del_usable ? "var:btn_hot" : "var:btn");
  EXPECT_EQ(key_of("ui:bot:2:vbtn:0:+"), "var:btn_hot");
  // A greyed minus button has no hit box at all, so a press on it cannot remove the last value.
  EXPECT_EQ(box(hit_kind::VAR_VALUE_DEL, "coins") != nullptr, c.del_usable);
  EXPECT_TRUE(box(hit_kind::VAR_VALUE_ADD, "coins"));
  EXPECT_EQ(label("ui:bot:2:vbtnt:0:-:"), "-");
}

// The current value gets its own plate, and a different one when the variable's row is selected. A
// stored value of 0 is shown as 1, so the chip for 1 is marked as current in {1, 4}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChipTest,
    ::testing::Values(ChipCase{"current_two", {1, 2, 3}, 2, false,
                               {{1, "var:chip"}, {2, "var:chip_cur"}, {3, "var:chip"}}, true},
                      ChipCase{"selected_row_gates", {1, 2, 3}, 2, true,
                               {{1, "var:chip"}, {2, "var:chip_gate"}, {3, "var:chip"}}, true},
                      ChipCase{"only_one_value", {1}, 1, false, {{1, "var:chip_cur"}}, false},
                      ChipCase{"zero_reads_as_one", {1, 4}, 0, false, {{1, "var:chip_cur"}, {4, "var:chip"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Forty values cannot fit in one row. The chips have to stop 46 pixels before the row's right
// edge, where the minus and plus buttons lie; a chip that ran under them would take their presses.
TEST_F(BottomStripTest, ChipsStopAtTheButtons) {
  std::vector<long long> many;
  for (long long v = 1; v <= 40; ++v) many.push_back(v);
  shop().variables.push_back({.name = "n", .values = many});
  draw();
  const int chips = count_kind(hit_kind::VAR_VALUE);
  EXPECT_GT(chips, 3);
  EXPECT_LT(chips, 40);
  const double limit = section_list_origin(COL_VARIABLES).first - 4 + section_list_inner_width(COL_VARIABLES) - 46;
  for (const HitBox& b : hits.boxes) {
    if (b.kind == hit_kind::VAR_VALUE) {
      EXPECT_LE(b.x1, limit);
    }
  }
}

// The grid is filled downwards first: items 0 to 20 stand in the left column and 21 to 29 in the
// right. The inner width of 686 less a gap of 8 gives two cells of 339, so the right one starts
// 347 further on. Rows are 26 apart, and each band begins 2 above its text.
TEST_F(BottomStripTest, ThirtyConditionsFillTwoGridColumns) {
  model::EditorState& s = shop();
  for (int i = 0; i < 30; ++i) s.conditions.push_back({"C" + std::to_string(i), i == 3});
  draw();
  const auto& rows = session.list_row_layout[COL_CONDITIONS];
  ASSERT_EQ(rows.size(), 30u);
  const auto [lx, ly] = section_list_origin(COL_CONDITIONS);
  const int cell = (section_list_inner_width(COL_CONDITIONS) - 8) / 2;
  for (int i = 0; i < 30; ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.index, i);
    const int grid_col = i < 21 ? 0 : 1;
    const int grid_row = i < 21 ? i : i - 21;
    EXPECT_EQ(r.x0, lx - 4 + grid_col * (cell + 8)) << i;
    EXPECT_EQ(r.x1, *r.x0 + cell) << i;
    EXPECT_EQ(r.y0, ly + 26 * grid_row - 2) << i;
  }
  EXPECT_EQ(key_of("ui:bot:1:ck:3"), "chrome:check_on");
  EXPECT_EQ(key_of("ui:bot:1:ck:4"), "chrome:check_off");
  // C21 is the first item of the second column, so its check box is back at the top of the list.
  const HitBox* check = box(hit_kind::CONDITION_CHECK, "C21");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->x0, lx + cell + 8);
  EXPECT_EQ(check->y0, ly);
  EXPECT_EQ(label("ui:bot:1:tx:21:"), "C21");
}

// At the forest root no state is current, so the conditions of Shop must not be listed although
// they exist. The offset of 3 that was left from before is dropped as well, or the next state
// would open scrolled.
TEST_F(BottomStripTest, ConditionsAtTheForestRootListNothing) {
  shop().conditions.push_back({"X", false});
  session.section_scroll[COL_CONDITIONS] = 3;
  model.select_state_path({});
  ASSERT_TRUE(model.at_forest_root());
  draw();
  EXPECT_TRUE(session.list_row_layout[COL_CONDITIONS].empty());
  EXPECT_EQ(session.section_scroll[COL_CONDITIONS], 0);
  EXPECT_EQ(count_kind(hit_kind::CONDITION_CHECK), 0);
}

// The separator belongs to the segment after it, so segment 1 reads " / Shop" and its box starts
// right after the nine characters of "Main Menu", at 9 * 8 = 72. In action mode the child named by
// the link is highlighted, here Cart, and Checkout is not.
TEST_F(BottomStripTest, BreadcrumbSegmentsAndStateRows) {
  shop();
  session.hitbox_action_mode = true;
  session.link_state_name = "Cart";
  draw();
  const BranchOrigin o = state_branch_origin();
  EXPECT_EQ(label("ui:bot:0:crumb:0:"), "Main Menu");
  EXPECT_EQ(label("ui:bot:0:crumb:1:"), " / Shop");
  const HitBox* seg1 = box(hit_kind::STATE_PATH, "1");
  ASSERT_TRUE(seg1);
  EXPECT_EQ(seg1->x0, o.x + 9 * 8);
  EXPECT_EQ(seg1->y0, o.y - 2);
  EXPECT_TRUE(quad("ui:bot:0:crumb:hint:2"));
  EXPECT_EQ(label("ui:bot:0:tx:0:"), "Cart");
  EXPECT_EQ(key_of("ui:bot:0:bg:0"), "solid:row_sel");  // the action's link state
  EXPECT_FALSE(quad("ui:bot:0:bg:1"));
  EXPECT_TRUE(box(hit_kind::LIST_ROW, "state:1"));
}

TEST_F(BottomStripTest, BreadcrumbAlwaysShowsItsFirstSegment) {
  // Sixty characters need 480 pixels and the breadcrumb has 304. The first segment is drawn whole
  // anyway, and the next gets neither text nor a hit box.
  model.states[0]->name = std::string(60, 'W');
  model::append_child(model.states[0]->children, "Next");
  model.select_state_path(std::vector<int>{0, 0});
  draw();
  EXPECT_EQ(label("ui:bot:0:crumb:0:"), std::string(60, 'W'));
  EXPECT_EQ(label("ui:bot:0:crumb:1:"), "");
  EXPECT_FALSE(box(hit_kind::STATE_PATH, "1"));
}

// Two rows are highlighted at once: write_games makes the second game active, and the session has
// the third one selected. The name box covers the six characters of "Game 0" plus 2 pixels.
TEST_F(BottomStripTest, GamesRowsAndTheirNameBoxes) {
  fixtures::write_games(3);
  session.selected_game = 2;
  draw();
  EXPECT_EQ(label("ui:bot:g:tx:0:"), "Game 0");
  EXPECT_FALSE(quad("ui:bot:g:bg:0"));
  EXPECT_EQ(key_of("ui:bot:g:bg:1"), "solid:row_sel");  // the active game
  EXPECT_EQ(key_of("ui:bot:g:bg:2"), "solid:row_sel");
  EXPECT_FALSE(quad("ui:bot:g:rbox:0:t"));  // no outline in Games
  const HitBox* rename = box(hit_kind::LIST_RENAME, "game:0");
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->x0, 8);
  EXPECT_EQ(rename->x1, 8 + 6 * 8 + 2);
  EXPECT_EQ(rename->y0, 1546 - 1);
}

// The id holds the kind and the name, since objects of different kinds share this list and could
// have the same name. An object without a hitbox is left out altogether, and the target of the
// hitbox action is highlighted by its full key.
TEST_F(BottomStripTest, HitboxRowsTakeTheirIdsFromTheKind) {
  model::EditorState& s = shop();
  fixtures::add_object(s, "Play", model::KIND_RECTANGLE, true);
  fixtures::add_object(s, "Quit", model::KIND_TEXTBOX, true);
  fixtures::add_object(s, "Plain", model::KIND_RECTANGLE, false);
  session.hitbox_action_target = model::object_key(model::KIND_TEXTBOX, "Quit");
  draw();
  EXPECT_TRUE(box(hit_kind::LIST_ROW, "hb:rectangle/Play"));
  EXPECT_TRUE(box(hit_kind::LIST_ROW, "hb:textbox/Quit"));
  EXPECT_FALSE(box(hit_kind::LIST_ROW, "hb:rectangle/Plain"));
  EXPECT_FALSE(quad("ui:bot:hb:bg:0"));
  EXPECT_EQ(key_of("ui:bot:hb:bg:1"), "solid:row_sel");
}

// ---- RGBs --------------------------------------------------------------------------------------

struct KeyCase {
  Rgb color;
  const char* key;
};

class SwatchKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SwatchKeyTest, QuantisedKey) { EXPECT_EQ(swatch_key(GetParam().color), GetParam().key); }

// Each channel is clamped, brought to 0 to 255 and lowered to a multiple of 8: 1 gives 255 and
// then 248, 0.1 gives about 26 and then 24. Similar colours therefore share one small texture. A
// colour with a NaN in it cannot be quantised and gets a fixed grey instead.
INSTANTIATE_TEST_SUITE_P(Cases, SwatchKeyTest,
                         ::testing::Values(KeyCase{{1, 0.5, 0}, "swq:248,128,0"}, KeyCase{{0, 0, 0}, "swq:0,0,0"},
                                           KeyCase{{2, -1, 0.1}, "swq:248,0,24"},
                                           KeyCase{{std::nan(""), 0, 0}, "swq:80,80,88"}));

TEST_F(BottomStripTest, SwatchesUseTheirQuantisedTextures) {
  settings.rgb_palette = {{1, 0.5, 0}, {0, 0, 1}};
  session.selected_rgb_index = 1;
  draw();
  EXPECT_EQ(key_of("ui:bot:rgb:sw:0"), "swq:248,128,0");
  // The texture holds the quantised colour, not the palette's exact one, and is fully opaque.
  const Texture& t = bank.get("swq:248,128,0");
  EXPECT_EQ(t.w, 8);
  EXPECT_EQ(std::vector<std::uint8_t>(t.rgba->begin(), t.rgba->begin() + 4), (std::vector<std::uint8_t>{248, 128, 0, 255}));
  // The selection border is four separate quads, so all four edges are looked for on the selected
  // swatch and none on the other.
  for (const char* edge : {"bt", "bb", "bl", "br"}) {
    EXPECT_TRUE(quad(std::string("ui:bot:rgb:") + edge + ":1")) << edge;
    EXPECT_FALSE(quad(std::string("ui:bot:rgb:") + edge + ":0")) << edge;
  }
  const auto [lx, ly] = section_list_origin(COL_RGBS);
  const HitBox* second = box(hit_kind::RGB_SWATCH, "1");
  ASSERT_TRUE(second);
  // Swatches are 42 wide and 46 apart, so the second runs from 46 to 88. Its entry in the row
  // layout has to match its hit box exactly.
  EXPECT_EQ((std::array<double, 4>{second->x0, second->y0, second->x1, second->y1}),
            (std::array<double, 4>{lx + 46.0, double(ly), lx + 88.0, ly + 42.0}));
  ASSERT_EQ(session.list_row_layout[COL_RGBS].size(), 2u);
  EXPECT_EQ(session.list_row_layout[COL_RGBS][1], (scene::ListRowEntry{1, double(ly), ly + 42.0, lx + 46.0, lx + 88.0}));
}

// The defaults are stored in the settings, not just drawn, so that a press on one of the six
// swatches finds a palette entry behind it.
TEST_F(BottomStripTest, EmptyPaletteIsDrawnAsTheDefaultsAndWrittenBack) {
  settings.rgb_palette.clear();
  draw();
  ASSERT_EQ(settings.rgb_palette.size(), 6u);
  EXPECT_EQ(settings.rgb_palette[4], (Rgb{0.2, 0.4, 0.95}));
  EXPECT_EQ(count_kind(hit_kind::RGB_SWATCH), 6);
  EXPECT_EQ(key_of("ui:bot:rgb:sw:1"), "swq:248,248,248");
}

TEST_F(BottomStripTest, PaletteHitsAloneMatchTheDrawnOnes) {
  settings.rgb_palette.assign(40, Rgb{0.5, 0.5, 0.5});
  // An offset of 3 with 40 colours shows items 3 to 35. There is more on both sides of the page,
  // so both arrows are registered.
  session.section_scroll[COL_RGBS] = 3;
  draw();
  std::vector<HitBox> drawn;
  for (const HitBox& b : hits.boxes) {
    const bool arrow = b.kind == hit_kind::SECTION_SCROLL_UP || b.kind == hit_kind::SECTION_SCROLL_DOWN;
    if (b.kind == hit_kind::RGB_SWATCH || (arrow && b.id == "10")) {
      drawn.push_back(b);
    }
  }
  HitList alone;
  register_rgb_palette_hits(alone, settings, session);
  ASSERT_EQ(alone.boxes.size(), drawn.size());
  EXPECT_EQ(drawn.size(), 33u + 2u);  // a full page and both arrows
  // Comparing index by index also fixes the order of registration, which decides which box answers
  // where two overlap.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(alone.boxes[i].kind, drawn[i].kind);
    EXPECT_EQ(alone.boxes[i].id, drawn[i].id);
    EXPECT_EQ(alone.boxes[i].x0, drawn[i].x0);
    EXPECT_EQ(alone.boxes[i].y1, drawn[i].y1);
  }
}

// ---- counts and the bank-less form --------------------------------------------------------------

TEST_F(BottomStripTest, ItemCountsPerColumn) {
  fixtures::sample_project(model, settings);
  // In column order: three games, the two children of Shop, 29 + 1 conditions, two variables, then
  // the objects by kind, the three objects with a hitbox (Arrow, Back, Items) and eight colours.
  const std::array<int, NUM_BOTTOM_COLS> expected = {3, 2, 30, 2, 1, 1, 2, 1, 1, 3, 8};
  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) {
    EXPECT_EQ(bottom_column_item_count(&model, &settings, session, col), expected[static_cast<std::size_t>(col)]) << col;
  }
  EXPECT_EQ(bottom_column_item_count(&model, &settings, session, 11), 0);
  EXPECT_EQ(bottom_column_item_count(&model, &settings, session, -1), 0);
  // Starts at 1 because the games come from the catalog on disk and are counted even without a
  // model.
  for (int col = 1; col < NUM_BOTTOM_COLS; ++col) {
    EXPECT_EQ(bottom_column_item_count(nullptr, nullptr, session, col), 0) << col;
  }
  model.select_state_path({});
  for (int col : {COL_CONDITIONS, COL_HITBOXES, COL_LINE, COL_LIST}) {
    EXPECT_EQ(bottom_column_item_count(&model, &settings, session, col), 0) << col;
  }
}

TEST_F(BottomStripTest, DrawStatesWithoutBankOrSettings) {
  fixtures::sample_project(model, settings);
  // Without settings there is no palette to show, but the other columns are drawn and registered
  // as usual.
  draw_states(sprites, glyphs, model, session, hits);
  EXPECT_EQ(count_kind(hit_kind::RGB_SWATCH), 0);
  EXPECT_TRUE(box(hit_kind::LIST_ROW, "cond:Cond 0"));
  EXPECT_FALSE(bank.has("bot:panel"));  // drawn into a bank of its own
  draw_states(sprites, glyphs, model, session, hits, &bank, &settings);
  EXPECT_EQ(count_kind(hit_kind::RGB_SWATCH), 8);
  EXPECT_TRUE(bank.has("bot:panel"));
}

// ---- redraw and stacking -----------------------------------------------------------------------

TEST_F(BottomStripTest, RedrawReplacesOnlyTheStripsQuadsAndBoxes) {
  // Four leftovers from before the draw: a quad and a box of the top bar, which must survive, and
  // a quad and a box that the strip treats as its own and has to remove.
  sprites.append("solid:x", 0, 0, 10, 10, LAYER_UI, "ui:top:btn");
  sprites.append("solid:x", 0, 0, 10, 10, LAYER_UI, "ui:state:old");
  hits.add(0, 0, 10, 10, hit_kind::CREATE_TOOL, "line");
  hits.add(0, 0, 10, 10, hit_kind::STATE_CHANGE, "x");
  draw();
  const std::size_t quads = sprites.size(), boxes = hits.boxes.size();
  // The second draw must remove what the first one added, or quads and boxes would pile up with
  // every frame.
  draw();
  EXPECT_EQ(sprites.size(), quads);
  EXPECT_EQ(hits.boxes.size(), boxes);
  EXPECT_TRUE(quad("ui:top:btn"));
  EXPECT_FALSE(quad("ui:state:old"));
  EXPECT_TRUE(box(hit_kind::CREATE_TOOL, "line"));
  EXPECT_FALSE(box(hit_kind::STATE_CHANGE, "x"));
  const auto cover = quad("ui:bot:chrome:cover");
  ASSERT_TRUE(cover);
  EXPECT_EQ(sprites.tex_key[*cover], "bot:cover");
  EXPECT_EQ(sprites.x1[*cover], 3840);
  EXPECT_EQ(key_of("ui:bot:chrome:bg:3"), "bot:panel");
  EXPECT_FALSE(quad("ui:bot:chrome:div:0"));
  EXPECT_TRUE(quad("ui:bot:chrome:div:1"));
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (sprites.tag[i].starts_with("ui:bot:")) {
      // A quad whose texture is not in the bank has nothing to show, so every key the strip uses
      // has to be registered by the same draw.
      EXPECT_TRUE(bank.has(sprites.tex_key[i])) << sprites.tag[i];
    }
  }
}

TEST_F(BottomStripTest, CoverFollowsTheWindow) {
  model::set_layout_window_size(2400, 1800);
  draw();
  const auto cover = quad("ui:bot:chrome:cover");
  ASSERT_TRUE(cover);
  EXPECT_EQ(sprites.x1[*cover], 2400);
  EXPECT_EQ(sprites.y1[*cover], 1800);
  // The strip's upper edge stays at 1500 when the window gets smaller; only the right and lower
  // edges follow it.
  EXPECT_EQ(sprites.y0[*cover], 1500);
  model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
}

class StackingTest : public BottomStripTest {
 protected:
  static bool is_strip_kind(std::string_view kind) {
    return std::find(BOTTOM_STRIP_KINDS.begin(), BOTTOM_STRIP_KINDS.end(), kind) != BOTTOM_STRIP_KINDS.end();
  }
  void SetUp() override {
    BottomStripTest::SetUp();
    fixtures::sample_project(model, settings);
    // Together with Back and Panel this makes ten rectangles. Their rows reach down to about y =
    // 1806, so there are list rows under the dialog's buttons at y = 1640.
    for (int i = 0; i < 8; ++i) fixtures::add_object(model.current(), "Rect " + std::to_string(i), model::KIND_RECTANGLE);
    draw();
    // The RGB Values dialog's boxes, registered before the strip redraws again.
    session.modal = "rgb";
    hits.add(0, 0, 3840, 2160, hit_kind::RGB_PICKER_BACKDROP);
    hits.add(2320, 1640, 2400, 1668, hit_kind::RGB_PICKER_OK);
    hits.add(2100, 1640, 2300, 1668, hit_kind::RGB_STORE_BACKGROUND);
    // This second draw is the point of the fixture: the strip is registered after the dialog, and
    // only the open `modal` tells it to put its boxes underneath.
    draw();
  }
};

TEST_F(StackingTest, DialogControlsOverTheStripStillAnswer) {
  // The point lies on a row of the rectangle column too, so the right answer depends on the
  // stacking alone.
  const HitBox* ok = hits.hit(2360, 1650);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->kind, hit_kind::RGB_PICKER_OK);
  const HitBox* store = hits.hit(2200, 1650);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->kind, hit_kind::RGB_STORE_BACKGROUND);
}

// The swatches are the exception to the rule that the dialog covers the strip: colours can still
// be picked while it is open, so they have to lie above the full-window backdrop.
TEST_F(StackingTest, SwatchesStayOnTopOfTheBackdrop) {
  const HitBox* sw = box(hit_kind::RGB_SWATCH, "0");
  ASSERT_TRUE(sw);
  const HitBox* hit = hits.hit(sw->x0 + 5, sw->y0 + 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, hit_kind::RGB_SWATCH);
}

// The host redraws only what is marked: the dialog alone after a press that marked only "modal",
// the strip alone after one that marked only "states". Either way the palette answers.
TEST_F(StackingTest, SwatchesStayOnTopWhicheverRegionIsRedrawnAlone) {
  for (const std::string_view dialog : {"rgb", "layers"}) {
    session.modal = std::string(dialog);
    // The turns follow each other on the same hit list, so the strip's redraw in turn 1 has to
    // cope with the boxes that the dialog left in turn 0.
    for (int turn = 0; turn < 2; ++turn) {
      if (turn == 0) {
        draw_modal(sprites, glyphs, bank, session, hits, 3840, 2160);
      } else {
        draw();
      }
      for (const char* id : {"0", "5"}) {
        // Fetched anew in each turn, since either redraw may have replaced or moved the swatch's
        // box.
        const HitBox* sw = box(hit_kind::RGB_SWATCH, id);
        ASSERT_TRUE(sw) << id;
        const HitBox* hit = hits.hit(sw->x0 + 5, sw->y0 + 5);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->kind, hit_kind::RGB_SWATCH) << dialog << " turn " << turn;
      }
      // The dialog's own controls still lie above the strip's rows.
      EXPECT_FALSE(is_strip_kind(hits.hit(30, 1560)->kind)) << dialog << " turn " << turn;
    }
  }
}

TEST_F(StackingTest, ElsewhereOnTheStripTheBackdropAnswers) {
  // A game row, the delete button in the Games footer and a row of the Lines column, all of which
  // would answer if no dialog were open.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{30, 1560}, {100, 2120}, {1600, 1560}}) {
    const HitBox* hit = hits.hit(x, y);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, hit_kind::RGB_PICKER_BACKDROP) << x << "," << y;
  }
}

TEST_F(StackingTest, WithoutADialogTheStripIsOnTop) {
  // Only the session's field is cleared; the dialog's boxes stay in the list. The draw has to
  // bring the strip back above them by itself.
  session.modal.reset();
  draw();
  const HitBox* hit = hits.hit(30, 1560);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, hit_kind::LIST_RENAME);
}

// ---- golden ------------------------------------------------------------------------------------

Json strip_snapshot(const SpriteLists& sprites, const HitList& hits) {
  Json out = Json::object();
  Json boxes = Json::array();
  for (const HitBox& b : hits.boxes) {
    boxes.push_back(Json::array({b.kind, b.id, b.x0, b.y0, b.x1, b.y1}));
  }
  Json quads = Json::array();
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (!sprites.tag[i].starts_with("ui:bot:")) continue;
    quads.push_back(Json::array({sprites.tag[i], sprites.tex_key[i], sprites.x0[i], sprites.y0[i], sprites.x1[i],
                                 sprites.y1[i], sprites.layer[i]}));
  }
  out["hits"] = std::move(boxes);
  out["quads"] = std::move(quads);
  return out;
}

TEST_F(BottomStripTest, SampleProjectMatchesTheGolden) {
  fixtures::sample_project(model, settings);
  // The session is set so that a multiple selection, a selected swatch and a row being edited,
  // with its caret after the seventh character, are part of the recorded picture.
  session.multi_conditions = {"Cond 5"};
  session.selected_rgb_index = 6;
  session.editing_text = true;
  session.edit_target = "cond:Cond 2";
  session.edit_buffer = "Cond 2x";
  session.edit_caret = 7;
  draw();
  const Json snapshot = strip_snapshot(sprites, hits);
  const std::filesystem::path golden =
      std::filesystem::path(MORLO_SOURCE_DIR) / "designer" / "sprites" / "tests" / "golden" / "bottom_strip.json";
  // Only the exact value "1" rewrites the golden. The test is then skipped rather than passed, so
  // that such a run is not taken for a successful comparison.
  if (const char* update = std::getenv("MORLO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    write_json_atomic(golden, snapshot, 1);
    GTEST_SKIP() << "golden rewritten: " << golden;
  }
  const JsonFileRead read = read_json_file(golden);
  ASSERT_TRUE(read.exists && read.ok) << golden << ": run with MORLO_UPDATE_GOLDEN=1 to write it";
  // The sizes are compared first, because the loop indexes both lists by the new snapshot's
  // length. Going through them one by one names the first box that differs instead of printing
  // both documents whole.
  ASSERT_EQ(read.value["hits"].size(), snapshot["hits"].size());
  for (std::size_t i = 0; i < snapshot["hits"].size(); ++i) {
    ASSERT_EQ(read.value["hits"][i], snapshot["hits"][i]) << "hit box " << i;
  }
  ASSERT_EQ(read.value["quads"].size(), snapshot["quads"].size());
  for (std::size_t i = 0; i < snapshot["quads"].size(); ++i) {
    ASSERT_EQ(read.value["quads"][i], snapshot["quads"][i]) << "quad " << i;
  }
}

}  // namespace
}  // namespace morlo::sprites
