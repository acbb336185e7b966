// designer/chrome/tests/chrome_dialogs_test.cpp — the chrome's RGB Values and Layers dialogs: the order
// and fields of their targets, what each control is drawn as, edits shown in their fields, and that
// drawing never writes the state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/chrome/layers_modal.h"
#include "designer/chrome/rgb_picker.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/editor_layout.h"

namespace morlo::chrome {
namespace {

using testing::fill_of;
using testing::focused;
using testing::hits_of;
using testing::same_color;
using testing::texts_in;

// Flattens the targets to their kinds in registration order, so a single comparison catches a
// missing, extra or swapped target. A bare count would miss a swap.
std::vector<std::string> kinds(const ChromeDrawLists& lists) {
  std::vector<std::string> out;
  for (const HitTarget& h : lists.hits) out.push_back(h.kind);
  return out;
}

// Filled rectangles strictly inside r and narrower than it: the slices of a gradient.
int slices_in(const ChromeDrawLists& lists, const Rect& r) {
  // The bounds are inclusive, so a slice may touch the edges of r. The strict width test drops r
  // itself and also a box inset by one unit on each side, which is exactly r.w - 2 wide. A flat
  // fill of either size therefore counts as zero slices.
  int n = 0;
  for (const auto& e : lists.rectangles) {
    // Outlines are skipped, and so are entries without both corners, which the next test
    // dereferences.
    if (!e.fill || !e.corner_0 || !e.corner_3) continue;
    if (e.corner_0->x >= r.x && e.corner_3->x <= r.x1() && e.corner_0->y >= r.y && e.corner_3->y <= r.y1() &&
        e.corner_3->x - e.corner_0->x < r.w - 2) {
      ++n;
    }
  }
  return n;
}

// A null rectangle or one without a colour gives false, so the result of fill_of can be passed
// straight in: a box that was not drawn fails the expectation instead of crashing the test.
bool is_color(const engine::RectangleOptions* r, const Rgb& want) {
  return r && r->color && same_color(*r->color, want);
}

Rgb rgb01(const Rgb255& c) { return detail::rgb255_to_01(c); }

// A dialog's targets and picture for the fixture's state.
template <void (*Register)(ChromeDrawLists&, const ChromeState&),
          void (*Draw)(ChromeDrawLists&, const ChromeState&, scene::TextEditController*)>
class DialogTest : public testing::SyntheticAtlasTest {
 protected:
  // Registers targets into a fresh list, apart from the picture that draw() makes. Tests compare
  // both against the same layout rectangles, which is how a target that drifts from its drawn box
  // shows up.
  ChromeDrawLists hits() const {
    ChromeDrawLists d;
    Register(d, state);
    return d;
  }
  // A null edit means that no field is being edited. With a controller, drawing may move the
  // session's position and font, so tests read edit.session after this call and not before it.
  ChromeDrawLists draw(scene::TextEditController* edit = nullptr) {
    ChromeDrawLists d;
    Draw(d, state, edit);
    return d;
  }
  // Belongs to one test: gtest builds a new fixture object for each test and each parameter, so a
  // test sets just the fields it cares about and the rest keep their defaults.
  ChromeState state;
};

using RgbPickerTest = DialogTest<detail::register_rgb_picker_hits, detail::draw_rgb_picker>;
using LayersTest = DialogTest<detail::register_tri_rgb_hits, detail::draw_tri_rgb_modal>;

// stop_targets is the number of stop swatches expected, which differs from stops.size() when the
// list is empty: no stops still give one target.
struct HitOrderCase {
  std::vector<Rgb255> stops;
  int stop_targets;
};
class RgbPickerHitOrderTest : public RgbPickerTest, public ::testing::WithParamInterface<HitOrderCase> {};

// The positions used below follow from this order: 0 backdrop, 1 to 3 channels, 4 OK, 5 Cancel, 6
// close, 7 solid, 8 fade, 9 to 14 directions, then n stops from 15. Add, delete, plane and strip
// follow at 15 + n to 18 + n, so three stops put the plane at 20. A target inserted anywhere
// shifts every later index.
TEST_P(RgbPickerHitOrderTest, TargetsInOrderWithTheirFields) {
  state.rgb_fade_stops = GetParam().stops;
  state.rgb_draft = {10, 200, 30};
  const ChromeDrawLists d = hits();
  const int n = GetParam().stop_targets;
  std::vector<std::string> want = {"rgb_picker_backdrop", "rgb_field",       "rgb_field",      "rgb_field",
                                   "rgb_picker_ok",       "rgb_picker_cancel", "rgb_picker_close", "rgb_fade_solid",
                                   "rgb_fade_enable"};
  for (int i = 0; i < 6; ++i) want.push_back("rgb_fade_dir");
  for (int i = 0; i < n; ++i) want.push_back("rgb_fade_stop");
  for (const char* k : {"rgb_fade_stop_add", "rgb_fade_stop_del", "rgb_hs_plane", "rgb_v_strip"}) want.push_back(k);
  EXPECT_EQ(kinds(d), want);

  // The layout is asked for with the same n as the expected targets, because the number of stops
  // moves the add button and whatever is placed after it.
  const RgbPickerBody b = rgb_picker_body_rects(std::nullopt, n);
  EXPECT_EQ(d.hits[0].rect, (Rect{0, 0, 3840, 2160}));
  const auto fields = rgb_channel_fields(b.header);
  for (int ch = 0; ch < 3; ++ch) {
    const HitTarget& f = d.hits[1 + ch];
    EXPECT_EQ(f.rect, fields[ch]);
    EXPECT_EQ(f.index, ch);
    EXPECT_EQ(f.edit_kind, "rgb_channel");
    // The edit text comes from the draft, here 10, 200 and 30, and not from the stops, which hold
    // other numbers in two of the cases.
    EXPECT_EQ(f.edit_text, std::to_string(state.rgb_draft[ch]));
    EXPECT_EQ(f.text_x, fields[ch].x + 8);
    EXPECT_EQ(f.text_y, fields[ch].y + 6);
    EXPECT_EQ(f.font_size, 14);
  }
  // OK and Cancel are checked against literal coordinates, so a change of the layout function
  // alone cannot move them unnoticed.
  EXPECT_EQ(d.hits[4].rect, (Rect{2320, 1640, 80, 28}));
  EXPECT_EQ(d.hits[5].rect, (Rect{2420, 1640, 80, 28}));
  EXPECT_EQ(d.hits[6].rect, b.header.close);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.hits[9 + i].name, FADE_DIRECTIONS[i]);
    EXPECT_EQ(d.hits[9 + i].rect, b.fade.dirs[i]);
  }
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(d.hits[15 + i].index, i);
    EXPECT_EQ(d.hits[15 + i].rect, b.fade.stops[i]);
  }
  EXPECT_EQ(d.hits[15 + n].rect, b.fade.stop_add);
  // Stops are 32 units apart and the add button follows the last one: x is 1368 for one stop and
  // 1332 + 36 + 64 = 1432 for three.
  EXPECT_EQ(d.hits[15 + n].rect.x, 1332 + 36 + 32 * (n - 1));
  EXPECT_EQ(d.hits[17 + n].rect, b.grid);
  EXPECT_EQ(d.hits[18 + n].rect, b.vstrip);
  // A press on the plane is the plane's even though the backdrop lies under it.
  EXPECT_EQ(hit_target_at(d, 1400, 700)->kind, "rgb_hs_plane");
  // The backdrop is target 0 and covers both points, so the lookup cannot simply take the first
  // target that contains the point. Here nothing else lies under it, and the backdrop answers.
  EXPECT_EQ(hit_target_at(d, 100, 100)->kind, "rgb_picker_backdrop");
}
INSTANTIATE_TEST_SUITE_P(Cases, RgbPickerHitOrderTest,
                         ::testing::Values(HitOrderCase{{}, 1}, HitOrderCase{{{1, 2, 3}}, 1},
                                           HitOrderCase{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 3}));

// A case needs both the fade switch and at least two stops to expect slices; the remaining cases
// each break one of these conditions.
struct PreviewCase {
  bool fade_on;
  std::vector<Rgb255> stops;
  int slices;  // 0: the flat draft colour
};
class RgbPickerPreviewTest : public RgbPickerTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(RgbPickerPreviewTest, GradientOnlyForAFadeOfTwoOrMoreStops) {
  state.rgb_fade_enabled = GetParam().fade_on;
  state.rgb_fade_stops = GetParam().stops;
  state.rgb_draft = {200, 40, 10};
  const ChromeDrawLists d = draw();
  // The layout needs at least one stop, so an empty list is raised to 1, in line with the single
  // swatch the dialog shows for it.
  const Rect p = rgb_picker_body_rects(std::nullopt, static_cast<int>(std::max<size_t>(1, state.rgb_fade_stops.size())))
                     .fade.preview;
  EXPECT_EQ(slices_in(d, p), GetParam().slices);
  // The flat preview is filled one unit inside its border. When slices are expected this box must
  // be absent, since a flat fill left over them would hide the gradient while the slice count
  // still passed.
  const auto* flat = fill_of(d, p.inset(1, 1, 1, 1));
  if (GetParam().slices == 0) {
    EXPECT_TRUE(is_color(flat, rgb01(state.rgb_draft)));
  } else {
    EXPECT_EQ(flat, nullptr);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, RgbPickerPreviewTest,
                         ::testing::Values(PreviewCase{true, {{0, 0, 0}, {255, 255, 255}}, 160},
                                           PreviewCase{true, {{0, 0, 0}, {9, 9, 9}, {255, 255, 255}}, 160},
                                           PreviewCase{true, {{0, 0, 0}}, 0}, PreviewCase{true, {}, 0},
                                           PreviewCase{false, {{0, 0, 0}, {255, 255, 255}}, 0}));

// The reversed direction is deliberate: the preview still runs from the first stop on the left to
// the last on the right. The selected stop shows the draft, so the draft is set to that stop's own
// white, which keeps the ramp running from black to white.
TEST_F(RgbPickerTest, GradientSlicesRunLeftToRightThroughTheStops) {
  state.rgb_fade_enabled = true;
  state.rgb_fade_dir = "h_rev";
  state.rgb_fade_stops = {{0, 0, 0}, {255, 255, 255}};
  state.rgb_fade_stop_i = 1;
  state.rgb_draft = {255, 255, 255};
  const ChromeDrawLists d = draw();
  const Rect p = rgb_picker_body_rects(std::nullopt, 2).fade.preview;
  std::vector<const engine::RectangleOptions*> slices;
  // Slices are picked out by their exact height, one unit inside the preview at top and bottom,
  // and are kept in drawing order, so front() is the leftmost and back() the rightmost.
  for (const auto& e : d.rectangles) {
    if (e.fill && e.corner_0 && e.corner_0->x >= p.x && e.corner_3->x <= p.x1() && e.corner_0->y == p.y + 1 &&
        e.corner_3->y == p.y1() - 1) {
      slices.push_back(&e);
    }
  }
  ASSERT_EQ(slices.size(), 160u);
  EXPECT_EQ(slices.front()->corner_0->x, p.x);
  EXPECT_EQ(slices.back()->corner_3->x, p.x1());
  // Each colour is sampled at the middle of its slice: slice 0 of 160 gives 0.5 / 160 = 0.003125
  // and slice 159 gives 0.996875. Sampling at the edges would give 0 and 1 and fail here.
  EXPECT_NEAR(slices.front()->color->r, 0.5 / 160, 1e-9);
  EXPECT_NEAR(slices.back()->color->r, 159.5 / 160, 1e-9);
}

// stop_i is the raw index in the state and ringed the swatch expected to show it. An index outside
// the list is clamped to its ends: with three stops, 5 selects 2 and -3 selects 0.
struct StopSelectCase {
  int stop_i;
  int ringed;
};
class RgbPickerStopTest : public RgbPickerTest, public ::testing::WithParamInterface<StopSelectCase> {};

TEST_P(RgbPickerStopTest, SelectedStopIsRingedAndShowsTheDraft) {
  state.rgb_fade_stops = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  state.rgb_fade_stop_i = GetParam().stop_i;
  state.rgb_draft = {77, 66, 55};
  // Taken before drawing, both to supply the stored stop colours and to prove afterwards that the
  // state was left alone.
  const ChromeState before = state;
  const ChromeDrawLists d = draw();
  const RgbFadeLayout f = rgb_picker_body_rects(std::nullopt, 3).fade;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(focused(d, f.stops[i]), i == GetParam().ringed) << "stop " << i;
    // The selected swatch shows the draft in place of its stored colour, so a colour being edited
    // is visible before it is written back to the stop. The other two keep their stored colours.
    const Rgb want = i == GetParam().ringed ? rgb01(state.rgb_draft) : rgb01(before.rgb_fade_stops[i]);
    EXPECT_TRUE(is_color(fill_of(d, f.stops[i]), want)) << "stop " << i;
  }
  // The drawing works on a copy: the state keeps its stops and index.
  EXPECT_EQ(state.rgb_fade_stops, before.rgb_fade_stops);
  EXPECT_EQ(state.rgb_fade_stop_i, before.rgb_fade_stop_i);
  EXPECT_EQ(state.rgb_draft, before.rgb_draft);
}
INSTANTIATE_TEST_SUITE_P(Cases, RgbPickerStopTest,
                         ::testing::Values(StopSelectCase{0, 0}, StopSelectCase{1, 1}, StopSelectCase{2, 2},
                                           StopSelectCase{5, 2}, StopSelectCase{-3, 0}));

// With an empty stop list the draft stands in as stop 0, and that lone swatch is ringed as the
// selected one.
TEST_F(RgbPickerTest, NoStopsShowOneSwatchOfTheDraft) {
  state.rgb_draft = {12, 34, 56};
  const ChromeDrawLists d = draw();
  const RgbFadeLayout f = rgb_picker_body_rects(std::nullopt, 1).fade;
  EXPECT_TRUE(is_color(fill_of(d, f.stops[0]), rgb01(state.rgb_draft)));
  EXPECT_TRUE(focused(d, f.stops[0]));
  EXPECT_EQ(texts_in(d, f.stop_add), std::vector<std::string>{"+"});
  EXPECT_EQ(texts_in(d, f.stop_del), std::vector<std::string>{"\u2212"});
  // This is where a second swatch would lie, one 32-unit step to the right, so a null here shows
  // that exactly one was drawn.
  EXPECT_EQ(fill_of(d, Rect{f.stops[0].x + 32, f.stops[0].y, 28, 22}), nullptr);
  EXPECT_TRUE(is_color(fill_of(d, rgb_picker_body_rects().header.preview), rgb01(state.rgb_draft)));
}

// Pure green has hue 120, which appears in the strip's key. The plane's key holds just its size,
// because its picture does not depend on the draft. A key that failed to change with the picture
// could leave a stale texture in use.
TEST_F(RgbPickerTest, PureGreenNamesItsTexturesAndSharesThePlane) {
  state.rgb_draft = {0, 255, 0};
  const ChromeDrawLists d = draw();
  // A second draw of the same state, used to compare pixel pointers: equal pointers mean that the
  // buffers are reused between frames and not built again.
  const ChromeDrawLists again = draw();
  ASSERT_EQ(d.image_rects.size(), 2u);
  const RgbPickerBody b = rgb_picker_body_rects();
  const engine::ImageRect& plane = d.image_rects[0];
  EXPECT_EQ(plane.key, "hsv_plane_256x256");
  EXPECT_EQ(plane.tex_w, 256);
  EXPECT_EQ(plane.tex_h, 256);
  EXPECT_EQ(plane.x0, b.grid.x);
  EXPECT_EQ(plane.y1, b.grid.y1());
  // Every draw hands over the one cached plane, never a copy.
  EXPECT_EQ(plane.rgba.get(), detail::build_hsv_plane_rgba(256, 256).get());
  EXPECT_EQ(again.image_rects[0].rgba.get(), plane.rgba.get());
  const engine::ImageRect& strip = d.image_rects[1];
  EXPECT_EQ(strip.key, "hsv_strip_120_64");
  EXPECT_EQ(strip.tex_w, 8);
  EXPECT_EQ(strip.tex_h, 256);
  EXPECT_EQ(strip.x0, b.vstrip.x);
  EXPECT_EQ(strip.x1, b.vstrip.x1());
  EXPECT_EQ(again.image_rects[1].rgba.get(), strip.rgba.get());
}

TEST_F(RgbPickerTest, WhiteMarkersAtTheDraftsHsv) {
  state.rgb_draft = {0, 255, 0};
  const ChromeDrawLists d = draw();
  const RgbPickerBody b = rgb_picker_body_rects();
  ASSERT_EQ(d.lines.size(), 3u);
  for (const auto& l : d.lines) EXPECT_TRUE(same_color(*l.color, {1, 1, 1}));
  // Green is hue 120 of 360, so the cross stands a third of the way across. Its saturation is 1,
  // which is the bottom edge of the plane, and its value is 1, which puts the bar at the top of
  // the strip.
  const double cx = b.grid.x + b.grid.w / 3.0, cy = b.grid.y1();
  EXPECT_DOUBLE_EQ(d.lines[0].p0->x, cx - 8);
  EXPECT_DOUBLE_EQ(d.lines[0].p1->x, cx + 8);
  EXPECT_DOUBLE_EQ(d.lines[0].p0->y, cy);
  EXPECT_DOUBLE_EQ(d.lines[1].p0->y, cy - 8);
  EXPECT_DOUBLE_EQ(d.lines[1].p1->y, cy + 8);
  EXPECT_DOUBLE_EQ(d.lines[2].p0->x, b.vstrip.x);
  EXPECT_DOUBLE_EQ(d.lines[2].p1->x, b.vstrip.x1());
  EXPECT_DOUBLE_EQ(d.lines[2].p0->y, b.vstrip.y);
}

// An empty dir stands for the first direction, so it expects hot index 0 just as "h" does.
struct DirCase {
  bool fade_on;
  std::string dir;
  int hot;  // -1: none
};
class RgbPickerDirTest : public RgbPickerTest, public ::testing::WithParamInterface<DirCase> {};

// The stored direction survives while the fade is off, but no button is lit for it. Solid and Fade
// are lit in turn, so exactly one of the two is hot in each case.
TEST_P(RgbPickerDirTest, DirectionHotOnlyWhileFadeIsOn) {
  state.rgb_fade_enabled = GetParam().fade_on;
  state.rgb_fade_dir = GetParam().dir;
  const ChromeDrawLists d = draw();
  const RgbFadeLayout f = rgb_picker_body_rects().fade;
  for (int i = 0; i < 6; ++i) {
    const bool hot = i == GetParam().hot;
    EXPECT_TRUE(is_color(fill_of(d, f.dirs[i]), hot ? model::COL_BUTTON_HOT : model::COL_BUTTON)) << i;
    EXPECT_EQ(texts_in(d, f.dirs[i]), std::vector<std::string>{std::string(FADE_DIR_LABELS[i])});
  }
  EXPECT_TRUE(is_color(fill_of(d, f.fade), GetParam().fade_on ? model::COL_BUTTON_HOT : model::COL_BUTTON));
  EXPECT_TRUE(is_color(fill_of(d, f.solid), GetParam().fade_on ? model::COL_BUTTON : model::COL_BUTTON_HOT));
}
INSTANTIATE_TEST_SUITE_P(Cases, RgbPickerDirTest,
                         ::testing::Values(DirCase{true, "h", 0}, DirCase{true, "", 0}, DirCase{true, "d_rev", 5},
                                           DirCase{false, "v", -1}, DirCase{false, "h", -1}));

TEST_F(RgbPickerTest, EditedChannelShowsTheEditAndHoldsItCentred) {
  state.rgb_draft = {10, 20, 30};
  state.rgb_field = 1;
  scene::TextEditController edit([] { return 0.0; });
  edit.begin("rgb_channel", "2", {.state_index = 1});
  // The session text is made to differ from the draft's 20, so seeing "25" in the field proves
  // that it shows the edit and not the stored value.
  edit.session->text = "25";
  const ChromeDrawLists d = draw(&edit);
  const auto fields = rgb_channel_fields(rgb_picker_body_rects().header);
  EXPECT_EQ(texts_in(d, fields[0]), std::vector<std::string>{"10"});
  EXPECT_EQ(texts_in(d, fields[1]), std::vector<std::string>{"25"});
  EXPECT_EQ(texts_in(d, fields[2]), std::vector<std::string>{"30"});
  EXPECT_TRUE(is_color(fill_of(d, fields[1]), model::COL_BUTTON_HOT));
  EXPECT_TRUE(is_color(fill_of(d, fields[0]), model::COL_BUTTON));
  // Drawing writes the field's centre into the session, so the edit lines up with the drawn text.
  // The controller is the one argument that drawing changes; the state is passed as const.
  EXPECT_EQ(edit.session->x, fields[1].x + 35);
  EXPECT_EQ(edit.session->y, fields[1].y + 14);
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_EQ(edit.session->font_size, 14);
  EXPECT_TRUE(edit.session->bold);
  // An edit of another kind is left where it is.
  scene::TextEditController other([] { return 0.0; });
  // The index matches the focused channel, so the kind alone tells this edit apart. Were the kind
  // ignored, x would move from 3 to the channel's centre.
  other.begin("tri_rgb_gap", "5", {.state_index = 1, .x = 3, .y = 4});
  draw(&other);
  EXPECT_EQ(other.session->x, 3);
}

TEST_F(RgbPickerTest, TitleHintAndButtons) {
  const ChromeDrawLists d = draw();
  const Rect pr = model::rgb_picker_rect();
  const RgbPickerBody b = rgb_picker_body_rects();
  EXPECT_EQ(texts_in(d, b.header.close), std::vector<std::string>{"X"});
  EXPECT_TRUE(is_color(fill_of(d, b.header.close), {0.75, 0.18, 0.15}));
  EXPECT_EQ(texts_in(d, Rect{2320, 1640, 80, 28}), std::vector<std::string>{"OK"});
  EXPECT_EQ(texts_in(d, Rect{2420, 1640, 80, 28}), std::vector<std::string>{"Cancel"});
  EXPECT_TRUE(is_color(fill_of(d, pr), model::COL_PANEL));
  // The flags are gathered over the whole list, so neither text depends on its place in the
  // drawing order. Text and position must match in the same entry, or a right text in the wrong
  // place would pass.
  bool title = false, hint = false;
  for (const ChromeText& t : d.texts) {
    title |= t.text == "RGB Values" && t.options.position.x == pr.x + 16 && t.options.position.y == pr.y + 30;
    hint |= t.text.starts_with("Hue ->") && t.options.position.y == pr.y1() - 36;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(hint);
}

// ---- Layers ---------------------------------------------------------------------------------------

TEST_F(LayersTest, EmptyDraftIsOneDefaultLayerInATwoLayerDialog) {
  // The target string is carried as the name of the count and swatch targets, which is how a press
  // tells whose layers are being edited.
  state.tri_rgb_target = "sel:Tri 1";
  const ChromeDrawLists h = hits();
  const ChromeDrawLists d = draw();
  const Rect pr = detail::tri_rgb_modal_rect(1);
  // The dialog is centred in the 3840 by 2160 design space: (3840 - 720) / 2 = 1560 and (2160 -
  // 336) / 2 = 912. The height is that of two layers even though one is shown.
  EXPECT_EQ(pr, (Rect{1560, 912, 720, 336}));
  const TriRgbLayout lay = detail::tri_rgb_layout(pr, 1);
  EXPECT_EQ(kinds(h), (std::vector<std::string>{"tri_rgb_backdrop", "tri_rgb_layers_dec", "tri_rgb_layers_inc",
                                                "tri_rgb_swatch", "tri_rgb_ok", "tri_rgb_cancel", "tri_rgb_close"}));
  EXPECT_EQ(h.hits[1].rect, lay.count_dec);
  EXPECT_EQ(h.hits[1].name, "sel:Tri 1");
  EXPECT_EQ(h.hits[3].rect, (Rect{1664, 1014, 56, 36}));
  EXPECT_EQ(h.hits[3].name, "sel:Tri 1");
  EXPECT_EQ(h.hits[4].rect, (Rect{2080, 1200, 80, 32}));
  EXPECT_EQ(h.hits[5].rect, (Rect{2180, 1200, 80, 32}));
  EXPECT_EQ(h.hits[6].rect, (Rect{2240, 924, 28, 28}));
  EXPECT_TRUE(is_color(fill_of(d, lay.rows[0].swatch), DEFAULT_LAYER_COLOR));
  EXPECT_EQ(texts_in(d, lay.count_val), std::vector<std::string>{"1"});
  // Every target sits over its drawn box.
  for (const Rect& r : {lay.count_dec, lay.count_inc, lay.ok, lay.cancel, lay.close}) EXPECT_NE(fill_of(d, r), nullptr);
  // The single-layer hint stands under the Layer 1 row instead of over it.
  const ChromeText* hint = nullptr;
  for (const ChromeText& t : d.texts) {
    if (t.text.starts_with("Increase Layers")) hint = &t;
  }
  // Stops the test here if the hint was not drawn, since the lines below dereference it.
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->options.position.x, pr.x + 24);
  // The Layer 1 swatch ends at 102 + 36 = 138 below the dialog's top, so the hint at 150 clears it
  // by 12.
  EXPECT_EQ(hint->options.position.y, pr.y + 150);
  EXPECT_LT(hint->options.position.y + 13, lay.ok.y);
}

// The height stays at 336 up to two layers, grows by 48 for each further one and stops at twelve:
// 336 + 10 * 48 = 816. Rows stop at twelve too, but the count text still gives the real number of
// entries, so thirteen entries show "13" over twelve rows.
struct CountCase {
  int entries;
  int height;
  int rows;
  const char* count_text;
};
class LayersCountTest : public LayersTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LayersCountTest, DialogRowsAndGapFields) {
  const auto& c = GetParam();
  // The remainder keeps red between 0 and 0.9 when there are more than ten entries.
  for (int i = 0; i < c.entries; ++i) state.tri_rgb_draft.push_back(ColorSpec::solid({0.1 * (i % 10), 0.2, 0.3}));
  const ChromeDrawLists h = hits();
  const ChromeDrawLists d = draw();
  const Rect pr = detail::tri_rgb_modal_rect(c.entries);
  EXPECT_EQ(pr.h, c.height);
  EXPECT_EQ(pr.w, 720);
  const TriRgbLayout lay = detail::tri_rgb_layout(pr, c.entries);
  ASSERT_EQ(static_cast<int>(lay.rows.size()), c.rows);
  EXPECT_EQ(static_cast<int>(hits_of(h, "tri_rgb_swatch").size()), c.rows);
  const auto gaps = hits_of(h, "tri_rgb_gap_field");
  // A gap lies between two neighbouring layers, so there is one fewer than the rows. Gap g is
  // drawn in row g + 1, and the first row has none.
  ASSERT_EQ(static_cast<int>(gaps.size()), c.rows - 1);
  for (int g = 0; g < c.rows - 1; ++g) {
    EXPECT_EQ(gaps[g]->index, g);
    EXPECT_EQ(gaps[g]->rect, *lay.rows[g + 1].gap_fr);
    EXPECT_EQ(gaps[g]->edit_kind, "tri_rgb_gap");
    EXPECT_EQ(gaps[g]->font_size, 13);
  }
  EXPECT_EQ(lay.rows.back().ly, pr.y + 102 + 44 * (c.rows - 1));
  EXPECT_FALSE(lay.rows[0].gap_fr.has_value());
  EXPECT_EQ(texts_in(d, lay.count_val), std::vector<std::string>{c.count_text});
  // Each gap field comes right after its row's swatch.
  for (std::size_t i = 1; i < h.hits.size(); ++i) {
    if (h.hits[i].kind == "tri_rgb_gap_field") {
      EXPECT_EQ(h.hits[i - 1].kind, "tri_rgb_swatch");
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, LayersCountTest,
                         ::testing::Values(CountCase{1, 336, 1, "1"}, CountCase{2, 336, 2, "2"},
                                           CountCase{3, 384, 3, "3"}, CountCase{12, 816, 12, "12"},
                                           CountCase{13, 816, 12, "13"}));

TEST_F(LayersTest, TwelveLayersEndTheLastRowAt622) {
  const Rect pr = detail::tri_rgb_modal_rect(12);
  const TriRgbLayout lay = detail::tri_rgb_layout(pr, 12);
  // The twelfth row starts at 102 + 11 * 44 = 586, and its 36-unit swatch ends at 622.
  EXPECT_EQ(lay.rows.back().swatch.y, pr.y + 586);
  EXPECT_EQ(lay.rows.back().swatch.y1(), pr.y + 622);
  // The layout clamps the number of layers to 1 through 12 itself, so a caller may pass a raw
  // count.
  EXPECT_EQ(detail::tri_rgb_layout(pr, 40).n, 12);
  EXPECT_EQ(detail::tri_rgb_layout(pr, -2).n, 1);
}

// A gap missing from the list shows as 20. Values are rounded for display and lose trailing zeros,
// so 3.0000001 shows as "3", while 1234567 stays in plain digits and a negative gap is shown as it
// is.
struct GapCase {
  std::vector<double> gaps;
  std::vector<std::string> shown;  // gap fields of three layers
};
class LayersGapTest : public LayersTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(LayersGapTest, GapTextsAndMissingGaps) {
  state.tri_rgb_draft = std::vector<ColorSpec>(3, ColorSpec::solid({0.2, 0.2, 0.2}));
  state.tri_rgb_gaps_draft = GetParam().gaps;
  const ChromeDrawLists h = hits();
  const ChromeDrawLists d = draw();
  const TriRgbLayout lay = detail::tri_rgb_layout(detail::tri_rgb_modal_rect(3), 3);
  const auto fields = hits_of(h, "tri_rgb_gap_field");
  ASSERT_EQ(fields.size(), 2u);
  for (int g = 0; g < 2; ++g) {
    // The target's edit text and the drawn text must agree, or starting an edit would change what
    // the field shows.
    EXPECT_EQ(fields[g]->edit_text, GetParam().shown[g]);
    EXPECT_EQ(texts_in(d, *lay.rows[g + 1].gap_fr), std::vector<std::string>{GetParam().shown[g]});
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, LayersGapTest,
                         ::testing::Values(GapCase{{2.5, 3.0000001}, {"2.5", "3"}}, GapCase{{}, {"20", "20"}},
                                           GapCase{{7}, {"7", "20"}}, GapCase{{0.125, 1234567}, {"0.125", "1234567"}},
                                           GapCase{{12.3456789, -4}, {"12.3457", "-4"}}));

// A light first stop takes dark ink and a dark one light ink. The third case has two white stops
// after a dark one, so ink chosen from the average or the last stop would come out wrong.
struct FadeSwatchCase {
  std::vector<Rgb> stops;
  model::LayoutColor ink;
};
class LayersFadeTest : public LayersTest, public ::testing::WithParamInterface<FadeSwatchCase> {};

TEST_P(LayersFadeTest, FadeSwatchIsSlicedAndLabelledByItsFirstStop) {
  state.tri_rgb_draft = {ColorSpec::solid({0.9, 0.9, 0.9}), ColorSpec{GetParam().stops, FadeDirection::V}};
  const ChromeDrawLists d = draw();
  const TriRgbLayout lay = detail::tri_rgb_layout(detail::tri_rgb_modal_rect(2), 2);
  const Rect sw = lay.rows[1].swatch;
  // The swatch is 56 wide, so 28 slices are 2 units each. The fade is vertical, yet the slices are
  // narrower than the swatch: the direction does not turn them into full-width bands.
  EXPECT_EQ(slices_in(d, sw), 28);
  EXPECT_EQ(fill_of(d, sw), nullptr);
  EXPECT_EQ(slices_in(d, lay.rows[0].swatch), 0);
  const ChromeText* rgb = testing::text_in(d, sw);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->text, "RGB");
  EXPECT_TRUE(same_color(rgb->options.color, GetParam().ink));
}
INSTANTIATE_TEST_SUITE_P(Cases, LayersFadeTest,
                         ::testing::Values(FadeSwatchCase{{{1, 1, 1}, {0, 0, 0}}, {0.05, 0.05, 0.05}},
                                           FadeSwatchCase{{{0, 0, 0}, {1, 1, 1}}, {0.95, 0.95, 0.98}},
                                           FadeSwatchCase{{{0.1, 0.1, 0.1}, {1, 1, 1}, {1, 1, 1}}, {0.95, 0.95, 0.98}}));

TEST_F(LayersTest, FocusedSwatchIsRinged) {
  state.tri_rgb_draft = std::vector<ColorSpec>(3, ColorSpec::solid({0.2, 0.2, 0.2}));
  // The focus counts layers from zero, so 2 rings the third swatch.
  state.tri_rgb_focus = 2;
  const ChromeDrawLists d = draw();
  const TriRgbLayout lay = detail::tri_rgb_layout(detail::tri_rgb_modal_rect(3), 3);
  EXPECT_FALSE(focused(d, lay.rows[0].swatch));
  EXPECT_FALSE(focused(d, lay.rows[1].swatch));
  EXPECT_TRUE(focused(d, lay.rows[2].swatch));
}

TEST_F(LayersTest, EditedGapShowsTheEditOnAHotField) {
  state.tri_rgb_draft = std::vector<ColorSpec>(3, ColorSpec::solid({0.2, 0.2, 0.2}));
  state.tri_rgb_gaps_draft = {5, 6};
  scene::TextEditController edit([] { return 0.0; });
  // Index 1 is the second gap, which sits in the third row. The text is then changed to "61", so
  // it cannot be mistaken for the stored 6.
  edit.begin("tri_rgb_gap", "6", {.state_index = 1});
  edit.session->text = "61";
  const ChromeState before = state;
  const ChromeDrawLists d = draw(&edit);
  const TriRgbLayout lay = detail::tri_rgb_layout(detail::tri_rgb_modal_rect(3), 3);
  const Rect f1 = *lay.rows[1].gap_fr, f2 = *lay.rows[2].gap_fr;
  EXPECT_EQ(texts_in(d, f1), std::vector<std::string>{"5"});
  EXPECT_EQ(texts_in(d, f2), std::vector<std::string>{"61"});
  EXPECT_TRUE(is_color(fill_of(d, f1), model::COL_BUTTON));
  EXPECT_TRUE(is_color(fill_of(d, f2), model::COL_BUTTON_HOT));
  // The session takes the field's centre and font from the drawing, while the gaps and colours in
  // the state, compared below, stay as they were until the edit is committed.
  EXPECT_EQ(edit.session->x, f2.x + 32);
  EXPECT_EQ(edit.session->y, f2.y + 18);
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_EQ(edit.session->font_size, 13);
  EXPECT_TRUE(edit.session->bold);
  EXPECT_EQ(state.tri_rgb_gaps_draft, before.tri_rgb_gaps_draft);
  EXPECT_EQ(state.tri_rgb_draft, before.tri_rgb_draft);
}

// hint_start is just the opening words of the hint, so the rest may be reworded freely. The
// "polygon" case shows that an unknown shape falls back to the triangle's title and hint.
struct ShapeCase {
  std::string shape;
  std::string title;
  std::string hint_start;
};
class LayersShapeTest : public LayersTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(LayersShapeTest, TitleAndHintByShape) {
  state.layer_modal_shape = GetParam().shape;
  const ChromeDrawLists d = draw();
  const Rect pr = detail::tri_rgb_modal_rect(1);
  bool title = false, hint = false;
  // Title and hint are matched with their exact heights, 14 and 36 below the dialog's top,
  // wherever they stand in the list.
  for (const ChromeText& t : d.texts) {
    title |= t.text == GetParam().title && t.options.position.x == pr.x + 16 && t.options.position.y == pr.y + 14;
    hint |= t.text.starts_with(GetParam().hint_start) && t.options.position.y == pr.y + 36;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(hint);
}
INSTANTIATE_TEST_SUITE_P(Cases, LayersShapeTest,
                         ::testing::Values(ShapeCase{"triangle", "Triangle Layers", "Layer 1 color = row RGB."},
                                           ShapeCase{"rectangle", "Rectangle Layers", "Layer 1 color = row RGB."},
                                           ShapeCase{"textbox", "Text Layers", "Layer 1 = full letter."},
                                           ShapeCase{"underline", "Underline Layers", "Base bar color ="},
                                           ShapeCase{"polygon", "Triangle Layers", "Layer 1 color = row RGB."}));

}  // namespace
}  // namespace morlo::chrome
