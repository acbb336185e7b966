// designer/chrome/chrome_frame.cpp — the assembly of one editor frame, in drawing order.
#include "designer/chrome/chrome_frame.h"

#include <algorithm>

#include "designer/chrome/bottom_sections.h"
#include "designer/chrome/chrome_caret.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/games_modal.h"
#include "designer/chrome/geometry_modals.h"
#include "designer/chrome/layers_modal.h"
#include "designer/chrome/object_lists.h"
#include "designer/chrome/rgb_picker.h"
#include "designer/chrome/settings_modal.h"
#include "designer/chrome/states_list.h"
#include "designer/chrome/variables_list.h"
#include "designer/model/text_rules.h"
#include "designer/scene/scene_background.h"

namespace morlo::chrome {

namespace {

using namespace model;
using detail::add_hit;
using detail::label;
using detail::label_in_box;
using detail::panel;

// Builds a complete editor frame by clearing the draw lists and refilling them from back to front.
// Backgrounds and panels come first, then the bottom strip's frames and its lists, and after those
// the controls, targets and caret that depend on what the lists stored in the state. Dialog
// targets are added last, above those of the frame. Pictures and press targets are often added by
// separate functions from the same rectangles and conditions, so a change to one usually needs the
// same change in the other.
constexpr LayoutColor PLAY_FILL = {0.35, 0.55, 0.4};
constexpr LayoutColor PLAY_TEXT = {0.95, 0.98, 0.95};
constexpr LayoutColor DEL_RED = {0.95, 0.45, 0.4};
constexpr LayoutColor LABEL_DARK = {0.35, 0.35, 0.38};
constexpr LayoutColor LABEL_LIGHT = {0.85, 0.85, 0.88};
constexpr std::string_view PLAY_HINT =
    "Play Mode — click hitboxes in the Scene to navigate / toggle conditions. Turn Edit Mode back on to build.";

// A list left out here would carry its entries over into the next frame when the caller keeps its
// lists.
void clear_lists(ChromeDrawLists& d) {
  d.rectangles.clear();
  d.lines.clear();
  d.texts.clear();
  d.triangles.clear();
  d.image_rects.clear();
  d.background_image_rects.clear();
  d.hits.clear();
}

void line(ChromeDrawLists& d, double x0, double y0, double x1, double y1, const LayoutColor& c) {
  d.lines.push_back({.color = detail::to_color(c), .width = 1.0, .p0 = engine::Vec3{x0, y0, 0},
                     .p1 = engine::Vec3{x1, y1, 0}});
}

void button(ChromeDrawLists& d, const Rect& r, const LayoutColor& fill, std::string text, double size,
            const LayoutColor& text_color) {
  panel(d, r, fill);
  label_in_box(d, std::move(text), r, size, text_color, true);
}

void window_background(ChromeDrawLists& d, const EditorSettings& settings) {
  const int W = window_w(), H = window_h();
  const Rect s = scene_rect();
  // A blank texture name counts as no texture, so the window is then filled whole, even in texture
  // mode.
  const bool texture = scene::normalize_bg_mode(settings.scene_background_mode) == "texture" &&
                       !trim(settings.scene_background_texture).empty();
  if (!texture) {
    panel(d, Rect{0, 0, W, H}, COL_BG, false);
    return;
  }
  // Four bands leave the scene open, so the wallpaper under every rectangle shows through.
  panel(d, Rect{0, 0, W, s.y}, COL_BG, false);
  // The side bands span only the scene's height, so no two bands overlap. A scene of 800 by 600 at
  // the origin of a 1200 by 900 window leaves a strip of 1200 by 300 below and one of 400 by 600
  // at the right; the other two are empty.
  panel(d, Rect{0, s.y1(), W, H - s.y1()}, COL_BG, false);
  panel(d, Rect{0, s.y, s.x, s.h}, COL_BG, false);
  panel(d, Rect{s.x1(), s.y, W - s.x1(), s.h}, COL_BG, false);
}

void top_bar(ChromeDrawLists& d, const ChromeState& ui) {
  const Rect b2 = button_2d_rect(), b3 = button_3d_rect();
  button(d, b2, ui.mode_2d ? COL_BUTTON_HOT : COL_BUTTON, "2D", 15, COL_TEXT);
  button(d, b3, ui.mode_2d ? COL_BUTTON : COL_BUTTON_HOT, "3D", 15, COL_TEXT);
  add_hit(d, b2, "mode_2d");
  add_hit(d, b3, "mode_3d");
  const Rect settings = settings_button_rect();
  button(d, settings, ui.settings_open ? COL_BUTTON_HOT : COL_BUTTON, "Settings", 12, COL_TEXT);
  add_hit(d, settings, "open_settings");
  const Rect edit = edit_mode_button_rect();
  // In capture mode the button has neither picture nor target, but its rectangle still sets where
  // the game name and status line end.
  if (!ui.shell_capture_mode) {
    if (ui.edit_mode) {
      button(d, edit, COL_BUTTON_HOT, "Edit Mode", 12, COL_TEXT);
    } else {
      button(d, edit, PLAY_FILL, "Play Mode", 12, PLAY_TEXT);
    }
    add_hit(d, edit, "toggle_edit_mode");
  }
  const Rect games = games_button_rect();
  button(d, games, ui.games_modal_open ? COL_BUTTON_HOT : COL_BUTTON, "Games", 12, COL_TEXT);
  add_hit(d, games, "open_games");
  const Rect exp = export_game_button_rect();
  button(d, exp, COL_BUTTON, "Export", 12, COL_TEXT);
  add_hit(d, exp, "export_game");

  // The status line ends before the game's name (or the Edit/Play button) and is cut before it
  // would reach the 2D/3D buttons.
  double status_end = edit.x - 16.0;
  if (!ui.active_game_name.empty()) {
    std::string game = "Game: " + ui.active_game_name;
    // The name ends 12 before the button, with at least 80 reserved for it. The width is measured
    // before the string is moved into the label. With the button at 900 and a name 100 wide, x is
    // 788 and the status line ends at 772.
    const double x = edit.x - 12.0 - std::max(80.0, detail::text_width(game, 13, true));
    label(d, std::move(game), x, edit.y + 8.0, 13, COL_ACCENT, true);
    status_end = x - 16.0;
  }
  if (!ui.status_message.empty()) {
    // The room can come out negative when the name is long; the status is drawn only if some text
    // is left after fitting.
    const double room = status_end - (b3.x1() + 16.0);
    std::string text = detail::fit_label(ui.status_message, room, 12, false);
    if (!text.empty()) {
      // Measured after the cut, so the shortened text still ends exactly at status_end.
      const double x = status_end - detail::text_width(text, 12, false);
      label(d, std::move(text), x, exp.y + 8.0, 12, COL_DIM, false);
    }
  }
}

// Play mode is tested first, so the tools stay hidden there in both 2D and 3D.
void create_panel_body(ChromeDrawLists& d, ChromeState& ui, EditorModel& model, scene::TextEditController* edit,
                       EditorSettings& settings) {
  const Rect right = right_panel_rect(), header = create_object_header_rect();
  if (!ui.edit_mode) {
    label(d, std::string(PLAY_HINT), right.x + 20.0, header.y1() + 20.0, 15, COL_DIM, false);
  } else if (ui.mode_2d) {
    detail::draw_create_2d_tools(d, ui, settings, edit, &model);
  } else {
    label(d, "3D tools / grid go here (batched later)", right.x + 20.0, header.y1() + 16.0, 16, COL_DIM, false);
  }
}

// Lit once a variable with a nonzero value is chosen, and also while picking or while the mode
// menu is open, even with no variable chosen yet.
bool bind_hot(const ChromeState& ui) {
  return (!ui.var_bind_name.empty() && ui.var_bind_value != 0) || ui.var_bind_picking || ui.var_bind_mode_menu;
}

// Checked against the current palette size, so an index left over from a longer palette counts as
// no selection.
bool rgb_selected(const ChromeState& ui, const EditorSettings& settings) {
  return ui.selected_rgb_index >= 0 && ui.selected_rgb_index < static_cast<int>(settings.rgb_palette.size());
}

// Draws pictures only. The conditions for add, back and hitbox have to stay the same as in
// footer_targets, or a button would show without a target or the reverse.
void section_frames(ChromeDrawLists& d, const ChromeState& ui, const EditorSettings& settings) {
  for (int s = 0; s < NUM_BOTTOM_COLS; ++s) {
    const Rect sec = bottom_section_rect(s);
    panel(d, sec, COL_PANEL);
    label(d, std::string(SECTION_NAMES[s]), sec.x + 10.0, sec.y + 10.0, 18, COL_TEXT, true);
    if (section_has_add(s)) button(d, section_add_rect(s), COL_BUTTON, "add +", 12, COL_ACCENT);
    button(d, section_del_rect(s), COL_BUTTON, "del", 12, DEL_RED);
    // Edit lights up for a selected colour in the RGBs section, but for an active rename mode in
    // the others.
    const bool edit_hot = s == SECTION_RGB ? rgb_selected(ui, settings) : ui.section_rename_mode == s;
    if (edit_hot) {
      button(d, section_edit_rect(s), COL_BUTTON_HOT, "Edit", 12, COL_ACCENT);
    } else {
      button(d, section_edit_rect(s), COL_BUTTON, "Edit", 12, s == SECTION_RGB ? COL_DIM : COL_TEXT);
    }
    if (s == SECTION_STATES) button(d, section_back_rect(), COL_BUTTON, "back", 12, COL_TEXT);
    if (section_has_hitbox_bind(s)) {
      const bool hot = bind_hot(ui);
      button(d, section_hitbox_bind_rect(s), hot ? COL_BUTTON_HOT : COL_BUTTON, ui.var_bind_picking ? "done" : "hitbox",
             12, hot ? COL_TEXT : COL_DIM);
    }
  }
  const double W = window_w();
  line(d, 0, SCENE_H + SECTION_HEADER_H, W, SCENE_H + SECTION_HEADER_H, COL_SECTION_LINE);
  for (int s = 0; s < NUM_BOTTOM_COLS; ++s) {
    const Rect sec = bottom_section_rect(s);
    const double y = section_footer_line_y(s);
    line(d, sec.x + 2.0, y, sec.x1() - 2.0, y, COL_SECTION_LINE);
  }
  line(d, 0, SCENE_H, W, SCENE_H, COL_BORDER);
  line(d, SCENE_W, 0, SCENE_W, SCENE_H, COL_BORDER);
}

void footer_targets(ChromeDrawLists& d, const ChromeState& ui) {
  for (int s = 0; s < NUM_BOTTOM_COLS; ++s) {
    if (section_has_add(s)) add_hit(d, section_add_rect(s), "add", {}, s);
    add_hit(d, section_del_rect(s), "del", {}, s);
    if (s == SECTION_RGB) {
      add_hit(d, section_edit_rect(s), "rgb_edit", {}, s);
    } else {
      // The target carries the section in its name as well as its index, so section 2 is named
      // "sec:2".
      add_hit(d, section_edit_rect(s), "section_rename_edit", "sec:" + std::to_string(s), s);
    }
    if (section_has_hitbox_bind(s)) add_hit(d, section_hitbox_bind_rect(s), "var_hitbox_bind", {}, s);
    if (s == SECTION_STATES) add_hit(d, section_back_rect(), "back_state");
    // Indexed without a check: build_chrome gives both flag lists one entry per section, and the
    // section lists must have set them before this runs.
    if (ui.section_can_scroll_up[s]) add_hit(d, section_scroll_up_rect(s), "section_scroll_up", {}, s);
    if (ui.section_can_scroll_down[s]) add_hit(d, section_scroll_down_rect(s), "section_scroll_down", {}, s);
  }
}

// An open colour picker shuts out the targets of all the other dialogs, so with settings open
// beneath it only the picker can be pressed. Without it, each open dialog adds its targets in this
// order.
void modal_targets(ChromeDrawLists& d, const ChromeState& ui, const scene::TextEditController* edit) {
  const bool rgb = ui.rgb_picker_open;
  if (ui.games_modal_open && !rgb) detail::register_games_modal_hits(d, ui, edit);
  if (rgb) detail::register_rgb_picker_hits(d, ui);
  if (rgb) return;
  if (ui.padding_picker_open) detail::register_padding_picker_hits(d, ui);
  if (ui.settings_open) detail::register_settings_hits(d, ui);
  if (ui.tri_geom_open) detail::register_tri_geom_hits(d, ui);
  if (ui.rect_geom_open) detail::register_rect_geom_hits(d, ui);
  if (ui.extra_geom_open) detail::register_extra_geom_hits(d, ui);
  if (ui.tri_rgb_open) detail::register_tri_rgb_hits(d, ui);
}

}  // namespace

namespace detail {

LayoutColor scene_label_color(const Rgb& c) {
  // A weighted brightness in which green counts most: mid grey gives 0.5 and pure green 0.587,
  // both taking the dark label, while pure blue gives 0.114 and takes the light one.
  const double lum = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
  return lum > 0.45 ? LABEL_DARK : LABEL_LIGHT;
}

bool caret_due(const ChromeState& ui, const scene::TextEditController* text_edit) {
  if (!text_edit || !text_edit->session) return false;
  const scene::TextEditSession& s = *text_edit->session;
  // A centred text box edit gets no caret from the chrome, whatever dialogs are open.
  if (s.kind == "textbox_text" && s.anchor == "center") return false;
  // Each of these dialogs lets through the caret of its own field kind, before the general test
  // below could refuse it.
  if (ui.padding_picker_open && s.kind == "pad_channel") return true;
  if (ui.settings_open && s.kind == "settings_field") return true;
  if (ui.tri_geom_open && s.kind == "tri_geom_field") return true;
  if (ui.rect_geom_open && s.kind == "rect_geom_field") return true;
  if (ui.tri_rgb_open && s.kind == "tri_rgb_gap") return true;
  if (!ui.rgb_picker_open || s.kind == "rgb_channel") {
    // Reached with the picker closed, or with a colour channel being edited in it. The triangle
    // colours dialog blocks the caret only while the picker is closed, since the picker can be
    // open above it: a channel edit there is drawn, but a state rename under that dialog is not.
    return !ui.padding_picker_open && !ui.settings_open && !ui.tri_geom_open && !ui.rect_geom_open &&
           (!ui.tri_rgb_open || ui.rgb_picker_open);
  }
  return false;
}

}  // namespace detail

void build_chrome(ChromeDrawLists& d, ChromeState& ui, EditorModel& model, scene::TextEditController* edit,
                  EditorSettings* settings_in) {
  EditorSettings defaults;
  // Without settings from the caller a local default set stands in, and any change made to it ends
  // with this call.
  EditorSettings& settings = settings_in ? *settings_in : defaults;
  clear_lists(d);
  ui.clamp_scrolls();
  // Comes before any section rectangle is asked for, because it can change the extra width of the
  // States column.
  detail::prepare_states_column_width(model, edit);

  window_background(d, settings);
  const Rect scene_r = scene_rect();
  scene::append_scene_background(d, settings, scene_r, {.border = true, .border_color = COL_BORDER});
  label(d, "Scene", scene_r.x + 12.0, scene_r.y + 16.0, 20, detail::scene_label_color(scene::scene_bg_color_01(settings)),
        false);
  panel(d, right_panel_rect(), COL_PANEL);
  panel(d, create_object_header_rect(), COL_PANEL_ALT);
  label(d, "Create Object", CREATE_TITLE_X, CREATE_TITLE_Y, CREATE_TITLE_FONT, COL_TEXT, true);
  top_bar(d, ui);
  create_panel_body(d, ui, model, edit, settings);
  panel(d, bottom_strip_rect(), COL_PANEL);
  section_frames(d, ui, settings);

  // Recomputed from nothing, so the scroll targets below always match the lists of this frame.
  ui.section_can_scroll_up.assign(NUM_BOTTOM_COLS, false);
  // The lists drawn next raise these flags again where items lie outside the view; the scroll
  // controls and footer targets read them, so both have to follow all six lists.
  ui.section_can_scroll_down.assign(NUM_BOTTOM_COLS, false);
  detail::draw_states(d, model, edit, ui);
  detail::draw_conditions(d, model, edit, ui);
  detail::draw_variables(d, model, edit, ui);
  detail::draw_objects(d, model, edit, ui);
  detail::draw_hitboxes(d, model, edit, ui);
  detail::draw_rgb_panel(d, ui, settings);
  for (int s = 0; s < NUM_BOTTOM_COLS; ++s) detail::draw_section_scroll_controls(d, ui, s);
  footer_targets(d, ui);
  if (ui.var_bind_mode_menu && !ui.var_bind_name.empty() && ui.var_bind_value != 0) {
    detail::draw_var_bind_mode_menu(d, ui);
  }
  // Follows the lists because drawing them may move the open edit to the text they have just
  // placed.
  if (detail::caret_due(ui, edit)) detail::append_edit_focus(d, edit);
  modal_targets(d, ui, edit);
  // Repeated after the dialog targets so that palette colours can still be pressed while either of
  // these dialogs is open.
  if (ui.rgb_picker_open || ui.tri_rgb_open) detail::reregister_rgb_panel_hits(d, ui, settings);
}

ChromeDrawLists build_chrome(ChromeState& ui, EditorModel& model, scene::TextEditController* text_edit,
                             EditorSettings* settings) {
  ChromeDrawLists out;
  build_chrome(out, ui, model, text_edit, settings);
  return out;
}

}  // namespace morlo::chrome
