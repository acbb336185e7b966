// designer/chrome/rgb_picker.cpp — targets and picture of the chrome's RGB Values dialog.
#include "designer/chrome/rgb_picker.h"

#include <algorithm>
#include <string>
#include <vector>

#include "designer/chrome/create_grid.h"
#include "designer/chrome/rgb_picker_layout.h"

namespace morlo::chrome::detail {

using model::COL_ACCENT;
using model::COL_BORDER;
using model::COL_BUTTON;
using model::COL_BUTTON_HOT;
using model::COL_DIM;
using model::COL_PANEL;
using model::COL_TEXT;
using model::LayoutColor;

namespace {

// Colour of the crosshair on the plane and the line across the value strip, whatever the draft is.
constexpr LayoutColor WHITE = {1.0, 1.0, 1.0};

// Returns a copy that has at least one entry: the fade's stops, or the draft alone when there are
// none. draw_rgb_picker relies on both, since it overwrites an entry and clamps an index against
// size() - 1.
std::vector<Rgb255> stops_or_draft(const ChromeState& s) {
  return s.rgb_fade_stops.empty() ? std::vector<Rgb255>{s.rgb_draft} : s.rgb_fade_stops;
}

// Shared by the hit registration and the drawing, so the button and its target coincide. OK spans
// x1 - 200 to x1 - 120 and Cancel x1 - 100 to x1 - 20, both ending 12 px above the picker's bottom
// edge. The plane stops 48 px above that edge, which leaves 8 px over the buttons.
Rect ok_rect(const Rect& pr) { return {pr.x1() - 200, pr.y1() - 40, 80, 28}; }
Rect cancel_rect(const Rect& pr) { return {pr.x1() - 100, pr.y1() - 40, 80, 28}; }

// An unset direction counts as DIR_H, so one direction button is lit as soon as the fade is on.
// The view may refer to text held by the state, so use it only while the state is unchanged.
std::string_view fade_dir(const ChromeState& s) { return s.rgb_fade_dir.empty() ? std::string_view(DIR_H) : s.rgb_fade_dir; }

// Finds the running edit of one channel field, with state_index as the channel number (0 to 2).
// Null when there is no controller, no session, or the session edits something else. The pointer
// refers to the controller's own session, so changes made through it reach the editor.
scene::TextEditSession* channel_edit(scene::TextEditController* edit, int channel) {
  if (!edit || !edit->session) return nullptr;
  scene::TextEditSession& s = *edit->session;
  return s.kind == "rgb_channel" && s.state_index == channel ? &s : nullptr;
}

void line(ChromeDrawLists& lists, double x0, double y0, double x1, double y1, const LayoutColor& color) {
  lists.lines.push_back({.color = to_color(color), .p0 = engine::Vec3{x0, y0, 0}, .p1 = engine::Vec3{x1, y1, 0}});
}

void image(ChromeDrawLists& lists, std::string key, const Rect& r, engine::PixelBuffer bytes, int tw, int th) {
  engine::ImageRect& im = lists.image_rects.emplace_back();
  im.key = std::move(key);
  im.x0 = r.x;
  im.y0 = r.y;
  im.x1 = r.x1();
  im.y1 = r.y1();
  im.rgba = std::move(bytes);
  im.tex_w = tw;
  im.tex_h = th;
}

}  // namespace

void draw_gradient_slices(ChromeDrawLists& lists, std::span<const Rgb> stops, double x0, double y0, double x1, double y1,
                          int n) {
  const double w = x1 - x0;
  // Both edges are computed from x0 instead of being accumulated, so a slice ends exactly where
  // the next begins and no gap builds up. From 10 to 26 with n = 4, slice 1 covers 14 to 18 and
  // samples the stops at 0.375. An n of zero or less draws nothing.
  for (int s = 0; s < n; ++s) {
    const Rgb c = sample_stops(stops, (s + 0.5) / n);
    lists.rectangles.push_back({.color = engine::Color{c[0], c[1], c[2], 1.0},
                                .fill = true,
                                .corner_0 = engine::Vec3{x0 + s * w / n, y0, 0},
                                .corner_3 = engine::Vec3{x0 + (s + 1) * w / n, y1, 0}});
  }
}

void draw_outline(ChromeDrawLists& lists, const Rect& r, const LayoutColor& color) {
  const engine::Color c = to_color(color);
  lists.rectangles.push_back({.color = c,
                              .fill = false,
                              .corner_0 = engine::Vec3{double(r.x), double(r.y), 0},
                              .corner_3 = engine::Vec3{double(r.x1()), double(r.y1()), 0},
                              .border_color = c});
}

void draw_close_box(ChromeDrawLists& lists, const Rect& r) {
  panel(lists, r, {0.75, 0.18, 0.15});
  label_in_box(lists, "X", r, 16, {1.0, 0.95, 0.95}, true);
}

void draw_ok_cancel(ChromeDrawLists& lists, const Rect& ok, const Rect& cancel) {
  panel(lists, ok, COL_BUTTON_HOT);
  label_in_box(lists, "OK", ok, 14, COL_TEXT, true);
  panel(lists, cancel, COL_BUTTON);
  label_in_box(lists, "Cancel", cancel, 13, COL_DIM, true);
}

void register_rgb_picker_hits(ChromeDrawLists& lists, const ChromeState& state) {
  // Must give the same count as stops_or_draft, because the stop count decides where the stop
  // boxes and the + and - buttons stand. With no stops both sides use one.
  const int n_stops = std::max<int>(1, static_cast<int>(state.rgb_fade_stops.size()));
  const RgbPickerBody body = rgb_picker_body_rects(std::nullopt, n_stops);
  const Rect& pr = body.picker;
  // Goes in first and covers the whole window, so it receives the presses that no later target
  // takes.
  add_hit(lists, Rect{0, 0, model::window_w(), model::window_h()}, "rgb_picker_backdrop");
  const auto fields = rgb_channel_fields(body.header);
  for (int ch = 0; ch < 3; ++ch) {
    HitTarget& h = add_hit(lists, fields[ch], "rgb_field", {}, ch);
    h.edit_kind = "rgb_channel";
    // An edit opened from this target starts with the draft's channel value, not the selected
    // stop's stored one.
    h.edit_text = std::to_string(state.rgb_draft[ch]);
    h.text_x = fields[ch].x + 8;
    h.text_y = fields[ch].y + 6;
    h.font_size = 14;
  }
  add_hit(lists, ok_rect(pr), "rgb_picker_ok");
  add_hit(lists, cancel_rect(pr), "rgb_picker_cancel");
  add_hit(lists, body.header.close, "rgb_picker_close");
  add_hit(lists, body.fade.solid, "rgb_fade_solid");
  add_hit(lists, body.fade.fade, "rgb_fade_enable");
  // A direction target carries its name, while a stop target carries its index. The rectangles in
  // dirs run parallel to FADE_DIRECTIONS.
  for (std::size_t i = 0; i < FADE_DIRECTIONS.size(); ++i) add_hit(lists, body.fade.dirs[i], "rgb_fade_dir", FADE_DIRECTIONS[i]);
  for (std::size_t i = 0; i < body.fade.stops.size(); ++i) {
    add_hit(lists, body.fade.stops[i], "rgb_fade_stop", {}, static_cast<int>(i));
  }
  add_hit(lists, body.fade.stop_add, "rgb_fade_stop_add");
  add_hit(lists, body.fade.stop_del, "rgb_fade_stop_del");
  add_hit(lists, body.grid, "rgb_hs_plane");
  add_hit(lists, body.vstrip, "rgb_v_strip");
}

void draw_rgb_picker(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  // The band shows the draft in the selected stop; the state keeps its own stops.
  std::vector<Rgb255> stops = stops_or_draft(state);
  // The stored index may lie past the end, for instance after stops were removed: 5 with three
  // stops becomes 2. The list is never empty here, so the upper bound is at least 0, as std::clamp
  // requires.
  const int sel = std::clamp(state.rgb_fade_stop_i, 0, static_cast<int>(stops.size()) - 1);
  stops[static_cast<std::size_t>(sel)] = state.rgb_draft;
  const RgbPickerBody body = rgb_picker_body_rects(std::nullopt, static_cast<int>(stops.size()));
  const Rect& pr = body.picker;
  const RgbHeaderLayout& head = body.header;
  const RgbFadeLayout& fade = body.fade;
  const Rgb draft01 = rgb255_to_01(state.rgb_draft);

  panel(lists, pr, COL_PANEL);
  label(lists, "RGB Values", pr.x + 16, pr.y + 30, 20, COL_TEXT, true);
  draw_close_box(lists, head.close);

  // The hue and saturation here choose the strip's texture, and all three values place the
  // markers. A grey draft has hue 0 and saturation 0, so its crosshair stands in the plane's top
  // left corner.
  const Hsv hsv = rgb255_to_hsv(state.rgb_draft[0], state.rgb_draft[1], state.rgb_draft[2]);
  const auto fields = rgb_channel_fields(head);
  static constexpr const char* LETTERS[3] = {"R", "G", "B"};
  for (int ch = 0; ch < 3; ++ch) {
    const Rect& f = fields[ch];
    label(lists, LETTERS[ch], rgb_channel_letter_x(f), head.fy + 6, 14, COL_DIM, true);
    panel(lists, f, state.rgb_field == ch ? COL_BUTTON_HOT : COL_BUTTON);
    // While a channel is being edited its field shows the session's text, which may differ from
    // the draft. The session is placed with the same box, font size and bold flag as the label, so
    // the caret lines up with the digits.
    scene::TextEditSession* s = channel_edit(edit, ch);
    if (s) place_session_in_box(*s, f, 14, true);
    label_in_box(lists, s ? s->text : std::to_string(state.rgb_draft[ch]), f, 14, COL_TEXT, true);
  }
  panel(lists, head.preview, draft01);

  draw_ok_cancel(lists, ok_rect(pr), cancel_rect(pr));

  const bool on = state.rgb_fade_enabled;
  panel(lists, fade.solid, on ? COL_BUTTON : COL_BUTTON_HOT);
  label_in_box(lists, "Solid", fade.solid, 12, on ? COL_DIM : COL_TEXT, false);
  panel(lists, fade.fade, on ? COL_BUTTON_HOT : COL_BUTTON);
  label_in_box(lists, "Fade", fade.fade, 12, on ? COL_ACCENT : COL_DIM, false);
  const std::string_view dir = fade_dir(state);
  for (std::size_t i = 0; i < FADE_DIRECTIONS.size(); ++i) {
    // No direction is lit while the fade is off, though the state keeps its choice and the targets
    // stay registered.
    const bool hot = on && FADE_DIRECTIONS[i] == dir;
    panel(lists, fade.dirs[i], hot ? COL_BUTTON_HOT : COL_BUTTON);
    label_in_box(lists, std::string(FADE_DIR_LABELS[i]), fade.dirs[i], 14, hot ? COL_ACCENT : COL_DIM, false);
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    panel(lists, fade.stops[i], rgb255_to_01(stops[i]));
    if (static_cast<int>(i) == sel) draw_focus_outline(lists, fade.stops[i]);
  }
  panel(lists, fade.stop_add, COL_BUTTON);
  label_in_box(lists, "+", fade.stop_add, 14, COL_TEXT, true);
  panel(lists, fade.stop_del, COL_BUTTON);
  // A plain hyphen: the UI font atlas has no glyph for the minus sign and would show "?".
  label_in_box(lists, "\u2212", fade.stop_del, 14, COL_TEXT, true);

  const Rect& p = fade.preview;
  panel(lists, p, COL_BUTTON);
  // A fade needs two stops to show a gradient; otherwise the preview is filled with the draft. The
  // stops used here include the draft in the selected place, so the gradient follows an edit
  // before it is stored.
  if (on && stops.size() >= 2) {
    std::vector<Rgb> stops01;
    stops01.reserve(stops.size());
    for (const Rgb255& c : stops) stops01.push_back(rgb255_to_01(c));
    // The preview is 160 px wide, which gives 160 slices of one pixel each. Leaving a pixel free
    // at the top and bottom keeps the panel's edge visible there.
    draw_gradient_slices(lists, stops01, p.x, p.y + 1, p.x1(), p.y1() - 1, std::max(16, p.w));
  } else {
    panel(lists, p.inset(1, 1, 1, 1), draft01, false);
  }

  image(lists, hsv_plane_key(HSV_PLANE_TEX, HSV_PLANE_TEX), body.grid, build_hsv_plane_rgba(HSV_PLANE_TEX, HSV_PLANE_TEX),
        HSV_PLANE_TEX, HSV_PLANE_TEX);
  // The key and the bytes must come from the same hue and saturation. The value plays no part in
  // either, so moving along the strip leaves the texture unchanged.
  image(lists, hsv_strip_key(hsv.h, hsv.s), body.vstrip,
        build_hsv_value_strip_rgba(HSV_STRIP_TEX_W, HSV_STRIP_TEX_H, hsv.h, hsv.s), HSV_STRIP_TEX_W, HSV_STRIP_TEX_H);
  draw_outline(lists, body.grid, COL_BORDER);
  draw_outline(lists, body.vstrip, COL_BORDER);

  // Uses the same rectangles as the click targets, so a marker stands where a press would give
  // about the same colour.
  const HsvMarkers mk = hsv_markers(body.grid, body.vstrip, hsv);
  line(lists, mk.cx - 8, mk.cy, mk.cx + 8, mk.cy, WHITE);
  line(lists, mk.cx, mk.cy - 8, mk.cx, mk.cy + 8, WHITE);
  line(lists, body.vstrip.x, mk.value_y, body.vstrip.x1(), mk.value_y, WHITE);

  label(lists, "Hue ->   Saturation down     Value strip ->   (or type R/G/B)", pr.x + 16, pr.y1() - 36, 12, COL_DIM,
        false);
}

}  // namespace morlo::chrome::detail
