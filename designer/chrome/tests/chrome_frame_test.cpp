// designer/chrome/tests/chrome_frame_test.cpp — the whole editor frame: top bar and capture mode, the
// backgrounds and the scene label, the footer buttons, the order of targets with dialogs open, the
// caret rule, that a second frame changes nothing the first did not, and goldens of six frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "designer/chrome/chrome_frame.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/games_modal.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/chrome/tests/chrome_sample.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/project_document.h"
#include "tests/support/temp_dir.h"

namespace morlo::chrome {
namespace {

using testing::fill_of;
using testing::hit;
using testing::has_hit;
using testing::hits_of;
using testing::same_color;

// Builds whole frames from a model, settings and UI state held as members, then checks the
// returned draw lists and hit targets without opening a window. A test changes those members,
// calls build() and reads the result through the lookups. build() hands the members to
// build_chrome by reference and a frame may write to them, so state carries over from one build to
// the next within a test. The catalog lives in a temporary directory, so each test starts from its
// own games.
class ChromeFrameTest : public testing::SyntheticAtlasTest {
 protected:
  void SetUp() override {
    // The base class installs the fixed-advance atlases. The hand-worked text positions in these
    // tests hold only with those in place.
    SyntheticAtlasTest::SetUp();
    model::set_designer_dir(temp_.path() / "designer");
    // The catalog is read after the directory is set, so it comes from the temporary folder.
    // Loading leaves one game and the two created here make three, the count the games dialog test
    // expects.
    model::load_catalog();
    model::create_game("Second");
    model::create_game("Third");
  }
  void TearDown() override {
    // The designer directory and the extra column width are process-wide and outlive the fixture,
    // so both are moved off this test's values before the base class restores the rest.
    model::set_designer_dir(temp_.path() / "gone");
    model::set_states_col_extra(0);
    SyntheticAtlasTest::TearDown();
  }
  ChromeDrawLists build(scene::TextEditController* edit = nullptr) {
    return build_chrome(ui, m, edit, &settings);
  }
  // Finds the first text that matches in full, or null. The pointer refers into the given lists,
  // so those must be kept in a variable for as long as it is used.
  const ChromeText* text(const ChromeDrawLists& d, std::string_view s) const {
    for (const ChromeText& t : d.texts) {
      if (t.text == s) return &t;
    }
    return nullptr;
  }
  morlo::testing::TempDir temp_;
  model::EditorModel m;
  model::EditorSettings settings;
  ChromeState ui;
};

TEST_F(ChromeFrameTest, PlayModeShowsOnlyTheHintInTheCreatePanelAndKeepsTheModeButtons) {
  ui.edit_mode = false;
  const ChromeDrawLists d = build();
  const ChromeText* hint = nullptr;
  for (const ChromeText& t : d.texts) {
    // Matches only the start of the hint, so the wording after it can change without breaking the
    // test.
    if (t.text.starts_with("Play Mode — click hitboxes")) hint = &t;
  }
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->options.position.x, model::right_panel_rect().x + 20);
  EXPECT_EQ(hint->options.position.y, model::create_object_header_rect().y1() + 20);
  EXPECT_TRUE(has_hit(d, "mode_2d"));
  EXPECT_TRUE(has_hit(d, "mode_3d"));
  EXPECT_TRUE(same_color(*fill_of(d, model::edit_mode_button_rect())->color, {0.35, 0.55, 0.4}));
  EXPECT_TRUE(same_color(text(d, "Play Mode")->options.color, {0.95, 0.98, 0.95}));
  // No create row target lies in the panel body.
  for (const HitTarget& h : d.hits) {
    // Looks only at targets whose top lies in the panel body's height range. Those must start left
    // of the scene's right edge, which leaves scene targets free to share the same rows.
    if (h.rect.y >= model::create_object_header_rect().y1() && h.rect.y < model::SCENE_H) {
      EXPECT_LT(h.rect.x, model::SCENE_W) << h.kind;
    }
  }
}

TEST_F(ChromeFrameTest, CaptureModeDropsTheEditPlayButtonButKeepsTheGameLabel) {
  ui.active_game_name = "Sample";
  // Built before capture mode is switched on, so the two frames differ in that one flag and the
  // label position can be compared between them.
  const ChromeDrawLists plain = build();
  ui.shell_capture_mode = true;
  const ChromeDrawLists capture = build();
  EXPECT_TRUE(has_hit(plain, "toggle_edit_mode"));
  EXPECT_FALSE(has_hit(capture, "toggle_edit_mode"));
  EXPECT_EQ(text(capture, "Edit Mode"), nullptr);
  EXPECT_EQ(fill_of(capture, model::edit_mode_button_rect()), nullptr);
  const ChromeText* label = text(capture, "Game: Sample");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->options.position.x, text(plain, "Game: Sample")->options.position.x);
  // 12 characters of bold 13 px (156) pass the 80 px floor: the label ends 12 px before the button.
  EXPECT_DOUBLE_EQ(label->options.position.x, model::edit_mode_button_rect().x - 12 - 156);
  EXPECT_DOUBLE_EQ(label->options.position.y, model::edit_mode_button_rect().y + 8);
}

TEST_F(ChromeFrameTest, StatusLineEndsBeforeTheGameLabelAndIsCutBeforeTheModeButtons) {
  ui.active_game_name = "G";
  ui.status_message = "Saved";
  const ChromeDrawLists d = build();
  const ChromeText* game = text(d, "Game: G");
  const ChromeText* status = text(d, "Saved");
  ASSERT_NE(status, nullptr);
  // "Saved" is 5 regular characters of 9.6 px, which is 0.8 x 12, so the text is 48 px wide. Its
  // right edge must stop 16 px short of the game label.
  EXPECT_DOUBLE_EQ(status->options.position.x + 5 * 9.6, game->options.position.x - 16);
  EXPECT_DOUBLE_EQ(status->options.position.y, model::export_game_button_rect().y + 8);
  // 400 characters at 9.6 px need 3840 px, far more than the space between the mode buttons and
  // the game label, so the line has to be shortened.
  ui.status_message = std::string(400, 's');
  const ChromeDrawLists cut = build();
  const ChromeText* long_status = nullptr;
  for (const ChromeText& t : cut.texts) {
    if (t.text.ends_with("...")) long_status = &t;
  }
  ASSERT_NE(long_status, nullptr);
  EXPECT_GE(long_status->options.position.x, model::button_3d_rect().x1() + 16);
}

// One background and the label colour it must produce. The ending of each name, light or dark,
// describes the label and not the background.
struct LumCase {
  const char* name;
  Rgb background;
  model::LayoutColor label;
};

// ChromeFrameTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class SceneLabelTest : public ChromeFrameTest, public ::testing::WithParamInterface<LumCase> {};

TEST_P(SceneLabelTest, LabelContrastsWithTheBackground) {
  settings.scene_background_color = GetParam().background;
  const ChromeDrawLists d = build();
  const ChromeText* scene = text(d, "Scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(same_color(scene->options.color, GetParam().label));
  EXPECT_EQ(scene->options.position.x, 12);
  EXPECT_EQ(scene->options.font_size, 20);
}

// The two greys sit on either side of the switch: 0.45 still gets the light label and 0.451 the
// dark one. Pure green and pure blue have the same channel average, 1/3, yet need different
// labels, so a plain average in place of a weighted brightness would fail here.
INSTANTIATE_TEST_SUITE_P(Cases, SceneLabelTest,
                         ::testing::Values(LumCase{"at_045_light", {0.45, 0.45, 0.45}, {0.85, 0.85, 0.88}},
                                           LumCase{"at_0451_dark", {0.451, 0.451, 0.451}, {0.35, 0.35, 0.38}},
                                           LumCase{"green_dark", {0, 1, 0}, {0.35, 0.35, 0.38}},
                                           LumCase{"blue_light", {0, 0, 1}, {0.85, 0.85, 0.88}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChromeFrameTest, BlankTexturePathDrawsOneBackgroundAndARealOneFourBands) {
  settings.scene_background_mode = "Texture";
  // Two spaces rather than an empty string, so the path has to be treated as blank after ignoring
  // whitespace.
  settings.scene_background_texture = "  ";
  const ChromeDrawLists blank = build();
  const Rect window{0, 0, model::window_w(), model::window_h()};
  EXPECT_NE(fill_of(blank, window), nullptr);
  // Entry 0 is the first rectangle in the list, so the background is also checked to come before
  // everything else.
  EXPECT_TRUE(same_color(*blank.rectangles[0].color, model::COL_BG));
  EXPECT_EQ(blank.rectangles[0].corner_3->x, window.x1());

  // The test never creates this picture. The switch to bands therefore follows from the path
  // having text, not from an image having loaded.
  settings.scene_background_texture = "missing.png";
  const ChromeDrawLists bands = build();
  // No rectangle may cover the whole window now, since the bands go around the scene and leave its
  // area open.
  EXPECT_EQ(fill_of(bands, window), nullptr);
  const Rect s = model::scene_rect();
  // The lower band spans the full window width while the right one is only as tall as the scene,
  // so the two meet without overlapping.
  EXPECT_NE(fill_of(bands, Rect{0, s.y1(), window.w, window.h - s.y1()}), nullptr);
  EXPECT_NE(fill_of(bands, Rect{s.x1(), 0, window.w - s.x1(), s.h}), nullptr);
  // The band above the scene is empty but still drawn.
  EXPECT_NE(fill_of(bands, Rect{0, 0, window.w, 0}), nullptr);
}

TEST_F(ChromeFrameTest, FooterButtonsFollowSelectionRenameAndBinding) {
  settings.rgb_palette = {{1, 0, 0}, {0, 1, 0}};
  ui.selected_rgb_index = 2;  // one past the end: no selection
  // Section 1 is in rename mode, so its edit button is hot while section 0, checked next to it,
  // stays plain.
  ui.section_rename_mode = 1;
  ui.var_bind_picking = true;
  const ChromeDrawLists d = build();
  const Rect rgb_edit = model::section_edit_rect(model::SECTION_RGB);
  EXPECT_TRUE(same_color(*fill_of(d, rgb_edit)->color, model::COL_BUTTON));
  EXPECT_TRUE(same_color(testing::text_in(d, rgb_edit)->options.color, model::COL_DIM));
  EXPECT_TRUE(same_color(*fill_of(d, model::section_edit_rect(1))->color, model::COL_BUTTON_HOT));
  EXPECT_TRUE(same_color(*fill_of(d, model::section_edit_rect(0))->color, model::COL_BUTTON));
  EXPECT_EQ(testing::text_in(d, model::section_hitbox_bind_rect(2))->text, "done");
  EXPECT_TRUE(same_color(*fill_of(d, model::section_hitbox_bind_rect(2))->color, model::COL_BUTTON_HOT));
  EXPECT_EQ(hit(d, "section_rename_edit", "sec:3").index, 3);

  // Index 1 is the last valid entry of a two-colour palette, the counterpart of the index 2 used
  // above.
  ui.selected_rgb_index = 1;
  ui.var_bind_picking = false;
  const ChromeDrawLists hot = build();
  EXPECT_TRUE(same_color(*fill_of(hot, rgb_edit)->color, model::COL_BUTTON_HOT));
  EXPECT_TRUE(same_color(testing::text_in(hot, rgb_edit)->options.color, model::COL_ACCENT));
  EXPECT_EQ(testing::text_in(hot, model::section_hitbox_bind_rect(2))->text, "hitbox");
}

// Kinds of the last n targets, in list order. Taking the smaller of n and the size keeps the
// unsigned subtraction from wrapping: with 2 targets and n = 3 the loop starts at 0 and returns
// both.
std::vector<std::string> tail_kinds(const ChromeDrawLists& d, size_t n) {
  std::vector<std::string> out;
  for (size_t i = d.hits.size() - std::min(n, d.hits.size()); i < d.hits.size(); ++i) out.push_back(d.hits[i].kind);
  return out;
}

TEST_F(ChromeFrameTest, WithoutADialogTheHitsEndWithThePaletteFooterOrThePopup) {
  const ChromeDrawLists d = build();
  EXPECT_EQ(tail_kinds(d, 3), (std::vector<std::string>{"add", "del", "rgb_edit"}));
  EXPECT_EQ(d.hits.back().index, model::SECTION_RGB);
  ui.var_bind_mode_menu = true;
  ui.var_bind_name = "coins";
  // A value of 2 gives the popup two targets. With 0, further down, it adds none although the menu
  // flag and the name are still set.
  ui.var_bind_value = 2;
  const ChromeDrawLists popup = build();
  EXPECT_EQ(tail_kinds(popup, 2), (std::vector<std::string>{"var_bind_mode", "var_bind_mode"}));
  ui.var_bind_value = 0;
  EXPECT_EQ(tail_kinds(build(), 1), (std::vector<std::string>{"rgb_edit"}));
}

TEST_F(ChromeFrameTest, RgbValuesOpenHidesTheGamesTargetsAndPutsThePaletteLast) {
  settings.rgb_palette = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ui.games_modal_open = true;
  const ChromeDrawLists games = build();
  EXPECT_TRUE(has_hit(games, "games_backdrop"));
  EXPECT_EQ(hits_of(games, "games_select").size(), 3u);
  // The games flag stays true. Its targets and those of the settings dialog must vanish because
  // RGB Values is open, not because they were closed.
  ui.rgb_picker_open = true;
  ui.settings_open = true;
  const ChromeDrawLists d = build();
  EXPECT_TRUE(hits_of(d, "games_backdrop").empty());
  EXPECT_TRUE(hits_of(d, "settings_backdrop").empty());
  EXPECT_EQ(tail_kinds(d, 4), (std::vector<std::string>{"rgb_swatch", "rgb_swatch", "rgb_swatch", "rgb_edit"}));
  // Three palette colours give six swatch targets: three from the footer's usual place and three
  // more added again at the end, after the dialog's backdrop.
  EXPECT_EQ(hits_of(d, "rgb_swatch").size(), 6u);
  EXPECT_EQ(hits_of(d, "rgb_picker_backdrop").size(), 1u);
}

TEST_F(ChromeFrameTest, DialogTargetsComeInTheirFixedOrder) {
  // The flags are set in a different order from the one expected below, where games comes first.
  // RGB Values stays closed because it would suppress other dialogs' targets.
  ui.padding_picker_open = true;
  ui.settings_open = true;
  ui.tri_geom_open = true;
  ui.rect_geom_open = true;
  ui.extra_geom_open = true;
  ui.tri_rgb_open = true;
  ui.games_modal_open = true;
  const ChromeDrawLists d = build();
  std::vector<std::string> backdrops;
  for (const HitTarget& h : d.hits) {
    if (h.kind.ends_with("_backdrop")) backdrops.push_back(h.kind);
  }
  EXPECT_EQ(backdrops, (std::vector<std::string>{"games_backdrop", "pad_picker_backdrop", "settings_backdrop",
                                                 "tri_geom_backdrop", "rect_geom_backdrop", "extra_geom_backdrop",
                                                 "tri_rgb_backdrop"}));
  // Layers open: the palette is usable above its backdrop.
  EXPECT_EQ(d.hits.back().kind, "rgb_edit");
}

// An edit session's kind and anchor, the dialogs open around it, and whether its caret should
// appear.
struct CaretCase {
  const char* name;
  std::string kind;
  std::string anchor;
  std::vector<std::string> open;  // dialogs open
  bool drawn;
};

// Turns the short names used in the case table into dialog flags. A name without a branch is
// ignored and opens nothing, so a new dialog name needs a branch here as well.
void open_dialogs(ChromeState& ui, const std::vector<std::string>& open) {
  for (const std::string& o : open) {
    if (o == "pad") ui.padding_picker_open = true;
    if (o == "settings") ui.settings_open = true;
    if (o == "tri") ui.tri_geom_open = true;
    if (o == "rect") ui.rect_geom_open = true;
    if (o == "layers") ui.tri_rgb_open = true;
    if (o == "rgb") ui.rgb_picker_open = true;
    if (o == "points") ui.extra_geom_open = true;
    if (o == "games") ui.games_modal_open = true;
  }
}

class CaretRuleTest : public ChromeFrameTest, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretRuleTest, CaretOnlyWhereNoDialogCoversTheEdit) {
  const CaretCase& c = GetParam();
  open_dialogs(ui, c.open);
  // The clock stands still at 0, which keeps the caret in the visible part of its blink, so only
  // the dialog rule decides the outcome.
  scene::TextEditController edit([] { return 0.0; });
  edit.begin(c.kind, "12", {.x = 2000, .y = 1900, .anchor = c.anchor});
  EXPECT_EQ(detail::caret_due(ui, &edit), c.drawn);
  // The frame draws it as one white line; the same frame without the session has none.
  const ChromeDrawLists with = build(&edit);
  // The same controller is passed again with its session ended, so the line counts can differ only
  // through the edit.
  edit.cancel();
  const ChromeDrawLists without = build(&edit);
  EXPECT_EQ(with.lines.size(), without.lines.size() + (c.drawn ? 1 : 0));
}

// Many cases come in pairs that differ in one respect: the points field alone or with padding
// open, the RGB channel with layers or with padding. The settings texture path gets no caret even
// in its own dialog. A centred anchor alone does not rule a caret out: the points, games and RGB
// fields are centred and have one, while the centred scene textbox does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaretRuleTest,
    ::testing::Values(
        CaretCase{"pad_field_in_pad", "pad_channel", "top_left", {"pad", "settings"}, true},
        CaretCase{"settings_field_in_settings", "settings_field", "top_left", {"settings", "tri"}, true},
        CaretCase{"tri_field_in_tri", "tri_geom_field", "top_left", {"tri"}, true},
        CaretCase{"rect_field_in_rect", "rect_geom_field", "top_left", {"rect", "pad"}, true},
        CaretCase{"layers_gap_in_layers", "tri_rgb_gap", "top_left", {"layers"}, true},
        CaretCase{"list_rename_no_dialog", "condition", "top_left", {}, true},
        CaretCase{"list_rename_under_settings", "condition", "top_left", {"settings"}, false},
        CaretCase{"settings_texture_path", "settings_bg_texture", "top_left", {"settings"}, false},
        CaretCase{"points_field_alone", "extra_geom_field", "center", {"points"}, true},
        CaretCase{"points_field_under_pad", "extra_geom_field", "center", {"points", "pad"}, false},
        CaretCase{"games_field_with_games", "games_new_name", "center", {"games"}, true},
        CaretCase{"list_rename_under_layers", "state", "top_left", {"layers"}, false},
        CaretCase{"rgb_channel_in_rgb", "rgb_channel", "center", {"rgb", "layers"}, true},
        CaretCase{"rgb_channel_rgb_and_pad", "rgb_channel", "center", {"rgb", "pad"}, false},
        CaretCase{"list_rename_under_rgb", "condition", "top_left", {"rgb"}, false},
        CaretCase{"centred_scene_textbox", "textbox_text", "center", {}, false},
        CaretCase{"top_left_scene_textbox", "textbox_text", "top_left", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChromeFrameTest, NoCaretInTheBlinksOffPhase) {
  double now = 0;
  // The clock reads `now` by reference, so assigning to it later moves time forward for a session
  // that has already begun.
  scene::TextEditController edit([&] { return now; });
  edit.begin("condition", "x", {});
  now = 0.7;  // past 1 / 1.9 s
  const ChromeDrawLists off = build(&edit);
  edit.cancel();
  EXPECT_EQ(off.lines.size(), build(&edit).lines.size());
}

// A frame's draw entries and targets as canonical JSON, numbers to a thousandth.
Json frame_json(const ChromeDrawLists& d) {
  // Rounds to three decimals, so 12.34567 becomes 12.346 and tiny floating-point differences do
  // not break the comparison.
  auto num = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  // An unset colour is written as null, which keeps it distinct from black or fully transparent.
  auto colour = [&](const std::optional<engine::Color>& c) {
    return c ? Json::array({num(c->r), num(c->g), num(c->b), num(c->a)}) : Json();
  };
  // Only x and y are recorded; depth is left out.
  auto vec = [&](const std::optional<engine::Vec3>& v) { return v ? Json::array({num(v->x), num(v->y)}) : Json(); };
  Json out = Json::object();
  Json& rects = out["rectangles"] = Json::array();
  for (const auto& r : d.rectangles) {
    // The colour spec is stored only as present or absent.
    rects.push_back({colour(r.color), r.fill, num(r.width), num(r.transparency), vec(r.corner_0), vec(r.corner_3),
                     r.color_spec.has_value()});
  }
  Json& lines = out["lines"] = Json::array();
  for (const auto& l : d.lines) lines.push_back({colour(l.color), num(l.width), vec(l.p0), vec(l.p1)});
  Json& texts = out["texts"] = Json::array();
  for (const auto& t : d.texts) {
    texts.push_back({t.text, num(t.options.position.x), num(t.options.position.y), num(t.options.font_size),
                     colour(t.options.color), t.options.bold, t.options.anchor.value_or("")});
  }
  Json& tris = out["triangles"] = Json::array();
  for (const auto& t : d.triangles) {
    Json pts = Json::array();
    // A triangle without points still gets an entry, with an empty list, so the entry count
    // matches the draw list.
    if (t.points) {
      for (const auto& p : *t.points) pts.push_back(Json::array({num(p.x), num(p.y)}));
    }
    tris.push_back({colour(t.color), pts});
  }
  Json& images = out["images"] = Json::array();
  for (const auto& i : d.image_rects) images.push_back({i.key, num(i.x0), num(i.y0), num(i.x1), num(i.y1)});
  // Background images share the list with the ordinary ones, and the leading "bg" tells them
  // apart.
  for (const auto& i : d.background_image_rects) images.push_back({"bg", i.key, num(i.x0), num(i.y0)});
  Json& hits = out["hits"] = Json::array();
  for (const HitTarget& h : d.hits) {
    hits.push_back({h.kind, h.index, h.name, h.rect.x, h.rect.y, h.rect.w, h.rect.h, h.edit_kind, h.edit_text,
                    num(h.text_x), num(h.text_y), num(h.font_size), h.bold});
  }
  return out;
}

// Checks that hold for any frame, whatever its golden says: targets stay inside the window,
// touching its edges at most, and a dialog's own targets never come before its backdrop.
void expect_frame_invariants(const ChromeDrawLists& d, const std::string& frame) {
  const Rect window{0, 0, model::window_w(), model::window_h()};
  for (const HitTarget& h : d.hits) {
    EXPECT_TRUE(h.rect.x >= 0 && h.rect.y >= 0 && h.rect.x1() <= window.x1() && h.rect.y1() <= window.y1())
        << frame << ": " << h.kind << " " << h.name;
  }
  for (size_t b = 0; b < d.hits.size(); ++b) {
    const std::string& kind = d.hits[b].kind;
    if (!kind.ends_with("_backdrop")) continue;
    // Cuts off "backdrop" but keeps the underscore: "games_backdrop" gives "games_", so an earlier
    // "games_select" fails. "rgb_picker_backdrop" gives "rgb_picker_", which lets the footer's
    // "rgb_swatch" targets come first.
    const std::string prefix = kind.substr(0, kind.size() - std::string_view("backdrop").size());
    for (size_t i = 0; i < b; ++i) {
      EXPECT_FALSE(d.hits[i].kind.starts_with(prefix)) << frame << ": " << d.hits[i].kind << " before " << kind;
    }
  }
}

TEST_F(ChromeFrameTest, SixFramesMatchTheirGoldens) {
  struct Frame {
    std::string name;
    ChromeDrawLists lists;
  };
  // The frames are built one after another from the same state, so their order is part of the
  // golden. The empty one must precede sample_project, and the fade settings made for RGB Values
  // are still set when the games frame is built.
  std::vector<Frame> frames;
  frames.push_back({"empty", build()});
  testing::sample_project(m, settings, ui);
  frames.push_back({"sample_selection", build()});
  ui.edit_mode = false;
  frames.push_back({"play_mode", build()});
  ui.edit_mode = true;
  ui.shell_capture_mode = true;
  frames.push_back({"capture", build()});
  ui.shell_capture_mode = false;
  ui.rgb_picker_open = true;
  ui.rgb_fade_enabled = true;
  ui.rgb_fade_stops = {{230, 60, 40}, {20, 20, 120}};
  frames.push_back({"rgb_values_fade", build()});
  ui.rgb_picker_open = false;
  ui.games_modal_open = true;
  frames.push_back({"games", build()});

  Json snapshot = Json::object();
  for (const Frame& f : frames) {
    // Runs before the golden is touched, so the general rules are checked on a rewriting run too.
    expect_frame_invariants(f.lists, f.name);
    snapshot[f.name] = frame_json(f.lists);
  }
  const std::filesystem::path golden =
      std::filesystem::path(MORLO_SOURCE_DIR) / "designer" / "chrome" / "tests" / "golden" / "chrome_frames.json";
  // Only the exact value "1" rewrites the file. That run then skips, so it never compares the
  // frames with what it has just written.
  if (const char* update = std::getenv("MORLO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    write_json_atomic(golden, snapshot, 1);
    GTEST_SKIP() << "golden rewritten: " << golden;
  }
  const JsonFileRead read = read_json_file(golden);
  ASSERT_TRUE(read.exists && read.ok) << golden << ": run with MORLO_UPDATE_GOLDEN=1 to write it";
  for (const Frame& f : frames) {
    // Compares entry by entry so that a failure names the frame, the list and the index. The size
    // check comes first and keeps want[i] in range. A frame or list added here needs the golden
    // rewritten before it can be compared.
    for (const char* list : {"rectangles", "lines", "texts", "triangles", "images", "hits"}) {
      const Json& want = read.value[f.name][list];
      const Json& got = snapshot[f.name][list];
      ASSERT_EQ(want.size(), got.size()) << f.name << " " << list;
      for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(want[i], got[i]) << f.name << " " << list << " " << i;
    }
  }
}

TEST_F(ChromeFrameTest, ASecondFrameChangesNothingTheFirstLeft) {
  testing::sample_project(m, settings, ui);
  for (int i = 0; i < 60; ++i) m.current().conditions.push_back({"Extra " + std::to_string(i), false});
  m.current().variables[1].values = {5, 1, 5};  // tidied by the first frame
  // 400 is further than section 1 can scroll, so the first build has to pull it back; the check
  // after that build confirms it did.
  ui.section_scroll = {0, 400, 0, 0, 0, 0};
  ui.tri_rgb_open = true;
  scene::TextEditController edit([] { return 0.0; });
  edit.begin("condition", "Cond 3x", {.item_name = "Cond 3"});
  const ChromeDrawLists first = build(&edit);
  // The reference state is taken after the first build, not before it, because that build may
  // still tidy values and limit scrolling. From then on nothing may move.
  const Json model_after = model::project_to_dict(m, settings);
  const std::vector<double> scroll = ui.section_scroll;
  const std::vector<bool> up = ui.section_can_scroll_up, down = ui.section_can_scroll_down;
  const int extra = model::get_states_col_extra();
  // A copy rather than a reference, since the second build receives the same controller and could
  // change the live session.
  const scene::TextEditSession session = *edit.session;
  EXPECT_LT(ui.section_scroll[1], 400);

  const ChromeDrawLists second = build(&edit);
  EXPECT_EQ(model::project_to_dict(m, settings), model_after);
  EXPECT_EQ(ui.section_scroll, scroll);
  EXPECT_EQ(ui.section_can_scroll_up, up);
  EXPECT_EQ(ui.section_can_scroll_down, down);
  EXPECT_EQ(model::get_states_col_extra(), extra);
  EXPECT_EQ(edit.session->x, session.x);
  EXPECT_EQ(edit.session->y, session.y);
  EXPECT_EQ(frame_json(second), frame_json(first));

  // The kept-lists form gives the same frame.
  ChromeDrawLists kept = build();
  // `kept` already holds a frame built without the edit session. The result must equal a fresh
  // frame, so this form has to replace the old entries; adding to them would leave the lists too
  // long.
  build_chrome(kept, ui, m, &edit, &settings);
  EXPECT_EQ(frame_json(kept), frame_json(first));
}

}  // namespace
}  // namespace morlo::chrome
