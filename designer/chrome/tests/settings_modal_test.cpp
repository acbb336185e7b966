// designer/chrome/tests/settings_modal_test.cpp — the Settings dialog: where its controls sit in the
// default window, its target order, the channel and path texts, the swatch and Fade looks, which
// control is hot and the edit binding of its fields.
#include <gtest/gtest.h>

#include "common/utf8.h"
#include "designer/chrome/geometry_modals.h"
#include "designer/chrome/settings_modal.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using namespace detail;
using namespace testing;

// Drawing and target registration are separate calls that fill the same lists, so a test can
// compare what is shown with what can be pressed. The edit controller goes to the drawing alone,
// which also writes the field's text position into its session.
ChromeDrawLists settings(const ChromeState& s, scene::TextEditController* e = nullptr) {
  ChromeDrawLists lists;
  draw_settings_modal(lists, s, e);
  register_settings_hits(lists, s);
  return lists;
}

// The three channel fields share one target kind, so they are told apart by index: 2, 3 and 4 for
// red, green and blue. The result refers into lists, which must outlive it. A missing field
// records a failure and returns an empty static target, so the caller can carry on.
const HitTarget& field(const ChromeDrawLists& lists, int ch) {
  for (const HitTarget* h : hits_of(lists, "settings_field")) {
    if (h->index == ch) return *h;
  }
  ADD_FAILURE() << "no field " << ch;
  static const HitTarget none{};
  return none;
}

std::string shown(const ChromeDrawLists& lists, const Rect& r) {
  const ChromeText* t = text_in(lists, r);
  // A marker stands in for a missing text, so that a field drawn with an empty string is not
  // mistaken for one that was not drawn.
  return t ? t->text : "<none>";
}

bool hot(const ChromeDrawLists& lists, const Rect& r) {
  const auto* f = fill_of(lists, r);
  // A rectangle without a fill counts as not hot, so the null check must come before the colour is
  // read.
  return f && same_color(*f->color, model::COL_BUTTON_HOT);
}

// Searches the whole dialog, for labels that have no target or layout rectangle to look them up
// by.
bool has_text(const ChromeDrawLists& lists, std::string_view text) {
  for (const ChromeText& t : lists.texts) {
    if (t.text == text) return true;
  }
  return false;
}

// ---- where the controls sit ----------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  const char* kind;
  int index;  // of a channel field; -1 for other kinds
  Rect rect;
  // A pointer to the layout member lets one test body check controls of different names. It is
  // null for the channel fields, which are held in an array and found by index.
  Rect SettingsLayout::*member;
};

class SettingsPlaceTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlaceTest, TargetsSitOnTheSharedLayoutRectangles) {
  const PlaceCase& c = GetParam();
  const Rect pr = model::settings_modal_rect();
  // The dialog is centred in the default 3840 by 2160 window: 1640 + 280 = 1920 and 820 + 260 =
  // 1080.
  EXPECT_EQ(pr, (Rect{1640, 820, 560, 520}));
  const SettingsLayout lay = settings_layout(pr);
  const ChromeDrawLists lists = settings({});
  const HitTarget& h = c.index >= 0 ? field(lists, c.index) : hit(lists, c.kind);
  EXPECT_EQ(h.rect, c.rect);
  // Channel indices start at 2 but the array starts at 0, hence the subtraction. The literal, the
  // press target and the layout must agree, because drawing and hit testing are done by separate
  // functions.
  const Rect from_layout = c.member ? lay.*(c.member) : lay.bg_fields[c.index - 2].fr;
  EXPECT_EQ(from_layout, c.rect);
}

// Channel fields are 56 wide with gaps of 10, so they start at 1818, 1884 and 1950. The Fade
// button ends at 2078 + 100 = 2178, level with the right end of the path field at 1818 + 360.
INSTANTIATE_TEST_SUITE_P(
    DefaultWindow, SettingsPlaceTest,
    ::testing::Values(
        PlaceCase{"mode_color", "settings_bg_mode_color", -1, {1818, 888, 80, 30}, &SettingsLayout::mode_color},
        PlaceCase{"mode_texture", "settings_bg_mode_texture", -1, {1906, 888, 90, 30}, &SettingsLayout::mode_tex},
        PlaceCase{"red", "settings_field", 2, {1818, 958, 56, 30}, nullptr},
        PlaceCase{"green", "settings_field", 3, {1884, 958, 56, 30}, nullptr},
        PlaceCase{"blue", "settings_field", 4, {1950, 958, 56, 30}, nullptr},
        PlaceCase{"swatch", "settings_bg_swatch", -1, {2024, 958, 44, 30}, &SettingsLayout::swatch},
        PlaceCase{"fade", "settings_bg_open_rgb", -1, {2078, 958, 100, 30}, &SettingsLayout::fade_btn},
        PlaceCase{"path", "settings_bg_texture_field", -1, {1818, 1028, 360, 30}, &SettingsLayout::tex_path},
        PlaceCase{"browse", "settings_bg_texture_browse", -1, {1818, 1066, 72, 30}, &SettingsLayout::tex_browse},
        PlaceCase{"clear", "settings_bg_texture_clear", -1, {1896, 1066, 56, 30}, &SettingsLayout::tex_clear},
        PlaceCase{"ok", "settings_ok", -1, {2000, 1292, 80, 32}, &SettingsLayout::ok},
        PlaceCase{"cancel", "settings_cancel", -1, {2100, 1292, 80, 32}, &SettingsLayout::cancel},
        PlaceCase{"close", "settings_close", -1, {2160, 832, 28, 28}, &SettingsLayout::close}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, SettingsTargetOrderAndEditFields) {
  const ChromeDrawLists lists = settings({});
  std::vector<std::string> kinds;
  for (const HitTarget& h : lists.hits) kinds.push_back(h.kind);
  // Order decides which target wins where two overlap, as a later one is found first. The backdrop
  // therefore has to come first; registered last, it would swallow presses meant for the controls.
  EXPECT_EQ(kinds, (std::vector<std::string>{"settings_backdrop", "settings_field", "settings_field", "settings_field",
                                             "settings_bg_swatch", "settings_bg_open_rgb", "settings_bg_mode_color",
                                             "settings_bg_mode_texture", "settings_bg_texture_field",
                                             "settings_bg_texture_browse", "settings_bg_texture_clear", "settings_ok",
                                             "settings_cancel", "settings_close"}));
  // The backdrop spans the whole window, not just the dialog, so presses beside the dialog do not
  // reach what lies behind it.
  EXPECT_EQ(lists.hits.front().rect, (Rect{0, 0, 3840, 2160}));
  const HitTarget& red = field(lists, 2);
  EXPECT_EQ(red.edit_kind, "settings_field");
  EXPECT_EQ(red.edit_text, "140");
  // The text position is the field's centre, half of 56 and half of 30, which is where an edit
  // started from this target draws its buffer.
  EXPECT_EQ(red.text_x, 1818 + 28);
  EXPECT_EQ(red.text_y, 958 + 15);
  EXPECT_EQ(red.font_size, 14);
  const HitTarget& path = hit(lists, "settings_bg_texture_field");
  EXPECT_EQ(path.edit_kind, "settings_bg_texture");
  EXPECT_EQ(path.edit_text, "");
  EXPECT_EQ(path.font_size, 11);
  EXPECT_EQ(path.text_x, 1818 + 180);
  // A press on the dialog's body between controls is swallowed by the backdrop.
  EXPECT_EQ(hit_target_at(lists, 1700, 1200)->kind, "settings_backdrop");
  // The same holds far outside the dialog's rectangle.
  EXPECT_EQ(hit_target_at(lists, 10, 10)->kind, "settings_backdrop");
}

// ---- values --------------------------------------------------------------------------------------

struct ValueCase {
  const char* name;
  std::array<double, 3> draft;
  std::vector<std::string> shown;
  Rgb swatch;
};

class SettingsValueTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValueTest, ChannelsShowTheDraftAndTheSwatchItsColour) {
  const ValueCase& c = GetParam();
  ChromeState s;
  s.settings_draft_scene_bg_255 = c.draft;
  const ChromeDrawLists lists = settings(s);
  std::vector<std::string> texts, edit_texts;
  // Channels 2 to 4 stand for draft entries 0 to 2, so the collected texts line up with the
  // expected list.
  for (int ch = 2; ch <= 4; ++ch) {
    texts.push_back(shown(lists, field(lists, ch).rect));
    edit_texts.push_back(field(lists, ch).edit_text);
  }
  EXPECT_EQ(texts, c.shown);
  // The edit starts from the same string that is shown, so opening a field does not change the
  // visible number.
  EXPECT_EQ(edit_texts, c.shown);
  const auto* sw = fill_of(lists, hit(lists, "settings_bg_swatch").rect);
  // A swatch without a fill gives a null pointer, which the next check would dereference.
  ASSERT_NE(sw, nullptr);
  EXPECT_TRUE(same_color(*sw->color, c.swatch));
}

// Fractions stay visible and the text is not clamped, so a draft of 300 reads "300" while its
// swatch channel stops at 1. Text keeps six significant digits, which turns 1.234567 into 1.23457;
// the swatch still uses the full number.
INSTANTIATE_TEST_SUITE_P(
    Drafts, SettingsValueTest,
    ::testing::Values(
        ValueCase{"default", {140, 140, 148}, {"140", "140", "148"}, {140 / 255.0, 140 / 255.0, 148 / 255.0}},
        ValueCase{"half_blue", {140, 140, 148.5}, {"140", "140", "148.5"}, {140 / 255.0, 140 / 255.0, 148.5 / 255.0}},
        ValueCase{"half_red", {140.5, 0, 255}, {"140.5", "0", "255"}, {140.5 / 255.0, 0, 1}},
        ValueCase{"out_of_range", {-20, 300, 1.234567}, {"-20", "300", "1.23457"}, {0, 1, 1.234567 / 255.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFieldValueTest, ChannelsTwoToFourOnlyAndShortDrafts) {
  const std::vector<double> two = {10, 20};
  // Channel ch reads entry ch - 2, so 2 gives the first entry, 10. A draft that is too short
  // yields 0 for the missing channel, but an entirely empty one falls back to the default colour,
  // whose blue is 148.
  EXPECT_EQ(settings_field_value(two, 2), 10);
  EXPECT_EQ(settings_field_value(two, 3), 20);
  EXPECT_EQ(settings_field_value(two, 4), 0);  // a missing entry
  const std::vector<double> none;
  EXPECT_EQ(settings_field_value(none, 4), 148);  // an empty draft reads as the default one
  // Indices outside 2 to 4 read as 0 even with a full draft; the subtraction must not turn 1 into
  // entry -1.
  for (int ch : {-1, 0, 1, 5}) EXPECT_EQ(settings_field_value(std::vector<double>{1, 2, 3}, ch), 0) << ch;
  EXPECT_EQ(settings_value_str(148.0), "148");
  EXPECT_EQ(settings_value_str(0.5), "0.5");
}

// ---- modes, fade and focus -----------------------------------------------------------------------

TEST_F(SyntheticAtlasTest, SettingsTextureModeLabelsFallbackAndLightsTexture) {
  ChromeState s;
  const ChromeDrawLists colour = settings(s);
  const SettingsLayout lay = settings_layout(model::settings_modal_rect());
  EXPECT_TRUE(hot(colour, lay.mode_color));
  EXPECT_FALSE(hot(colour, lay.mode_tex));
  EXPECT_TRUE(has_text(colour, "Color"));
  // The label is compared as a whole text, so "Color" and "Fallback color" cannot be confused with
  // each other.
  EXPECT_FALSE(has_text(colour, "Fallback color"));

  // Just the mode changes; the colour controls stay in place, since the colour now serves as the
  // fallback for the texture.
  s.settings_draft_scene_bg_mode = "texture";
  const ChromeDrawLists tex = settings(s);
  EXPECT_TRUE(hot(tex, lay.mode_tex));
  EXPECT_FALSE(hot(tex, lay.mode_color));
  EXPECT_TRUE(has_text(tex, "Fallback color"));
  // The active mode button carries both a hot fill and accent text, and the other one is dimmed.
  // The two buttons must swap together when the mode changes.
  EXPECT_TRUE(same_color(text_in(tex, lay.mode_tex)->options.color, model::COL_ACCENT));
  EXPECT_TRUE(same_color(text_in(tex, lay.mode_color)->options.color, model::COL_DIM));
}

TEST_F(SyntheticAtlasTest, SettingsFadeLightsFadeAndStripesTheSwatch) {
  ChromeState s;
  // Two stops make the spec a fade, and that alone lights the button; the mode is still colour.
  s.settings_draft_scene_bg_color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V};
  const ChromeDrawLists lists = settings(s);
  const SettingsLayout lay = settings_layout(model::settings_modal_rect());
  EXPECT_TRUE(hot(lists, lay.fade_btn));
  EXPECT_TRUE(same_color(text_in(lists, lay.fade_btn)->options.color, model::COL_ACCENT));
  EXPECT_EQ(shown(lists, lay.fade_btn), "Fade\u2026");
  std::vector<const engine::RectangleOptions*> strips;
  for (const auto& r : lists.rectangles) {
    // Strips are recognised by shape: filled, as tall as the swatch and within its sides. This
    // leaves out the dialog's larger backgrounds and the neighbouring controls.
    if (r.fill && r.corner_0->y == lay.swatch.y && r.corner_3->y == lay.swatch.y1() && r.corner_0->x >= lay.swatch.x &&
        r.corner_3->x <= lay.swatch.x1()) {
      strips.push_back(&r);
    }
  }
  // The swatch is 44 wide and each strip 2, which gives 22. The assert protects front() and back()
  // below.
  ASSERT_EQ(strips.size(), 22u);
  // Left to right even for a vertical fade: red fading to blue across the swatch.
  EXPECT_EQ(strips.front()->corner_0->x, lay.swatch.x);
  EXPECT_DOUBLE_EQ(strips.front()->corner_3->x, lay.swatch.x + 2.0);
  EXPECT_EQ(strips.back()->corner_3->x, lay.swatch.x1());
  // A strip takes the colour at its own centre, so the first is at 0.5 / 22 of the way, about
  // 0.977 red, and never quite the pure stop colour.
  EXPECT_NEAR(strips.front()->color->r, 1 - 0.5 / 22, 1e-9);
  EXPECT_NEAR(strips.back()->color->b, 1 - 0.5 / 22, 1e-9);
  // Where a single colour is needed, a fade is represented by its first stop, not by the channel
  // draft.
  EXPECT_EQ(settings_scene_bg_01(s), (Rgb{1, 0, 0}));

  s.settings_draft_scene_bg_color_spec = ColorSpec::solid({0, 1, 0});
  const ChromeDrawLists solid = settings(s);
  EXPECT_FALSE(hot(solid, lay.fade_btn));
  // With a solid spec the swatch comes from the three channel numbers, still 140, 140, 148, and
  // the green in the spec is ignored. The fields and the swatch therefore cannot disagree.
  EXPECT_TRUE(same_color(*fill_of(solid, lay.swatch)->color, {140 / 255.0, 140 / 255.0, 148 / 255.0}));
}

TEST_F(SyntheticAtlasTest, SettingsFocusedChannelHighlightsOnlyItsField) {
  ChromeState s;
  // Focus is set in the state with no edit running, so the highlight depends on the focused
  // channel and not on an edit session.
  s.settings_field = 3;
  const ChromeDrawLists lists = settings(s);
  EXPECT_FALSE(hot(lists, field(lists, 2).rect));
  EXPECT_TRUE(hot(lists, field(lists, 3).rect));
  EXPECT_FALSE(hot(lists, field(lists, 4).rect));
}

TEST_F(SyntheticAtlasTest, SettingsChannelEditShowsTheBufferAtTheFieldCentre) {
  // The controller takes a clock; a constant one keeps time-dependent behaviour the same on every
  // run.
  scene::TextEditController edit([] { return 0.0; });
  // The kind is shared by the three channels, so state_index has to say which one is edited. With
  // 4, just the blue field shows the buffer; green keeps its draft value.
  edit.begin("settings_field", "7", {.state_index = 4});
  const ChromeDrawLists lists = settings({}, &edit);
  const Rect blue = field(lists, 4).rect;
  EXPECT_EQ(shown(lists, blue), "7");
  EXPECT_EQ(shown(lists, field(lists, 3).rect), "140");
  // Drawing places the session: begin was given no position, and these values are the field's
  // centre, matching the target's own text position and font size.
  EXPECT_EQ(edit.session->x, blue.x + 28);
  EXPECT_EQ(edit.session->y, blue.y + 15);
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_EQ(edit.session->font_size, 14);
  EXPECT_TRUE(edit.session->bold);
}

// ---- the texture path ----------------------------------------------------------------------------

struct PathCase {
  const char* name;
  std::string path;
  std::string shown;
  bool dim;
};

// No edit runs in these cases, so the text comes from the draft path or from the hint.
class SettingsPathTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SettingsPathTest, PathShowsItsTailOrTheHint) {
  ChromeState s;
  s.settings_draft_scene_bg_texture = GetParam().path;
  const ChromeDrawLists lists = settings(s);
  const Rect path = settings_layout(model::settings_modal_rect()).tex_path;
  const ChromeText* t = text_in(lists, path);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, GetParam().shown);
  EXPECT_TRUE(same_color(t->options.color, GetParam().dim ? model::COL_DIM : model::COL_TEXT));
  EXPECT_EQ(t->options.font_size, 11);
  EXPECT_FALSE(t->options.bold);
  EXPECT_FALSE(hot(lists, path));
  // The target carries the full path although the field shows a shortened one; an edit started
  // from the cut text would lose the beginning of the path.
  EXPECT_EQ(hit(lists, "settings_bg_texture_field").edit_text, GetParam().path);
}

const std::string FORTY = "C:/textures/backgrounds/night_sky_01.png";  // 40 characters
const std::string ACCENTED = "D:/fonds/\u00E9t\u00E9/ciel_\u00E9toil\u00E9_tr\u00E8s_grand.png";

// Up to 34 characters are shown whole. A longer path becomes an ellipsis and its last 33
// characters, which keeps the file name in view: of 40 characters the first 7 are dropped. Length
// is counted in characters, not bytes, because a cut by bytes could split an accented letter.
INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(PathCase{"empty", "", "(none \u2014 use Browse)", true},
                      PathCase{"short", "sky.png", "sky.png", false},
                      PathCase{"thirty_four", std::string(34, 'a'), std::string(34, 'a'), false},
                      PathCase{"forty", FORTY, "\u2026" + FORTY.substr(7), false},
                      PathCase{"counts_characters", ACCENTED, "\u2026" + utf8_substr(ACCENTED, utf8_length(ACCENTED) - 33),
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, SettingsPathEditShowsTheBufferHotAndCentred) {
  ChromeState s;
  s.settings_draft_scene_bg_texture = "old.png";
  scene::TextEditController edit([] { return 0.0; });
  // An empty buffer is a real state while editing, so the running edit, not the buffer's length,
  // must decide what is shown.
  edit.begin("settings_bg_texture", "");
  const Rect path = settings_layout(model::settings_modal_rect()).tex_path;
  const ChromeDrawLists lists = settings(s, &edit);
  // The path field lights up while it is being edited, unlike in the cases above where no edit
  // runs.
  EXPECT_TRUE(hot(lists, path));
  const ChromeText* t = text_in(lists, path);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "");  // the empty buffer, not the hint or the old path
  EXPECT_TRUE(same_color(t->options.color, model::COL_TEXT));
  // The session sits at the field's centre and takes the path's small regular type, not the bold
  // size 14 of the channel fields.
  EXPECT_EQ(edit.session->x, path.x + path.w / 2);
  EXPECT_EQ(edit.session->y, path.y + 15);
  EXPECT_EQ(edit.session->font_size, 11);
  EXPECT_FALSE(edit.session->bold);
  edit.session->text = FORTY;
  // The buffer is shortened just like a stored path, so the end of the text, where typing happens,
  // stays visible. The session itself keeps the full string.
  EXPECT_EQ(text_in(settings(s, &edit), path)->text, "\u2026" + FORTY.substr(7));
}

}  // namespace
}  // namespace morlo::chrome
