// designer/sprites/tests/modal_dialogs_test.cpp — the Hitbox Actions list, the texture browser and
// the Settings dialog of the sprite path, read back from their quads, texts and hit boxes: scrolling
// and its clamp, cut labels, the order boxes stack in, and Settings in the chrome dialog's rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "designer/chrome/settings_modal.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/tests/modal_fixture.h"

namespace morlo::sprites {
namespace {

using fixtures::DH;
using fixtures::DW;
using fixtures::ModalTest;
using model::Rect;

// Within a millionth of a pixel: the list dialogs sit at fractional offsets such as y 556.8.
bool same_box(const HitBox* b, double x0, double y0, double x1, double y1) {
  auto eq = [](double a, double e) { return std::abs(a - e) < 1e-6; };
  // A null box counts as a mismatch, so callers can pass a lookup result directly, and a false
  // result can also mean that the box is absent.
  return b && eq(b->x0, x0) && eq(b->y0, y0) && eq(b->x1, x1) && eq(b->y1, y1);
}

// ---- Hitbox Actions ----------------------------------------------------------------------------

constexpr double HA_X0 = 1640, HA_Y0 = 556.8, HA_X1 = 2200, HA_Y1 = 976.8;
// The rows lie between the header and the footer, 612.8 to 912.8. These 300 pixels hold seven rows
// at a pitch of 42.
constexpr double HA_TOP = HA_Y0 + 56, HA_BOT = HA_Y1 - 64;

// The targets are named from S1, so a label's row number and its state number agree.
std::vector<Json> navigate_actions(int n) {
  std::vector<Json> out;
  for (int i = 0; i < n; ++i) out.push_back(Json{{"type", "navigate"}, {"to_state", "S" + std::to_string(i + 1)}});
  return out;
}

// With no actions the dialog still offers its backdrop and both ways to close, but no Del or
// scroll boxes.
TEST_F(ModalTest, HitboxActionsEmptyListHasNoRowsOrScrolling) {
  open("hitbox_actions");
  EXPECT_EQ(label("ha_title"), "Hitbox Actions");
  EXPECT_EQ(label("ha_empty"), "(no actions)");
  EXPECT_EQ(count(hit_kind::HA_DEL), 0);
  EXPECT_EQ(count(hit_kind::HA_SCROLL_UP) + count(hit_kind::HA_SCROLL_DOWN), 0);
  EXPECT_EQ(key_of("ha_bg"), "modal:panel");
  EXPECT_EQ(key_of("ha_frame_l"), "modal:border");
  EXPECT_TRUE(same_box(box(hit_kind::HA_BACKDROP, "backdrop"), 0, 0, DW, DH));
  // Two close boxes: the red one in the corner and the Close button.
  EXPECT_EQ(count(hit_kind::HA_CLOSE), 2);
  // The corner button is second in the list, directly above the backdrop, and the footer button is
  // last. The index checks stacking order as well as position.
  EXPECT_TRUE(same_box(&hits.boxes[1], HA_X1 - 44, HA_Y0 + 10, HA_X1 - 12, HA_Y0 + 42));
  EXPECT_TRUE(same_box(&hits.boxes.back(), HA_X1 - 100, HA_Y1 - 48, HA_X1 - 16, HA_Y1 - 16));
  EXPECT_EQ(key_of("ha_close"), "modal:accent");
  EXPECT_EQ(label("ha_closet"), "Close");
  EXPECT_EQ(key_of("ha_x"), "modal:close_red");
}

// A stored scroll offset, the value left in the session after drawing, and the rows and arrows
// that must then be visible.
struct HaScrollCase {
  const char* name;
  int stored, clamped;
  int first_row, last_row;  // 1-based row numbers shown
  bool up, down;
};

class HitboxActionsScrollTest : public ModalTest, public ::testing::WithParamInterface<HaScrollCase> {};

TEST_P(HitboxActionsScrollTest, TenActionsShowSevenRows) {
  const HaScrollCase& c = GetParam();
  session.hitbox_actions_draft = navigate_actions(10);
  session.hitbox_actions_scroll = c.stored;
  session.modal_title = "Actions: Button";
  open("hitbox_actions");
  // Drawing writes the clamped offset back into the session, so later scrolling starts from a
  // position that exists.
  EXPECT_EQ(session.hitbox_actions_scroll, c.clamped);
  EXPECT_EQ(label("ha_title"), "Actions: Button");
  EXPECT_EQ(count(hit_kind::HA_DEL), c.last_row - c.first_row + 1);
  for (int row = 1; row <= 10; ++row) {
    const std::string id = std::to_string(row - 1);
    const bool shown = row >= c.first_row && row <= c.last_row;
    // The id is the action's index in the whole list, not its place on screen, so Del refers to
    // the same action however far the list is scrolled.
    EXPECT_EQ(box(hit_kind::HA_DEL, id) != nullptr, shown) << row;
    if (!shown) continue;
    // Rows are placed relative to the first one shown: with first_row 3, row 5 lies 2 * 42 = 84
    // pixels below the top.
    const double ry = HA_TOP + (row - c.first_row) * 42;
    EXPECT_EQ(label("ha_label" + id), std::to_string(row) + ". [Click] Change State -> S" + std::to_string(row));
    EXPECT_TRUE(same_box(box(hit_kind::HA_DEL, id), HA_X1 - 92, ry, HA_X1 - 16, ry + 36)) << row;
  }
  // An arrow's text and its hit box must come and go together; otherwise there would be a visible
  // button that does nothing, or an invisible one that takes presses.
  EXPECT_EQ(label("ha_upt") == "^", c.up);
  EXPECT_EQ(label("ha_dnt") == "v", c.down);
  EXPECT_EQ(box(hit_kind::HA_SCROLL_UP, "up") != nullptr, c.up);
  EXPECT_EQ(box(hit_kind::HA_SCROLL_DOWN, "dn") != nullptr, c.down);
}
// Ten actions less seven visible rows allow an offset of 3 at most, so 9 becomes 3. A negative
// offset is left as stored, but the rows are drawn as for 0.
INSTANTIATE_TEST_SUITE_P(Scroll, HitboxActionsScrollTest,
                         ::testing::Values(HaScrollCase{"top", 0, 0, 1, 7, false, true},
                                           HaScrollCase{"middle", 2, 2, 3, 9, true, true},
                                           HaScrollCase{"past_the_end", 9, 3, 4, 10, true, false},
                                           HaScrollCase{"negative", -5, -5, 1, 7, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arrows overlap the right end of the Del buttons and are added later, so they win there. At
// HA_X1 - 30 the press goes to the arrow, while at HA_X1 - 80 it reaches Del, whose id is 1
// because the list is scrolled by one.
TEST_F(ModalTest, HitboxActionsScrollButtonsTakeThePressOverDel) {
  session.hitbox_actions_draft = navigate_actions(10);
  session.hitbox_actions_scroll = 1;
  open("hitbox_actions");
  EXPECT_TRUE(same_box(box(hit_kind::HA_SCROLL_UP, "up"), HA_X1 - 44, HA_TOP - 4, HA_X1 - 16, HA_TOP + 22));
  EXPECT_TRUE(same_box(box(hit_kind::HA_SCROLL_DOWN, "dn"), HA_X1 - 44, HA_BOT - 28, HA_X1 - 16, HA_BOT));
  EXPECT_EQ(hits.hit(HA_X1 - 30, HA_TOP + 10)->kind, hit_kind::HA_SCROLL_UP);
  const HitBox* del = hits.hit(HA_X1 - 80, HA_TOP + 10);
  ASSERT_TRUE(del);
  EXPECT_EQ(del->kind, hit_kind::HA_DEL);
  EXPECT_EQ(del->id, "1");
  // Seven rows down, this point is 282 pixels below the top: inside the last Del button (252 to
  // 288) and also inside the down arrow (272 to 300).
  EXPECT_EQ(hits.hit(HA_X1 - 30, HA_TOP + 6 * 42 + 30)->kind, hit_kind::HA_SCROLL_DOWN);
  // Between the rows and outside the dialog the backdrop takes the press.
  EXPECT_EQ(hits.hit(HA_X0 + 100, HA_TOP + 38)->kind, hit_kind::HA_BACKDROP);
  EXPECT_EQ(hits.hit(10, 10)->kind, hit_kind::HA_BACKDROP);
}

// The cut applies to the label before the row number is put in front, so the number does not use
// up any of its length. The entry that is not an object reads as an empty action would, not as
// Unknown, which the label function gives for such JSON itself.
TEST_F(ModalTest, HitboxActionsRowsCutLongLabelsAndReadNonMappings) {
  const std::string state(60 - 25, 's');  // "[Click] Change State -> " is 24 characters
  session.hitbox_actions_draft = {Json{{"type", "navigate"}, {"to_state", state}}, Json("junk"),
                                  Json{{"type", "set_variable"}, {"variable", "Score"}, {"value", 0}}};
  open("hitbox_actions");
  const std::string full = "[Click] Change State -> " + state;
  ASSERT_EQ(full.size(), 59u);
  EXPECT_EQ(label("ha_label0"), "1. " + full.substr(0, 47) + "...");
  EXPECT_EQ(label("ha_label1"), "2. [Click] action");
  EXPECT_EQ(label("ha_label2"), "3. [Click] Set Score = 0");
  EXPECT_EQ(label("ha_del1t"), "Del");
  EXPECT_EQ(key_of("ha_del1"), "modal:close_red");
  EXPECT_EQ(key_of("ha_row1"), "modal:btn");
}

// A text and its shortened form, used for both the action rows and the texture names.
struct CutCase {
  std::string in, out;
};
class HitboxActionRowTextTest : public ::testing::TestWithParam<CutCase> {};
// Up to 48 characters pass unchanged; a longer label keeps 47 and gains three dots, so the result
// is 50 long. The accented rows take two bytes per character and would be cut too early, or in
// mid-character, if bytes were counted.
TEST_P(HitboxActionRowTextTest, CutsByCodePoints) {
  EXPECT_EQ(detail::hitbox_action_row_text(GetParam().in), GetParam().out);
}
// Needed because the string constructor that repeats a char cannot repeat a character of several
// bytes.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
INSTANTIATE_TEST_SUITE_P(Labels, HitboxActionRowTextTest,
                         ::testing::Values(CutCase{std::string(48, 'a'), std::string(48, 'a')},
                                           CutCase{std::string(49, 'a'), std::string(47, 'a') + "..."},
                                           CutCase{std::string(60, 'a'), std::string(47, 'a') + "..."},
                                           CutCase{repeat("\u00e9", 48), repeat("\u00e9", 48)},
                                           CutCase{repeat("\u00e9", 49), repeat("\u00e9", 47) + "..."}));

// ---- texture browser ---------------------------------------------------------------------------

constexpr double TX_X0 = 1600, TX_Y0 = 459.2, TX_X1 = 2240, TX_Y1 = 979.2;
// The list area is 412 pixels high, which holds 15 entries at a pitch of 26.
constexpr double TX_TOP = TX_Y0 + 52, TX_BOT = TX_Y1 - 56;

std::vector<std::string> asset_paths(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("assets/tex" + std::to_string(i) + ".png");
  return out;
}

// The (none) entry is shown even without paths and is not counted in the hint. Backdrop, corner
// button and footer button take the first, second and last places in the stack, as in the actions
// list.
TEST_F(ModalTest, TextureBrowserWithNoPathsShowsNone) {
  open("texture_browser");
  EXPECT_EQ(label("tex_title"), "Textures");
  EXPECT_EQ(label("tex_hint"), "0 assets  |  click to apply  |  (none) = solid color");
  EXPECT_EQ(label("tex_label0"), "(none)");
  EXPECT_TRUE(same_box(box(hit_kind::TEX_NONE, "none"), TX_X0 + 12, TX_TOP, TX_X1 - 40, TX_TOP + 24));
  EXPECT_EQ(count(hit_kind::TEX_PICK), 0);
  EXPECT_EQ(count(hit_kind::TEX_SCROLL_UP) + count(hit_kind::TEX_SCROLL_DOWN), 0);
  EXPECT_EQ(hits.boxes.front().kind, hit_kind::TEX_BACKDROP);
  EXPECT_TRUE(same_box(&hits.boxes[1], TX_X1 - 44, TX_Y0 + 10, TX_X1 - 12, TX_Y0 + 42));
  EXPECT_EQ(hits.boxes[1].kind, hit_kind::TEX_CLOSE);
  EXPECT_TRUE(same_box(&hits.boxes.back(), TX_X1 - 100, TX_Y1 - 48, TX_X1 - 16, TX_Y1 - 16));
  EXPECT_EQ(hits.boxes.back().kind, hit_kind::TEX_CLOSE);
  EXPECT_EQ(key_of("tex_close"), "modal:accent");
}

// The purpose is matched without regard to case. It picks both the hint and the default title; the
// second drawing shows that a title set in the session replaces the default and that an empty
// purpose restores the background hint.
TEST_F(ModalTest, TextureBrowserForTheCreateToolTitlesAndHintsItsPurpose) {
  session.texture_browser_purpose = "Create_Texture";
  session.texture_browser_paths = asset_paths(3);
  open("texture_browser");
  EXPECT_EQ(label("tex_title"), "Pick texture");
  EXPECT_EQ(label("tex_hint"), "3 assets  |  click to set place default  |  (none) = clear");
  session.modal_title = "Background";
  session.texture_browser_purpose.clear();  // empty reads as the background
  draw();
  EXPECT_EQ(label("tex_title"), "Background");
  EXPECT_EQ(label("tex_hint"), "3 assets  |  click to apply  |  (none) = solid color");
}

// A stored offset, the value expected after drawing, and which arrows must be visible.
struct TexScrollCase {
  const char* name;
  int stored, clamped;
  bool up, down;
};
class TextureBrowserScrollTest : public ModalTest, public ::testing::WithParamInterface<TexScrollCase> {};

TEST_P(TextureBrowserScrollTest, TwentyPathsShowFifteenEntries) {
  const TexScrollCase& c = GetParam();
  session.texture_browser_paths = asset_paths(20);
  session.texture_browser_scroll = c.stored;
  open("texture_browser");
  EXPECT_EQ(session.texture_browser_scroll, c.clamped);
  // A negative offset stays in the session but is drawn as 0, so the expected rows are worked out
  // from the raised value.
  const int first = std::max(0, c.clamped);
  // Entry 0 is (none) and entry a is path a - 1, so twenty paths make 21 entries.
  for (int a = 0; a <= 20; ++a) {
    const bool shown = a >= first && a < first + 15;
    const std::string row = "tex_label" + std::to_string(a);
    EXPECT_EQ(!label(row).empty(), shown) << a;
    if (!shown || a == 0) continue;
    EXPECT_EQ(label(row), "tex" + std::to_string(a - 1) + ".png");
    const double y = TX_TOP + (a - first) * 26;
    EXPECT_TRUE(same_box(box(hit_kind::TEX_PICK, std::to_string(a - 1)), TX_X0 + 12, y, TX_X1 - 40, y + 24)) << a;
  }
  EXPECT_EQ(box(hit_kind::TEX_NONE, "none") != nullptr, first == 0);
  // The (none) entry takes up a row like the others: at the top there are 14 paths and (none), and
  // when scrolled down 15 paths.
  EXPECT_EQ(count(hit_kind::TEX_PICK) + count(hit_kind::TEX_NONE), 15);
  EXPECT_EQ(label("tex_upt") == "^", c.up);
  EXPECT_EQ(label("tex_dnt") == "v", c.down);
  // A missing box makes same_box false, so this line checks both the arrow's presence and its
  // place.
  EXPECT_EQ(same_box(box(hit_kind::TEX_SCROLL_UP, "up"), TX_X1 - 36, TX_TOP, TX_X1 - 12, TX_TOP + 22), c.up);
  EXPECT_EQ(same_box(box(hit_kind::TEX_SCROLL_DOWN, "dn"), TX_X1 - 36, TX_BOT - 24, TX_X1 - 12, TX_BOT - 2), c.down);
}
// The largest offset is 21 entries less 15 rows, which is 6; 50 is therefore cut to 6, where the
// down arrow disappears.
INSTANTIATE_TEST_SUITE_P(Scroll, TextureBrowserScrollTest,
                         ::testing::Values(TexScrollCase{"top", 0, 0, false, true},
                                           TexScrollCase{"past_the_end", 50, 6, true, false},
                                           TexScrollCase{"negative", -3, -3, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Offset 6 plus the fourth row gives entry 9, and with (none) as entry 0 that is path 8. The label
// is named after the entry while the hit id is the path index, so the two differ by one.
TEST_F(ModalTest, TextureBrowserFourthRowScrolledBySixPicksPathEight) {
  session.texture_browser_paths = asset_paths(20);
  session.texture_browser_scroll = 6;
  open("texture_browser");
  const HitBox* h = hits.hit(TX_X0 + 100, TX_TOP + 3 * 26 + 12);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, hit_kind::TEX_PICK);
  EXPECT_EQ(h->id, "8");
  EXPECT_EQ(label("tex_label9"), "tex8.png");
  // The gap between two rows belongs to the backdrop.
  EXPECT_EQ(hits.hit(TX_X0 + 100, TX_TOP + 25)->kind, hit_kind::TEX_BACKDROP);
}

class TextureBrowserLabelTest : public ::testing::TestWithParam<CutCase> {};
// Both kinds of slash separate folders, also when mixed, and a path ending in a slash gives an
// empty name. The limit is 48 characters as for action rows, but a longer name keeps 45, so with
// the dots it is 48 long.
TEST_P(TextureBrowserLabelTest, FileNameWithoutFolders) {
  EXPECT_EQ(detail::texture_browser_label(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Paths, TextureBrowserLabelTest,
    ::testing::Values(CutCase{"assets/ui/bg.png", "bg.png"}, CutCase{"assets\\ui\\bg.png", "bg.png"},
                      CutCase{"assets\\ui/mixed.png", "mixed.png"}, CutCase{"plain.png", "plain.png"},
                      CutCase{"folder/", ""}, CutCase{"a/" + std::string(48, 'n'), std::string(48, 'n')},
                      CutCase{"a/" + std::string(60, 'n'), std::string(45, 'n') + "..."},
                      CutCase{"a\\" + repeat("\u00fc", 49), repeat("\u00fc", 45) + "..."}));

// ---- Settings ----------------------------------------------------------------------------------

TEST_F(ModalTest, SettingsBoxesShareTheChromeTargetsRectangles) {
  open("settings");
  const Rect pr = model::settings_modal_rect();
  // Fixes the panel rectangle in plain numbers, since the literal positions further down depend on
  // it.
  ASSERT_EQ(pr, (Rect{1640, 820, 560, 520}));
  chrome::ChromeDrawLists chrome_lists;
  // The chrome dialog registers its own targets here, and these are the reference for the sprite
  // dialog's boxes.
  chrome::detail::register_settings_hits(chrome_lists, chrome::ChromeState{});
  int compared = 0;
  for (const chrome::HitTarget& t : chrome_lists.hits) {
    const HitBox* b = nullptr;
    for (const HitBox& h : hits.boxes) {
      // The three colour fields share one kind, so they are told apart by index, which the sprite
      // box holds as text in its id. The other kinds occur once in this dialog.
      if (h.kind == t.kind && (t.kind != hit_kind::SETTINGS_FIELD || h.id == std::to_string(t.index))) b = &h;
    }
    ASSERT_TRUE(b) << t.kind << " " << t.index;
    EXPECT_TRUE(same_box(b, t.rect.x, t.rect.y, t.rect.x1(), t.rect.y1())) << t.kind << " " << t.index;
    ++compared;
  }
  EXPECT_EQ(compared, 14);
  // The loop runs from chrome targets to sprite boxes; the equal count shows that the sprite
  // dialog has no additional box that the loop would have missed. The literal rectangles below
  // catch a shift made in both dialogs at once.
  EXPECT_EQ(static_cast<int>(hits.boxes.size()), 14);
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_BG_MODE_COLOR, "c"), 1818, 888, 1898, 918));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_FIELD, "2"), 1818, 958, 1874, 988));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_BG_SWATCH, "sw"), 2024, 958, 2068, 988));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_BG_OPEN_RGB, "fade"), 2078, 958, 2178, 988));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_BG_TEXTURE_FIELD, "path"), 1818, 1028, 2178, 1058));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_OK, "ok"), 2000, 1292, 2080, 1324));
  EXPECT_TRUE(same_box(box(hit_kind::SETTINGS_CANCEL, "cancel"), 2100, 1292, 2180, 1324));
  // The lookup gives an index into the parallel sprite arrays, and the panel's quad must span the
  // model's rectangle: 1640 + 560 = 2200 and 820 + 520 = 1340.
  const auto bg = quad("set_bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ((ModalBox{sprites.x0[*bg], sprites.y0[*bg], sprites.x1[*bg], sprites.y1[*bg]}),
            (ModalBox{1640, 820, 2200, 1340}));
}

// The later box wins a press, so the backdrop has to come first or it would cover the controls.
// Changing the order of registration changes which box answers where two overlap.
TEST_F(ModalTest, SettingsBoxesStackInTheirOrder) {
  open("settings");
  std::vector<std::string> order;
  for (const HitBox& b : hits.boxes) order.push_back(b.kind + ":" + b.id);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "settings_backdrop:backdrop", "settings_close:close", "settings_bg_mode_color:c",
                       "settings_bg_mode_texture:t", "settings_field:2", "settings_field:3", "settings_field:4",
                       "settings_bg_swatch:sw", "settings_bg_open_rgb:fade", "settings_bg_texture_field:path",
                       "settings_bg_texture_browse:b", "settings_bg_texture_clear:c", "settings_ok:ok",
                       "settings_cancel:cancel"}));
  EXPECT_EQ(label("set_title"), "Settings");
  EXPECT_EQ(label("set_sub"), "Scene background (line Select is on the Line create row)");
  // Fields 2, 3 and 4 are the red, green and blue channels.
  EXPECT_EQ(label("set_ch_l2") + label("set_ch_l3") + label("set_ch_l4"), "RGB");
  EXPECT_EQ(label("set_fadet"), "Fade...");
  EXPECT_EQ(label("set_browset"), "Browse");
  EXPECT_EQ(label("set_cleart"), "Clear");
  EXPECT_EQ(key_of("set_ok"), "modal:accent");
  EXPECT_EQ(key_of("set_cancel"), "modal:btn");
  EXPECT_EQ(key_of("set_x"), "modal:close_red");
  // This point is inside the panel but on no control, so the press falls through to the backdrop's
  // box. Whoever handles that kind has to allow for presses inside the dialog.
  EXPECT_EQ(hits.hit(1700, 1200)->kind, hit_kind::SETTINGS_BACKDROP);
}

// A draft colour on the 0 to 255 scale, the texts of its three fields, and the whole-number colour
// of the swatch.
struct SettingsValueCase {
  const char* name;
  std::array<double, 3> bg;
  std::array<const char*, 3> shown;
  std::array<int, 3> swatch;
};
class SettingsValueTest : public ModalTest, public ::testing::WithParamInterface<SettingsValueCase> {};

TEST_P(SettingsValueTest, FieldsShowTheDraftAndTheSwatchItsRoundedColour) {
  const SettingsValueCase& c = GetParam();
  session.settings_draft_scene_bg_255 = c.bg;
  open("settings");
  // Channel i is drawn in field i + 2, and its text is the draft value without rounding or
  // clamping.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(label("set_field" + std::to_string(i + 2) + "t"), c.shown[i]) << i;
  EXPECT_EQ(key_of("set_sw"), "modal:set_sw_live");
  const std::vector<std::uint8_t>& sw = *bank.get("modal:set_sw_live").rgba;
  ASSERT_GE(sw.size(), 4u);
  EXPECT_EQ((std::array<int, 3>{sw[0], sw[1], sw[2]}), c.swatch);
}
// The swatch rounds halves to the even neighbour: 140.5 gives 140, 141.5 gives 142 and 148.5 gives
// 148. It also clamps to 0..255, while the field shows the raw number. The 1e300 row needs the
// clamp before the conversion to int, because converting a double outside the range of int is
// undefined.
INSTANTIATE_TEST_SUITE_P(
    Drafts, SettingsValueTest,
    ::testing::Values(SettingsValueCase{"default", {140, 140, 148}, {"140", "140", "148"}, {140, 140, 148}},
                      SettingsValueCase{"fraction_blue", {140, 140, 148.5}, {"140", "140", "148.5"}, {140, 140, 148}},
                      SettingsValueCase{"half_to_even", {140.5, 141.5, 0.25}, {"140.5", "141.5", "0.25"}, {140, 142, 0}},
                      SettingsValueCase{"out_of_range", {-20, 300, 1e300}, {"-20", "300", "1e+300"}, {0, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing channel is drawn as 140 in the swatch, but the chrome's field value reads it as 0:
// field 4 would be the third element of a list that has two.
TEST_F(ModalTest, SettingsSwatchPadsAShortDraftWith140) {
  const std::array<double, 2> two{10, 20};
  EXPECT_EQ(detail::settings_swatch_rgb(two), (std::array<int, 3>{10, 20, 140}));
  EXPECT_EQ(detail::settings_swatch_rgb({}), (std::array<int, 3>{140, 140, 140}));
  EXPECT_EQ(chrome::detail::settings_field_value(std::span<const double>(two), 4), 0.0);
}

// The swatch replaces the texture under a fixed key. A key made from the colour would add a
// texture for each colour tried, so the bank's size must stay the same across the redraw.
TEST_F(ModalTest, SettingsSwatchTextureFollowsTheDraftUnderOneKey) {
  open("settings");
  const std::size_t keys = bank.size();
  session.settings_draft_scene_bg_255 = {10, 200, 30};
  draw();
  EXPECT_EQ(bank.size(), keys);
  const std::vector<std::uint8_t>& sw = *bank.get("modal:set_sw_live").rgba;
  EXPECT_EQ((std::array<int, 3>{sw[0], sw[1], sw[2]}), (std::array<int, 3>{10, 200, 30}));
}

// The mode buttons follow the draft's mode, and in texture mode the colour is labelled as a
// fallback.
TEST_F(ModalTest, SettingsTextureModeAndFadeHighlight) {
  open("settings");
  EXPECT_EQ(key_of("set_mode_c"), "modal:accent");
  EXPECT_EQ(key_of("set_mode_t"), "modal:btn");
  EXPECT_EQ(label("set_color_l"), "Color");
  EXPECT_EQ(key_of("set_fade"), "modal:btn");

  session.settings_draft_scene_bg_mode = "texture";
  ColorSpec fade;
  // Two different stops, red to blue, make this spec a fade, which is what lights the Fade button.
  fade.stops = {{1, 0, 0}, {0, 0, 1}};
  session.settings_draft_scene_bg_color_spec = fade;
  draw();
  EXPECT_EQ(key_of("set_mode_c"), "modal:btn");
  EXPECT_EQ(key_of("set_mode_t"), "modal:accent");
  EXPECT_EQ(label("set_color_l"), "Fallback color");
  EXPECT_EQ(key_of("set_fade"), "modal:accent");

  // The button goes back to plain although a spec is still stored, so the highlight depends on the
  // spec being a fade and not on its presence.
  session.settings_draft_scene_bg_color_spec = ColorSpec::solid({1, 0, 0});
  draw();
  EXPECT_EQ(key_of("set_fade"), "modal:btn");
}

// A highlighted channel is not yet being typed into: field 3 turns accent, but without an active
// edit there is no caret.
TEST_F(ModalTest, SettingsHighlightedChannelIsTheOnlyAccentField) {
  session.settings_field = 3;
  open("settings");
  EXPECT_EQ(key_of("set_field2"), "modal:btn");
  EXPECT_EQ(key_of("set_field3"), "modal:accent");
  EXPECT_EQ(key_of("set_field4"), "modal:btn");
  EXPECT_EQ(caret_quads(), 0u);
}

// The stored path, whether it is being edited, the text typed so far, and what the field must
// show.
struct PathCase {
  const char* name;
  std::string draft;
  bool edited;
  std::string buffer;
  std::string shown;
};
class SettingsPathTest : public ModalTest, public ::testing::WithParamInterface<PathCase> {};

// During an edit the typed text replaces the stored path even when it is empty, so edit_empty
// shows the placeholder although the draft holds bg.png. The path field turns accent while edited
// but, unlike the channels, has no caret.
TEST_P(SettingsPathTest, PathFieldText) {
  const PathCase& c = GetParam();
  session.settings_draft_scene_bg_texture = c.draft;
  if (c.edited) begin_edit(session, "settings_bg_texture", c.buffer);
  open("settings");
  EXPECT_EQ(label("set_patht"), c.shown);
  EXPECT_EQ(key_of("set_path"), c.edited ? "modal:accent" : "modal:btn");
  EXPECT_EQ(caret_quads(), 0u);
}
// Exactly 40 characters: 19 for the folders, 17 of x and 4 for the extension. The field drops the
// first 7 and puts three dots in front, so the end of the path with the file name stays readable.
const std::string P40 = "assets/backgrounds/" + std::string(17, 'x') + ".png";
INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(PathCase{"empty", "", false, "", "(none - Browse)"},
                      PathCase{"short", "bg.png", false, "", "bg.png"},
                      PathCase{"forty", P40, false, "", "..." + P40.substr(7)},
                      PathCase{"edit_empty", "bg.png", true, "", "(none - Browse)"},
                      PathCase{"edit_long", "", true, P40, "..." + P40.substr(7)}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one key press from edit to picture: begin_edit puts the caret after 14, insert_char
// makes it 145, mark_edit_dirty flags the dialog, and drawing shows the buffer instead of the
// draft value.
TEST_F(ModalTest, SettingsTypingInAChannelRedrawsWithBufferAndCaret) {
  session.modal = "settings";
  begin_edit(session, "settings_field:4", "14");
  // Flags set so far are dropped, so the check below can be met only by what follows, the typing
  // and the marking.
  clear_dirty(session);
  insert_char(session, "5");
  mark_edit_dirty(session);
  ASSERT_TRUE(session.dirty.contains(std::string(MODAL)));
  draw();
  EXPECT_EQ(label("set_field4t"), "145");
  EXPECT_EQ(key_of("set_field4"), "modal:accent");
  EXPECT_EQ(key_of("set_field3"), "modal:btn");
  EXPECT_GT(caret_quads(), 0u);
}

}  // namespace
}  // namespace morlo::sprites
