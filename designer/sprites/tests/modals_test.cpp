// designer/sprites/tests/modals_test.cpp — the dialog layer's redraw: wiping, the generic frame with
// its Points and Export bodies, the RGB Values and Layers dialogs in the chrome's rectangles, their
// draft write-backs and the captured-image fallback, read back from the quads and hit boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "designer/chrome/layers_modal.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "designer/sprites/tests/glyph_atlas_fixture.h"
#include "designer/sprites/tests/modal_fixture.h"
#include "tests/support/png_writer.h"

namespace morlo::sprites {
namespace {

using fixtures::DH;
using fixtures::DW;
using fixtures::ModalTest;
using Rgb255 = scene::Rgb255;

// ---- frame and dispatch ------------------------------------------------------------------------

class NoDialogTest : public ModalTest, public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(NoDialogTest, WipesEveryDialogQuadAndKind) {
  // One box of each dialog kind is planted, so a kind that the wipe misses stays in the list and
  // fails the size check below.
  for (std::string_view k : MODAL_KINDS) hits.add(0, 0, 10, 10, k, "x");
  hits.add(0, 0, 10, 10, hit_kind::LIST_ROW, "keep");
  // These two quads differ in layer and tag prefix; the dialog's one has to go and the strip's one
  // has to survive both draws.
  sprites.append("k", 0, 0, 1, 1, LAYER_MODAL, "ui:modal:old");
  sprites.append("k", 0, 0, 1, 1, LAYER_UI, "ui:bot:keep");
  // Opening a real dialog first means the closing draw has to remove everything a dialog adds,
  // beyond the planted box and quad.
  session.modal = "rgb";
  draw();
  session.modal = GetParam();
  draw();
  // Even the area around the dialog, which would cancel on a press, must be gone, or a closed
  // dialog would go on swallowing presses.
  ASSERT_EQ(hits.boxes.size(), 1u);
  EXPECT_EQ(hits.boxes[0].id, "keep");
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites.tag[0], "ui:bot:keep");
}
// An unset name and an empty one both mean that no dialog is open.
INSTANTIATE_TEST_SUITE_P(Closed, NoDialogTest, ::testing::Values(std::nullopt, std::string()));

// The x values are absolute design units. Cancel's right edge is not listed because the test
// derives it as 16 units inside the frame.
struct FrameCase {
  std::string name;
  std::string title;
  ModalBox frame;
  double ok0, ok1, cancel0;
  std::string ok_label, shown_title;
};

class FrameTest : public ModalTest, public ::testing::WithParamInterface<FrameCase> {};

// Opens a dialog by name and reads its frame, its two buttons and its texts back from the quads
// and hit boxes.
TEST_P(FrameTest, SizeButtonsAndTitle) {
  const FrameCase& c = GetParam();
  session.modal_title = c.title;
  open(c.name);
  const auto bg = quad("bg");
  ASSERT_TRUE(bg);
  // Exact comparison works because these frames fall on whole numbers; the Points dialogs, whose
  // top can be 395.12, need EXPECT_FLOAT_EQ.
  EXPECT_EQ((ModalBox{sprites.x0[*bg], sprites.y0[*bg], sprites.x1[*bg], sprites.y1[*bg]}), c.frame);
  EXPECT_EQ(sprites.tex_key[*bg], "modal:panel");
  const HitBox* ok = box(hit_kind::MODAL_OK, c.name);
  const HitBox* cancel = box(hit_kind::MODAL_CANCEL, c.name);
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->x0, c.ok0);
  EXPECT_EQ(ok->x1, c.ok1);
  EXPECT_EQ(cancel->x0, c.cancel0);
  EXPECT_EQ(cancel->x1, c.frame.x1 - 16);
  // The buttons are 32 high with a margin of 16 under them: for a frame ending at 964 that is 916
  // to 948.
  EXPECT_EQ(ok->y0, c.frame.y1 - 48);
  EXPECT_EQ(ok->y1, c.frame.y1 - 16);
  EXPECT_EQ(key_of("ok"), "modal:accent");
  EXPECT_EQ(key_of("cancel"), "modal:btn");
  EXPECT_EQ(label("okt"), c.ok_label);
  EXPECT_EQ(label("cancelt"), "Cancel");
  // An empty title falls back to the dialog's name, as the "foo" case shows.
  EXPECT_EQ(label("title"), c.shown_title);
  // Outside the dialog the backdrop cancels.
  const HitBox* out = hits.hit(20, 20);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, hit_kind::MODAL_CANCEL);
  // The id tells this box from the Cancel button, which has the same kind but carries the dialog's
  // name.
  EXPECT_EQ(out->id, "backdrop");
}
// "foo" and "about" share the plain 420 x 320 frame, so a name without a body of its own still
// gets a working dialog. Export is 520 x 220, centred at (2160 - 220) / 2 = 970, and its "Confirm"
// needs a plate 100 wide where "OK" has 80.
INSTANTIATE_TEST_SUITE_P(
    Names, FrameTest,
    ::testing::Values(FrameCase{"foo", "", {1710, 644, 2130, 964}, 2130 - 186, 2130 - 106, 2130 - 90, "OK", "foo"},
                      FrameCase{"export", "Export Game", {1660, 970, 2180, 1190}, 2180 - 210, 2180 - 110, 2180 - 100,
                                "Confirm", "Export Game"},
                      FrameCase{"about", "About", {1710, 644, 2130, 964}, 1944, 2024, 2040, "OK", "About"}));

TEST_F(ModalTest, ExportBodyLines) {
  open("export");
  EXPECT_EQ(label("ex0"), "Create a folder named after this Game with:");
  // The two leading blanks survive because each character's tag carries its index: the first quad
  // has index 2, and the reader fills 0 and 1 with spaces.
  EXPECT_EQ(label("ex1"), "  - textures (baked objects) + hitboxes");
  EXPECT_EQ(label("ex4"), "Folder is written next to the editor (or Desktop).");
  const auto i = sprites.find_tag("ui:modal:ex0:0");
  ASSERT_TRUE(i);
  // Text has a layer of its own, apart from the plates, so it does not depend on the order in
  // which quads are appended.
  EXPECT_EQ(sprites.layer[*i], LAYER_MODAL_TEXT);
  EXPECT_EQ(sprites.y0[*i], 970 + 52);
}

// ---- Points ------------------------------------------------------------------------------------

struct PointsCase {
  // One Points draft with the dialog it should lead to. The label names the generated test, and
  // point_rows counts the "Point N:" lines.
  std::string label;
  scene::OrderedDraft draft;
  std::string kind;
  double w, h;
  int point_rows;
};

class PointsSizeTest : public ModalTest, public ::testing::WithParamInterface<PointsCase> {};

// Checks that the keys of the draft and the dialog's kind decide the size, and that the frame is
// placed from that size.
TEST_P(PointsSizeTest, DialogSizedByTheDraft) {
  const PointsCase& c = GetParam();
  session.points_draft = c.draft;
  session.modal_kind = c.kind;
  open("points");
  const auto bg = quad("bg");
  ASSERT_TRUE(bg);
  EXPECT_FLOAT_EQ(sprites.x1[*bg] - sprites.x0[*bg], c.w);
  EXPECT_FLOAT_EQ(sprites.y1[*bg] - sprites.y0[*bg], c.h);
  EXPECT_EQ(sprites.x0[*bg], (DW - c.w) / 2);
  // The top takes 0.22 of the free height, but at least 40: 395.12 for a height of 364, 403.04 for
  // 328 and 413.6 for 280.
  EXPECT_FLOAT_EQ(sprites.y0[*bg], std::max(40.0, (DH - c.h) * 0.22));
  int rows = 0;
  // A row that was not drawn reads back as an empty text, so trying 20 indexes counts the rows
  // without knowing how many to expect.
  for (int i = 0; i < 20; ++i) rows += label("pl" + std::to_string(i)).empty() ? 0 : 1;
  EXPECT_EQ(rows, c.point_rows);
  // Holds for the empty draft as well: the All field does not depend on there being a value.
  EXPECT_TRUE(box(hit_kind::MODAL_FIELD, "All"));
}
// Coordinate keys give the wide dialog of 640, other keys the key and value list of 420.
// "triangle" has coordinates for two points only, yet shows three rows because of its kind.
INSTANTIATE_TEST_SUITE_P(
    Drafts, PointsSizeTest,
    ::testing::Values(
        PointsCase{"point", {{"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}, {"size_x", 5}, {"size_y", 6}, {"n", 2}}, "",
                   640, 364, 2},
        PointsCase{"padding", {{"Up", 4}, {"Down", 5}, {"Left", 6}, {"Right", 7}}, "", 420, 328, 0},
        PointsCase{"triangle", {{"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}}, "triangle", 640, 364, 3},
        PointsCase{"empty", {}, "", 420, 280, 0}),
    [](const auto& info) { return info.param.label; });

// Drawing changes the draft here: the missing point is stored in the session with zeros, so later
// edits find the keys x2 and y2.
TEST_F(ModalTest, TriangleDraftGetsItsThirdPointWrittenBack) {
  session.points_draft = {{"x0", 10}, {"y0", 20}, {"x1", 30}, {"y1", 40}};
  session.modal_kind = "triangle";
  open("points");
  EXPECT_EQ(session.points_draft.at("x2"), 0);
  EXPECT_EQ(session.points_draft.at("y2"), 0);
  EXPECT_EQ(session.points_draft.at("n"), 3);
  // Tags count from 0 and the shown text from 1, so the row tagged pl2 reads "Point 3:".
  EXPECT_EQ(label("pl2"), "Point 3:");
  EXPECT_EQ(label("valt:x2"), "0");
  EXPECT_EQ(label("valt:x1"), "30");
  const HitBox* y1 = box(hit_kind::MODAL_FIELD, "y1");
  ASSERT_TRUE(y1);
  // (3840 - 640) / 2 = 1600, which puts the y1 field at 1980 to 2080 and its plus button at 2122
  // to 2152.
  const double x0 = (DW - 640) / 2;
  EXPECT_EQ(y1->x0, x0 + 380);
  EXPECT_EQ(y1->x1, x0 + 480);
  const HitBox* plus = nullptr;
  for (const HitBox& b : hits.boxes) {
    // The minus and plus buttons share kind and id, so box() would return whichever comes first;
    // the data tells them apart.
    if (b.kind == hit_kind::MODAL_STEP && b.id == "y1" && b.data == "+") plus = &b;
  }
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->x0, x0 + 480 + 42);
  EXPECT_EQ(plus->x1, x0 + 480 + 72);
}

TEST_F(ModalTest, KeyValueRowsAllFieldAndItsEdit) {
  // Keys with a leading underscore stay in the draft but get no row.
  session.points_draft = {{"Up", 4}, {"Down", 5.5}, {"_hidden", 9}};
  session.editing_text = true;
  // The part after "modal:" is the draft key, so this edit belongs to the Down row alone and Up
  // goes on showing its value.
  session.edit_target = "modal:Down";
  session.edit_buffer = "12";
  session.edit_caret = 1;
  open("points");
  const double x0 = (DW - 420) / 2;
  EXPECT_EQ(label("kl:Up"), "Up");
  EXPECT_EQ(label("valt:Up"), "4");
  EXPECT_EQ(label("valt:Down"), "12");  // the edit buffer, not the value
  EXPECT_FALSE(box(hit_kind::MODAL_FIELD, "_hidden"));
  // All starts from the first value filled in, and the rows keep that order.
  EXPECT_EQ(label("valt:All"), "4");
  const auto up = quad("kl:Up:0"), down = quad("kl:Down:0");
  ASSERT_TRUE(up && down);
  EXPECT_LT(sprites.y0[*up], sprites.y0[*down]);
  const HitBox* all_minus = nullptr;
  for (const HitBox& b : hits.boxes) {
    if (b.kind == hit_kind::MODAL_STEP && b.id == "All" && b.data == "-") all_minus = &b;
  }
  ASSERT_TRUE(all_minus);
  // The dialog starts at 1710, so the minus button of All spans 1996 to 2026.
  EXPECT_EQ(all_minus->x0, x0 + 286);
  EXPECT_EQ(all_minus->x1, x0 + 316);
  EXPECT_GT(caret_quads(), 0u);
}

// A draft and the text its All field should show before anything is typed into it.
struct AllFieldCase {
  std::string label;
  scene::OrderedDraft draft;
  std::string kind;
  std::string all;
};

class PointsAllFieldTest : public ModalTest, public ::testing::WithParamInterface<AllFieldCase> {};

TEST_P(PointsAllFieldTest, AllShowsTheFirstValueFilledIn) {
  session.points_draft = GetParam().draft;
  session.modal_kind = GetParam().kind;
  open("points");
  EXPECT_EQ(label("valt:All"), GetParam().all);
}
// The draft's own order decides, not the alphabet or the type of key: "size_first" gives 5
// although x0 exists. Underscore keys and the count n are passed over, so "hidden_first" skips 9
// and 3 and gives 7.
INSTANTIATE_TEST_SUITE_P(
    Drafts, PointsAllFieldTest,
    ::testing::Values(
        AllFieldCase{"padding", {{"Up", 4}, {"Down", 5}, {"Left", 6}, {"Right", 7}}, "", "4"},
        AllFieldCase{"points", {{"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}, {"size_x", 5}, {"size_y", 6}, {"n", 2}},
                     "", "1"},
        AllFieldCase{"size_first", {{"size_x", 5}, {"size_y", 6}, {"x0", 1}, {"y0", 2}, {"n", 1}}, "", "5"},
        AllFieldCase{"hidden_first", {{"_keys", 9}, {"n", 3}, {"Right", 7}, {"Up", 4}}, "", "7"}),
    [](const auto& info) { return info.param.label; });

// ---- RGB Values --------------------------------------------------------------------------------

TEST_F(ModalTest, RgbGeometryIsTheChromePickers) {
  // Two stops are set so that the drawn dialog matches the layout computed for a count of 2 below.
  session.rgb_fade_stops = {{1, 2, 3}, {4, 5, 6}};
  open("rgb");
  const chrome::RgbPickerBody body = chrome::rgb_picker_body_rects(model::rgb_picker_rect(), 2);
  const auto fields = chrome::rgb_channel_fields(body.header);
  // A missing box gives false instead of a crash. The edges are compared exactly, so the dialog
  // has to use the chrome's rectangles without rounding.
  auto same = [](const HitBox* b, const model::Rect& r) {
    return b && b->x0 == r.x && b->y0 == r.y && b->x1 == r.x1() && b->y1 == r.y1();
  };
  for (int ch = 0; ch < 3; ++ch) EXPECT_TRUE(same(box(hit_kind::RGB_FIELD, std::to_string(ch)), fields[ch]));
  // The plane and the strip are given as fixed numbers, so a change in the chrome's layout fails
  // here, whereas the checks against body would move along with it.
  EXPECT_TRUE(same(box(hit_kind::RGB_HS_PLANE, "plane"), model::Rect{1332, 630, 1138, 1002}));
  EXPECT_TRUE(same(box(hit_kind::RGB_V_STRIP, "strip"), model::Rect{2480, 630, 28, 1002}));
  EXPECT_TRUE(same(box(hit_kind::RGB_FADE_STOP_ADD, "add"), body.fade.stop_add));
  EXPECT_TRUE(same(box(hit_kind::RGB_FADE_STOP, "1"), body.fade.stops[1]));
  for (std::size_t i = 0; i < FADE_DIRECTIONS.size(); ++i) {
    // A direction box carries the direction's name as its id, while its place comes from the index
    // in FADE_DIRECTIONS.
    EXPECT_TRUE(same(box(hit_kind::RGB_FADE_DIR, FADE_DIRECTIONS[i]), body.fade.dirs[i]));
  }
  const HitBox& last = hits.boxes.back();  // the close box lies on top of everything
  EXPECT_EQ(last.kind, hit_kind::MODAL_CANCEL);
  EXPECT_TRUE(same(&last, body.header.close));
  const HitBox* all = box(hit_kind::RGB_FIELD, "all");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->x0, 1850);
  EXPECT_EQ(all->x1, 1920);
}

struct AllCase {
  Rgb255 draft;
  std::string shown;
};
class RgbAllTest : public ModalTest, public ::testing::WithParamInterface<AllCase> {};
TEST_P(RgbAllTest, AllFieldShowsTheCommonChannel) {
  session.rgb_draft = GetParam().draft;
  open("rgb");
  // The expected text goes through drawn() because the test atlas may lack the dash; it then reads
  // back as blanks, which are trimmed to nothing.
  EXPECT_EQ(label("rgb_allt"), drawn(GetParam().shown));
}
// Equal channels show their number, 0 included; a single differing channel is enough for the dash.
INSTANTIATE_TEST_SUITE_P(Drafts, RgbAllTest,
                         ::testing::Values(AllCase{{77, 77, 77}, "77"}, AllCase{{77, 78, 77}, "\u2014"},
                                           AllCase{{0, 0, 0}, "0"}));

// A stop list and a selected index before drawing, then the list, the ringed stop and the delete
// button's plate expected after it.
struct StopCase {
  std::vector<Rgb255> stops;
  int stop_i;
  std::vector<Rgb255> after;
  int ringed;
  std::string del_key;
};
class RgbStopTest : public ModalTest, public ::testing::WithParamInterface<StopCase> {};
TEST_P(RgbStopTest, SelectedStopTakesTheDraft) {
  const StopCase& c = GetParam();
  session.rgb_draft = {9, 99, 199};
  session.rgb_fade_stops = c.stops;
  session.rgb_fade_stop_i = c.stop_i;
  open("rgb");
  // The draw itself stores the draft in the selected stop, so the session's list is compared and
  // not just the picture.
  EXPECT_EQ(session.rgb_fade_stops, c.after);
  EXPECT_EQ(count(hit_kind::RGB_FADE_STOP), static_cast<int>(c.after.size()));
  const chrome::RgbPickerBody body =
      chrome::rgb_picker_body_rects(model::rgb_picker_rect(), static_cast<int>(c.after.size()));
  const auto ring = quad("rgb_ring_t");
  ASSERT_TRUE(ring);
  // The ring starts 2 units outside the swatch it surrounds.
  EXPECT_EQ(sprites.x0[*ring], body.fade.stops[c.ringed].x - 2);
  EXPECT_EQ(key_of("rgb_del"), c.del_key);
  // The selected stop's swatch shows the draft rounded down to multiples of 8: 9 gives 8, 99 gives
  // 96 and 199 gives 192.
  EXPECT_EQ(key_of("rgb_stop" + std::to_string(c.ringed)), "swq:8,96,192");
}
// An empty list becomes one stop made from the draft. Indexes outside the list are pulled to its
// ends: 5 of three stops selects 2, and -3 selects 0. The delete plate has the accent when there
// is more than one stop.
INSTANTIATE_TEST_SUITE_P(
    Stops, RgbStopTest,
    ::testing::Values(StopCase{{}, 0, {{9, 99, 199}}, 0, "modal:btn"},
                      StopCase{{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 5, {{1, 1, 1}, {2, 2, 2}, {9, 99, 199}}, 2,
                               "modal:accent"},
                      StopCase{{{1, 1, 1}, {2, 2, 2}}, 0, {{9, 99, 199}, {2, 2, 2}}, 0, "modal:accent"},
                      StopCase{{{1, 1, 1}, {2, 2, 2}}, -3, {{9, 99, 199}, {2, 2, 2}}, 0, "modal:accent"}));

TEST_F(ModalTest, SwatchesAreQuantisedButThePreviewIsExact) {
  session.rgb_draft = {255, 0, 130};
  open("rgb");
  EXPECT_EQ(key_of("rgb_stop0"), "swq:248,0,128");
  EXPECT_EQ(key_of("rgb_grad"), "swq:248,0,128");  // fade off: the draft's swatch
  EXPECT_EQ(key_of("rgb_prev"), "modal:rgb_prev_live");
  // An exact colour has no swatch key to share, so it is written into one live texture, and its
  // first pixel must hold 255, 0, 130 unrounded.
  const Texture& prev = bank.get("modal:rgb_prev_live");
  EXPECT_EQ((std::vector<int>{(*prev.rgba)[0], (*prev.rgba)[1], (*prev.rgba)[2]}), (std::vector<int>{255, 0, 130}));
}

TEST_F(ModalTest, FadeGradientOnlyWithTwoStopsAndFadeOn) {
  session.rgb_fade_enabled = true;
  session.rgb_draft = {255, 0, 0};
  open("rgb");
  // Fade is on, but the empty list has just become one stop, and a gradient needs two.
  EXPECT_EQ(key_of("rgb_grad"), "swq:248,0,0");  // one stop: flat
  EXPECT_EQ(key_of("rgb_fade"), "modal:accent");
  EXPECT_EQ(key_of("rgb_solid"), "modal:btn");
  session.rgb_fade_stops = {{255, 0, 0}, {0, 0, 255}};
  session.rgb_fade_dir = "v_rev";
  draw();
  EXPECT_EQ(key_of("rgb_grad"), "modal:fade_grad_live");
  const Texture& g = bank.get("modal:fade_grad_live");
  ASSERT_EQ(g.w, 128);
  ASSERT_EQ(g.h, 4);
  EXPECT_GT((*g.rgba)[0], 250);          // left column red
  // Four bytes a pixel: byte 0 is the first pixel's red, and 127 * 4 + 2 is the blue of the last
  // pixel in the top row.
  EXPECT_GT((*g.rgba)[127 * 4 + 2], 250);  // right column blue, whatever the direction
  // Index 3 is v_rev and index 2 is v. Their buttons are told apart by the plate, since the icon
  // key names the family "v" for the reversed direction too.
  EXPECT_EQ(key_of("rgb_dir3"), "modal:accent");
  EXPECT_EQ(key_of("rgb_dir2"), "modal:btn");
  EXPECT_EQ(key_of("rgb_dir3i"), "fade_ic:v");
}

TEST_F(ModalTest, DirectionIconsDrawTheirFamilies) {
  // Icons are 32 x 32 with four bytes a pixel, so this reads the alpha of one pixel: for x 5, y 5
  // that is byte (5 * 32 + 5) * 4 + 3 = 663.
  auto ink = [&](std::string_view key, int x, int y) { return (*bank.get(key).rgba)[(y * 32 + x) * 4 + 3] == 255; };
  const std::string h = detail::ensure_fade_dir_icon(bank, "h_rev");
  EXPECT_EQ(h, "fade_ic:h");
  EXPECT_TRUE(ink(h, 5, 5) && ink(h, 7, 26) && ink(h, 24, 16) && !ink(h, 8, 16) && !ink(h, 4, 16));
  const std::string v = detail::ensure_fade_dir_icon(bank, "v");
  EXPECT_TRUE(ink(v, 16, 5) && ink(v, 16, 26) && !ink(v, 16, 8));
  // A name outside the known directions falls back to the diagonal icon.
  const std::string d = detail::ensure_fade_dir_icon(bank, "anything");
  EXPECT_EQ(d, "fade_ic:d");
  EXPECT_TRUE(ink(d, 5, 5) && ink(d, 13, 5) && ink(d, 5, 13) && !ink(d, 13, 13) && ink(d, 26, 26) && ink(d, 18, 26));
  // Unlike h_rev, this direction has a picture of its own, the diagonal mirrored left to right:
  // the ink at x 5 and 13 in the top row moves to 26 and 18.
  const std::string r = detail::ensure_fade_dir_icon(bank, "d_rev");
  EXPECT_TRUE(ink(r, 26, 5) && ink(r, 18, 5) && ink(r, 5, 26) && !ink(r, 5, 5));
}

// The states of the dialog image on disk: no file, a readable picture, or a file that is not a
// picture.
enum class Shell { missing, valid, undecodable };
class RgbShellTest : public ModalTest, public ::testing::WithParamInterface<Shell> {};
// Draws the RGB dialog with each state of the image and checks that exactly one look appears, the
// picture or the drawn frame with its texts, while the hit boxes stay in place.
TEST_P(RgbShellTest, ShellOrDrawnChrome) {
  const std::filesystem::path dir = env_.path() / "assets";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / RGB_SHELL_FILE;
  if (GetParam() == Shell::valid) {
    // A half-transparent white pixel over the dialog colour, an opaque one, and a clear one.
    const std::vector<std::uint8_t> px = {255, 255, 255, 128, 10, 20, 30, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(morlo::testing::write_png(file, 2, 2, px));
  } else if (GetParam() == Shell::undecodable) {
    std::ofstream(file) << "not an image";
  }
  ::testing::internal::CaptureStdout();
  open("rgb");
  // The second draw shows that the message is not repeated: the console checks below accept a
  // single line for both draws.
  draw();
  const std::string console = ::testing::internal::GetCapturedStdout();
  const bool shell = GetParam() == Shell::valid;
  // A missing or unreadable image is the developer's affair: one console line, nothing in the dialog.
  if (GetParam() == Shell::undecodable) {
    EXPECT_TRUE(console.starts_with("[modal] dialog image ")) << console;
    EXPECT_NE(console.find(" unreadable: "), std::string::npos) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
  } else if (GetParam() == Shell::missing) {
    EXPECT_EQ(console, "[modal] dialog image " + file.string() + " not found: plain frame shown\n");
  } else {
    EXPECT_EQ(console, "");
  }
  EXPECT_EQ(quad("rgb_shell").has_value(), shell);
  EXPECT_EQ(quad("ok").has_value(), !shell);
  EXPECT_EQ(quad("close").has_value(), !shell);
  // With the picture in place no title, letters or button texts are drawn over it.
  EXPECT_EQ(label("title"), shell ? "" : "RGB Values");
  EXPECT_FALSE(quad("hint:").has_value());
  EXPECT_EQ(label("letterG"), shell ? "" : "G");
  EXPECT_EQ(label("okt"), shell ? "" : "OK");
  EXPECT_EQ(label("cancelt"), shell ? "" : "Cancel");
  if (shell) {
    const Texture& t = bank.get("modal:rgb_shell");
    const std::vector<std::uint8_t>& b = *t.rgba;
    // The image is laid over the dialog colour 41, 41, 48 when it is loaded: (255 * 128 + 41 *
    // 127) / 255 is 148 for red and 151 for blue, with 1 allowed for rounding. The result is
    // opaque.
    EXPECT_NEAR(b[0], (255 * 128 + 41 * 127) / 255, 1);
    EXPECT_NEAR(b[2], (255 * 128 + 48 * 127) / 255, 1);
    EXPECT_EQ(b[3], 255);
    // An opaque pixel passes through unchanged, and the clear one after it becomes the plain
    // dialog colour with full alpha.
    EXPECT_EQ((std::vector<int>{b[4], b[5], b[6], b[7]}), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ((std::vector<int>{b[8], b[9], b[10], b[11]}), (std::vector<int>{41, 41, 48, 255}));
  } else {
    // The drawn OK plate sits exactly on the OK hit box.
    const HitBox* ok = box(hit_kind::MODAL_OK, "rgb");
    const auto plate = quad("ok");
    ASSERT_TRUE(ok && plate);
    EXPECT_EQ(sprites.x0[*plate], ok->x0);
    EXPECT_EQ(sprites.y1[*plate], ok->y1);
  }
  // The hit boxes are there either way.
  EXPECT_TRUE(box(hit_kind::MODAL_OK, "rgb"));
  EXPECT_EQ(count(hit_kind::MODAL_CANCEL), 2);
}
INSTANTIATE_TEST_SUITE_P(Files, RgbShellTest, ::testing::Values(Shell::missing, Shell::valid, Shell::undecodable));

TEST_F(ModalTest, OnlyTheEditedChannelShowsTheBufferAndCaret) {
  session.rgb_draft = {10, 20, 30};
  session.editing_text = true;
  // The number after "modal:rgb_" is the channel, so the buffer stands in for green while red and
  // blue keep showing the draft.
  session.edit_target = "modal:rgb_1";
  session.edit_buffer = "25";
  session.edit_caret = 1;
  open("rgb");
  EXPECT_EQ(label("rgb_ft0"), "10");
  EXPECT_EQ(label("rgb_ft1"), "25");
  EXPECT_EQ(label("rgb_ft2"), "30");
  const auto fields = chrome::rgb_channel_fields(chrome::rgb_picker_body_rects(model::rgb_picker_rect(), 1).header);
  ASSERT_EQ(caret_quads(), 1u);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    if (!sprites.tag[i].starts_with("ui:modal:caret")) continue;
    // Staying between the edges of field 1 shows that the caret belongs to the edited channel and
    // not to a neighbour.
    EXPECT_GT(sprites.x0[i], fields[1].x);
    EXPECT_LT(sprites.x1[i], fields[1].x1());
    EXPECT_EQ(sprites.layer[i], LAYER_MODAL_TEXT);
  }
  // The All field shows the edit buffer but never the caret.
  session.edit_target = "modal:rgb_all";
  session.edit_buffer = "7";
  draw();
  EXPECT_EQ(label("rgb_allt"), "7");
  EXPECT_EQ(caret_quads(), 0u);
}

TEST_F(ModalTest, PlaneIsSharedAndLiveTexturesKeepTheirKeys) {
  session.rgb_draft = {0, 255, 0};
  open("rgb");
  const std::size_t textures = bank.size();
  const Texture& plane = bank.get("modal:hsv_plane_256x256");
  // Comparing addresses, not contents: the bank has to hold the very buffer the chrome's builder
  // hands out, so the 256 x 256 plane is not computed or copied again for this dialog.
  EXPECT_EQ(plane.rgba.get(), chrome::detail::build_hsv_plane_rgba(256, 256).get());
  // 120 and 1 are the hue and saturation of the pure green draft, which the strip is built from.
  EXPECT_EQ(bank.get("modal:hsv_strip_live").rgba.get(),
            chrome::detail::build_hsv_value_strip_rgba(8, 256, 120, 1).get());
  const auto cross = quad("rgb_cross_h");
  ASSERT_TRUE(cross);
  const chrome::RgbPickerBody body = chrome::rgb_picker_body_rects(model::rgb_picker_rect(), 1);
  const chrome::HsvMarkers m = chrome::hsv_markers(body.grid, body.vstrip, {120, 1, 1});
  // The horizontal bar of the cross starts 8 units left of the marker's centre and 1 above it.
  EXPECT_FLOAT_EQ(sprites.x0[*cross], m.cx - 8);
  EXPECT_FLOAT_EQ(sprites.y0[*cross], m.cy - 1);
  EXPECT_EQ(sprites.layer[*cross], LAYER_MODAL_TEXT);
  // Grey drafts share the swatch key "swq:0,0,0" after the first, so only the hue moves: no new keys.
  const engine::PixelBuffer first_strip = bank.get("modal:hsv_strip_live").rgba;
  session.rgb_draft = {0, 0, 0};
  draw();
  const std::size_t after_black = bank.size();
  // Values 1 to 7 all round down to 0, so seven redraws reuse the black swatch and the bank must
  // not grow.
  for (int v = 1; v < 8; ++v) {
    session.rgb_draft = {v, 0, 0};  // hue 0, saturation 1: still the black swatch
    draw();
  }
  EXPECT_EQ(bank.size(), after_black);
  EXPECT_LE(after_black, textures + 1);  // the one new swatch
  EXPECT_NE(bank.get("modal:hsv_strip_live").rgba.get(), first_strip.get());
  // The bank hands back the same texture object as before the redraws, so the reference taken at
  // the start is still good.
  EXPECT_EQ(&bank.get("modal:hsv_plane_256x256"), &plane);
  EXPECT_EQ(plane.rgba.get(), chrome::detail::build_hsv_plane_rgba(256, 256).get());
}

// ---- Layers ------------------------------------------------------------------------------------

TEST_F(ModalTest, EmptyLayerListShowsOneDefaultLayer) {
  // The count is set wrong on purpose of the check: the draw replaces it with the length of the
  // colour list, at least 1.
  session.layers_draft = 5;
  open("layers");
  EXPECT_EQ(session.layers_draft, 1);
  EXPECT_EQ(label("lay_valt"), "1");
  EXPECT_EQ(count(hit_kind::LAYERS_SWATCH), 1);
  // In steps of 8, 0.35 * 255 = 89 gives 88, 0.55 gives 140 and so 136, and 0.95 gives 242 and so
  // 240.
  EXPECT_EQ(key_of("lay_sw0"), "swq:88,136,240");  // (0.35, 0.55, 0.95) quantised
  const auto bg = quad("lay_bg");
  ASSERT_TRUE(bg);
  EXPECT_EQ((ModalBox{sprites.x0[*bg], sprites.y0[*bg], sprites.x1[*bg], sprites.y1[*bg]}),
            (ModalBox{1560, 912, 2280, 1248}));
  EXPECT_EQ(label("lay_title"), "Triangle Layers");
}

TEST_F(ModalTest, LayersGeometryIsTheChromeDialogs) {
  // One colour more than the dialog can show, so the cap of 12 is reached in the count, its text
  // and the swatches.
  session.layers_colors_draft.assign(13, ColorSpec::solid({1, 0, 0}));
  session.layers_shape = "textbox";
  open("layers");
  EXPECT_EQ(session.layers_draft, 12);
  EXPECT_EQ(label("lay_valt"), "12");
  EXPECT_EQ(count(hit_kind::LAYERS_SWATCH), 12);
  EXPECT_EQ(count(hit_kind::LAYERS_GAP_FIELD), 11);  // the list has no gaps, so no All gaps row
  EXPECT_EQ(label("lay_title"), "Text Layers");
  const chrome::TriRgbLayout lay = chrome::detail::tri_rgb_layout(chrome::detail::tri_rgb_modal_rect(12), 12);
  auto same = [](const HitBox* b, const model::Rect& r) {
    return b && b->x0 == r.x && b->y0 == r.y && b->x1 == r.x1() && b->y1 == r.y1();
  };
  EXPECT_TRUE(same(box(hit_kind::LAYERS_SWATCH, "11"), lay.rows[11].swatch));
  // Gap 10 sits in row 11: a gap's field belongs to the layer after it, which is why twelve layers
  // have eleven.
  EXPECT_TRUE(same(box(hit_kind::LAYERS_GAP_FIELD, "10"), *lay.rows[11].gap_fr));
  EXPECT_TRUE(same(box(hit_kind::LAYERS_OK, "layers"), lay.ok));
  EXPECT_TRUE(same(box(hit_kind::LAYERS_CLOSE, "layers"), lay.close));
  EXPECT_TRUE(same(box(hit_kind::LAYERS_COUNT_INC, "layers"), lay.count_inc));
  EXPECT_EQ(hits.boxes.back().kind, hit_kind::LAYERS_CANCEL);
  // The fields are drawn although the gap list is empty, each missing gap taking the default of
  // 20.
  EXPECT_EQ(label("lay_gap0t"), "20");
}

// A gap list and a layer count with the texts expected in the All gaps field and in the first gap
// field.
struct GapCase {
  std::vector<double> gaps;
  int layers;
  std::string all;  // empty: no All gaps row
  std::string first_gap;
};
class LayersGapTest : public ModalTest, public ::testing::WithParamInterface<GapCase> {};
TEST_P(LayersGapTest, GapTexts) {
  const GapCase& c = GetParam();
  session.layers_colors_draft.assign(c.layers, ColorSpec::solid({0, 0, 0}));
  session.layers_gaps_draft = c.gaps;
  open("layers");
  // An empty expected text doubles as the sign that the All gaps row must be absent.
  EXPECT_EQ(box(hit_kind::LAYERS_GAP_FIELD, "all") != nullptr, !c.all.empty());
  EXPECT_EQ(label("lay_allt"), drawn(c.all));
  EXPECT_EQ(label("lay_gap0t"), c.first_gap);
}
// The All gaps row needs two gaps in the list, however many layers there are: three layers without
// gaps have none. Numbers are shown short, so 3.0000001 reads "3" and 2.5 keeps its decimal.
INSTANTIATE_TEST_SUITE_P(Gaps, LayersGapTest,
                         ::testing::Values(GapCase{{20, 20, 20}, 4, "20", "20"}, GapCase{{20, 10}, 3, "\u2014", "20"},
                                           GapCase{{20}, 2, "", "20"}, GapCase{{2.5}, 2, "", "2.5"},
                                           GapCase{{3.0000001}, 2, "", "3"}, GapCase{{}, 3, "", "20"}));

TEST_F(ModalTest, FadeLayerShowsItsFirstStopQuantised) {
  ColorSpec fade;
  fade.stops = {{1.0, 0.0, 0.5}, {0, 0, 1}};
  session.layers_colors_draft = {ColorSpec::solid({0, 1, 0}), fade};
  session.layers_focus = 1;
  open("layers");
  // The half in the first stop is 127.5, which comes out as 128 and so stays 128 in steps of 8,
  // while 255 drops to 248.
  EXPECT_EQ(key_of("lay_sw1"), "swq:248,0,128");
  EXPECT_EQ(key_of("lay_sw0"), "swq:0,248,0");
  EXPECT_EQ(label("lay_swt1"), "RGB");
  const chrome::TriRgbLayout lay = chrome::detail::tri_rgb_layout(chrome::detail::tri_rgb_modal_rect(2), 2);
  const auto ring = quad("lay_ring_l");
  ASSERT_TRUE(ring);
  // The ring follows layers_focus, which is 1 here, and starts 2 units outside that row's swatch.
  EXPECT_EQ(sprites.x0[*ring], lay.rows[1].swatch.x - 2);
  EXPECT_EQ(sprites.y0[*ring], lay.rows[1].swatch.y - 2);
}

TEST_F(ModalTest, EditedGapIsHotWithTheCaret) {
  session.layers_colors_draft.assign(3, ColorSpec::solid({0, 0, 0}));
  session.layers_gaps_draft = {5, 6};
  session.editing_text = true;
  session.edit_target = "modal:layers_gap_0";
  session.edit_buffer = "55";
  session.edit_caret = 2;
  // The focus is on another layer than the edited gap, so the ring and the hot field must show at
  // the same time without replacing each other.
  session.layers_focus = 2;  // ringed after the hot field was drawn
  open("layers");
  EXPECT_EQ(key_of("lay_ring_t"), "modal:accent");
  EXPECT_EQ(key_of("lay_ring_r"), "modal:accent");
  EXPECT_EQ(key_of("lay_gap0"), "modal:btn_hot");
  EXPECT_EQ(key_of("lay_gap1"), "modal:btn");
  EXPECT_EQ(label("lay_gap0t"), "55");
  EXPECT_EQ(label("lay_gap1t"), "6");
  // The gaps 5 and 6 differ, so the All gaps field has the dash, whether or not the test atlas can
  // draw it.
  EXPECT_EQ(label("lay_allt"), drawn("\u2014"));
  EXPECT_EQ(caret_quads(), 1u);
}

// ---- the dialog above the strip ----------------------------------------------------------------

TEST_F(ModalTest, OkOfTheColourDialogWinsOverTheStripBelowIt) {
  model::EditorModel model;
  model::EditorSettings settings;
  model::EditorState& state = fixtures::sample_states(model);
  for (int i = 0; i < 5; ++i) fixtures::add_object(state, "Rect " + std::to_string(i), model::KIND_RECTANGLE);
  // The dialog is drawn before the strip. If draw_bottom simply put its boxes at the end of the
  // list, they would lie above the dialog and take its presses.
  open("rgb");
  draw_bottom(sprites, glyphs, bank, model, settings, session, hits);
  // A strip row lies under the press as well, so the order of the list decides.
  bool row_under = false;
  for (const HitBox& b : hits.boxes) row_under = row_under || (b.kind == hit_kind::LIST_ROW && b.contains(2350, 1650));
  // Without a row under this point the checks below would pass even with the wrong order, so the
  // test stops here if the layout moves.
  ASSERT_TRUE(row_under);
  const HitBox* top = hits.hit(2350, 1650);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->kind, hit_kind::MODAL_OK);
  EXPECT_EQ(top->id, "rgb");
}

}  // namespace
}  // namespace morlo::sprites
