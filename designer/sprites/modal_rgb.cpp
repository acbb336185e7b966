// designer/sprites/modal_rgb.cpp — the sprite path's RGB Values dialog: channel fields, preview, the
// fade band, the hue x saturation plane and the value strip over the captured dialog image, or over a
// drawn frame when that image is missing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "designer/chrome/rgb_picker_layout.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites::detail {

namespace {

// Draws the colour dialog from the session's draft colour, which feeds the channel fields, the
// preview, the selected fade stop and, by way of hue, saturation and value, the markers on the
// plane and strip. Each draw also writes that draft into the session's stop list, so the list is
// never empty afterwards. Textures that do not depend on the colour are built once and found again
// by key, while those that follow it are registered anew under a fixed key. The backdrop's hit box
// goes in first, so the controls added later win over it.
constexpr const char* STRIP_KEY = "modal:hsv_strip_live";
constexpr const char* PREVIEW_KEY = "modal:rgb_prev_live";
constexpr const char* GRADIENT_KEY = "modal:fade_grad_live";
constexpr Rgba8 ICON_INK{20, 20, 24, 255};

using model::Rect;
using Rgb255 = chrome::Rgb255;

void rect_quad(SpriteLists& sprites, std::string_view key, const Rect& r, std::string_view tag,
               int layer = LAYER_MODAL) {
  quad(sprites, key, r.x, r.y, r.x1(), r.y1(), tag, layer);
}

// Everything the captured image would have shown: frame, title, channel letters, OK, Cancel and the
// close box, at the rectangles their hit boxes use.
void draw_static_chrome(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, const Rect& pr,
                        const chrome::RgbHeaderLayout& head, const std::array<Rect, 3>& fields) {
  dialog_frame(sprites, bank, pr.x, pr.y, pr.x1(), pr.y1(), "");
  text(sprites, glyphs, "RGB Values", pr.x + 16, pr.y + 20, "title");
  static constexpr const char* LETTERS[3] = {"R", "G", "B"};
  for (int ch = 0; ch < 3; ++ch) {
    const Rect& f = fields[static_cast<std::size_t>(ch)];
    text(sprites, glyphs, LETTERS[ch], chrome::rgb_channel_letter_x(f), head.fy + 6, std::string("letter") + LETTERS[ch]);
  }
  rect_quad(sprites, close_red(bank), head.close, "close");
  text_in_box(sprites, glyphs, "X", head.close.x, head.close.y, head.close.x1(), head.close.y1(), "closet");
  // These offsets repeat those of the OK and Cancel hit boxes in draw_rgb_values; a change here
  // needs the same change there.
  quad(sprites, accent(bank), pr.x1() - 200, pr.y1() - 40, pr.x1() - 120, pr.y1() - 12, "ok");
  text_in_box(sprites, glyphs, "OK", pr.x1() - 200, pr.y1() - 40, pr.x1() - 120, pr.y1() - 12, "okt");
  quad(sprites, btn(bank), pr.x1() - 100, pr.y1() - 40, pr.x1() - 20, pr.y1() - 12, "cancel");
  text_in_box(sprites, glyphs, "Cancel", pr.x1() - 100, pr.y1() - 40, pr.x1() - 20, pr.y1() - 12, "cancelt");
}

// A filled right triangle with the right angle at (cx, cy) and legs of `leg` pixels towards (dx, dy).
void fill_corner(std::vector<std::uint8_t>& px, int cx, int cy, int dx, int dy, int leg) {
  // Row j is leg - j + 1 pixels long, so a leg of 8 gives 9 pixels in the corner's row and 1 at
  // the tip. The caller must pick a corner and leg that keep every pixel inside the 32 x 32 image.
  for (int j = 0; j <= leg; ++j) {
    for (int i = 0; i <= leg - j; ++i) {
      const int x = cx + dx * i, y = cy + dy * j;
      // Four bytes a pixel in rows of 32: (5, 5) starts at (5 * 32 + 5) * 4 = 660.
      const std::size_t o = (static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 4; ++c) px[o + c] = static_cast<std::uint8_t>(ICON_INK[static_cast<std::size_t>(c)]);
    }
  }
}

// Both ends are included: 5..7 by 5..26 fills 3 x 22 pixels. The ranges must lie within the 32 x
// 32 image.
void fill_block(std::vector<std::uint8_t>& px, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const std::size_t o = (static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 4; ++c) px[o + c] = static_cast<std::uint8_t>(ICON_INK[static_cast<std::size_t>(c)]);
    }
  }
}

// Maps 0..1 to a byte value: 0.2 gives 51, and 2.0 gives 510, clamped to 255. The input must be
// finite for the cast to be defined.
int to255(double v) { return std::clamp(static_cast<int>(std::nearbyint(v * 255.0)), 0, 255); }

}  // namespace

std::string ensure_hsv_plane(TextureBank& bank, int w, int h) {
  // The pixels are built from the size alone, and the size goes into the key, so an existing entry
  // can be reused as it is.
  std::string key = "modal:" + chrome::hsv_plane_key(w, h);
  if (!bank.has(key)) bank.add_rgba(key, chrome::detail::build_hsv_plane_rgba(w, h), w, h);
  return key;
}

std::string ensure_hsv_strip(TextureBank& bank, double hue, double saturation) {
  // Built on every call, unlike the plane: the pixels change with hue and saturation while the key
  // stays the same, so a has() test would keep showing an old colour.
  bank.add_rgba(STRIP_KEY,
                chrome::detail::build_hsv_value_strip_rgba(chrome::HSV_STRIP_TEX_W, chrome::HSV_STRIP_TEX_H, hue,
                                                           saturation),
                chrome::HSV_STRIP_TEX_W, chrome::HSV_STRIP_TEX_H);
  return STRIP_KEY;
}

std::string ensure_fade_dir_icon(TextureBank& bank, std::string_view direction) {
  // The starting value also serves a direction not matched below, so an unknown name gets the
  // plain diagonal icon. The horizontal and vertical directions share an icon with their reverses,
  // since the two bars look the same both ways.
  std::string_view family = "d";
  if (direction == DIR_H || direction == DIR_H_REV) family = "h";
  else if (direction == DIR_V || direction == DIR_V_REV) family = "v";
  else if (direction == DIR_D_REV) family = "d_rev";
  std::string key = "fade_ic:" + std::string(family);
  if (bank.has(key)) return key;
  // Zero bytes make the background fully transparent, so the button's own colour shows around the
  // ink.
  std::vector<std::uint8_t> px(32 * 32 * 4, 0);
  // 21 * 0.38 is 7.98, truncated to 7, so the minimum of 8 decides.
  const int leg = std::max(8, static_cast<int>(21 * 0.38));
  if (family == "h") {
    fill_block(px, 5, 5, 7, 26);
    fill_block(px, 24, 5, 26, 26);
  } else if (family == "v") {
    fill_block(px, 5, 5, 26, 7);
    fill_block(px, 5, 24, 26, 26);
  } else if (family == "d") {
    // Two opposite corners facing each other: from (5, 5) the triangle grows towards larger x and
    // y, up to 13, and from (26, 26) towards smaller ones, down to 18.
    fill_corner(px, 5, 5, 1, 1, leg);
    fill_corner(px, 26, 26, -1, -1, leg);
  } else {
    fill_corner(px, 26, 5, -1, 1, leg);
    fill_corner(px, 5, 26, 1, -1, leg);
  }
  bank.add_rgba(key, std::move(px), 32, 32);
  return key;
}

void draw_crosshair(SpriteLists& sprites, TextureBank& bank, double cx, double cy, std::string_view tag_prefix,
                    double half, double t) {
  const std::string& white = crosshair(bank);
  std::string tag(tag_prefix);
  // `half` is the reach to each side and `t` the full thickness: half 6 and t 2 draw two bars 12
  // long and 2 thick.
  sprites.append(white, cx - half, cy - t / 2, cx + half, cy + t / 2, LAYER_MODAL_TEXT, tag + "h");
  sprites.append(white, cx - t / 2, cy - half, cx + t / 2, cy + half, LAYER_MODAL_TEXT, tag + "v");
}

void draw_rgb_values(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session, HitList& hits,
                     double design_w, double design_h) {
  Session& s = session;
  hits.add(0, 0, design_w, design_h, hit_kind::RGB_PICKER_BACKDROP, "backdrop");
  // At least one stop, matching the single stop made from the draft further down, so the layout
  // and the stop list agree when the session has none.
  const int n_stops = std::max<int>(1, static_cast<int>(s.rgb_fade_stops.size()));
  const Rect pr = model::rgb_picker_rect();
  const chrome::RgbPickerBody body = chrome::rgb_picker_body_rects(pr, n_stops);
  const chrome::RgbHeaderLayout& head = body.header;
  const std::array<Rect, 3> fields = chrome::rgb_channel_fields(head);

  rect_quad(sprites, panel(bank), pr, "rgb_bg");
  if (ensure_rgb_shell(bank)) {
    rect_quad(sprites, "modal:rgb_shell", pr, "rgb_shell");
  } else {
    draw_static_chrome(sprites, glyphs, bank, pr, head, fields);
  }

  const Rgb255 d = s.rgb_draft;
  const chrome::Hsv hsv = chrome::detail::rgb255_to_hsv(d[0], d[1], d[2]);

  for (int ch = 0; ch < 3; ++ch) {
    const Rect& f = fields[static_cast<std::size_t>(ch)];
    const std::string id = std::to_string(ch);
    quad(sprites, btn(bank), f.x - 2, f.y - 2, f.x1() + 2, f.y1() + 2, "rgb_f" + id);
    const bool editing = s.editing_text && s.edit_target == "modal:rgb_" + id;
    const std::string shown = editing ? s.edit_buffer : std::to_string(d[static_cast<std::size_t>(ch)]);
    text_in_box(sprites, glyphs, shown, f.x, f.y, f.x1(), f.y1(), "rgb_ft" + id);
    if (editing) {
      draw_caret_in_box(sprites, bank, glyphs, shown, f.x, f.y, f.x1(), f.y1(), s.edit_caret,
                        std::string(MODAL_TAG) + "caret", s.caret_visible);
    }
    hits.add(f.x, f.y, f.x1(), f.y1(), hit_kind::RGB_FIELD, id);
  }
  const Rect all{fields[2].x1() + 34, head.fy, head.field_w, head.field_h};
  // The All field appears only if it ends more than 8 px before the preview; when it does not fit,
  // neither its quad nor its hit box exists.
  if (all.x1() < head.preview.x - 8) {
    text(sprites, glyphs, "All", all.x, head.fy - 16, "rgb_all_l");
    quad(sprites, btn(bank), all.x - 2, all.y - 2, all.x1() + 2, all.y1() + 2, "rgb_all");
    const bool editing = s.editing_text && s.edit_target == "modal:rgb_all";
    // The glyph set has no dash, so mixed channels show a hyphen.
    const std::string shown = editing ? s.edit_buffer : (d[0] == d[1] && d[1] == d[2] ? std::to_string(d[0]) : "\u2014");
    text_in_box(sprites, glyphs, shown, all.x, all.y, all.x1(), all.y1(), "rgb_allt");
    hits.add(all.x, all.y, all.x1(), all.y1(), hit_kind::RGB_FIELD, "all");
  }

  bank.add_solid(PREVIEW_KEY, {d[0], d[1], d[2], 255}, 8, 8);
  rect_quad(sprites, PREVIEW_KEY, head.preview, "rgb_prev");

  rect_quad(sprites, ensure_hsv_plane(bank), body.grid, "rgb_plane");
  rect_quad(sprites, ensure_hsv_strip(bank, hsv.h, hsv.s), body.vstrip, "rgb_strip");
  // Takes the same two rectangles as the quads above and the hit boxes below, so marks, picture
  // and press areas stay on one scale.
  const chrome::HsvMarkers marks = chrome::hsv_markers(body.grid, body.vstrip, hsv);
  draw_crosshair(sprites, bank, marks.cx, marks.cy, std::string(MODAL_TAG) + "rgb_cross_");
  quad(sprites, crosshair(bank), body.vstrip.x, marks.value_y - 1,
       body.vstrip.x1(), marks.value_y + 1, "rgb_vmark", LAYER_MODAL_TEXT);
  hits.add(body.grid.x, body.grid.y, body.grid.x1(), body.grid.y1(), hit_kind::RGB_HS_PLANE, "plane");
  hits.add(body.vstrip.x, body.vstrip.y, body.vstrip.x1(), body.vstrip.y1(), hit_kind::RGB_V_STRIP, "strip");

  // Fade band. The selected stop always takes the draft, so the router's edits see the live colour.
  std::vector<Rgb255> stops = s.rgb_fade_stops.empty() ? std::vector<Rgb255>{d} : s.rgb_fade_stops;
  // The list holds at least one stop here, so the upper limit is never below 0, as std::clamp
  // requires. With 3 stops an index of 5 selects stop 2.
  const int sel = std::clamp(s.rgb_fade_stop_i, 0, static_cast<int>(stops.size()) - 1);
  stops[static_cast<std::size_t>(sel)] = d;
  s.rgb_fade_stops = stops;
  const bool fade_on = s.rgb_fade_enabled;
  // An empty direction reads as DIR_H without changing the session. Otherwise the view refers to
  // the session's own string, which must stay untouched while `dir` is in use.
  const std::string_view dir = s.rgb_fade_dir.empty() ? std::string_view(DIR_H) : std::string_view(s.rgb_fade_dir);
  const chrome::RgbFadeLayout& fade = body.fade;

  rect_quad(sprites, fade_on ? btn(bank) : accent(bank), fade.solid, "rgb_solid");
  text_in_box(sprites, glyphs, "Solid", fade.solid.x, fade.solid.y, fade.solid.x1(), fade.solid.y1(), "rgb_solidt");
  hits.add(fade.solid.x, fade.solid.y, fade.solid.x1(), fade.solid.y1(), hit_kind::RGB_FADE_SOLID, "solid");
  rect_quad(sprites, fade_on ? accent(bank) : btn(bank), fade.fade, "rgb_fade");
  text_in_box(sprites, glyphs, "Fade", fade.fade.x, fade.fade.y, fade.fade.x1(), fade.fade.y1(), "rgb_fadet");
  hits.add(fade.fade.x, fade.fade.y, fade.fade.x1(), fade.fade.y1(), hit_kind::RGB_FADE_ENABLE, "fade");

  for (std::size_t i = 0; i < FADE_DIRECTIONS.size(); ++i) {
    const Rect& r = fade.dirs[i];
    const std::string_view key = FADE_DIRECTIONS[i];
    const std::string tag = "rgb_dir" + std::to_string(i);
    rect_quad(sprites, fade_on && dir == key ? accent(bank) : btn(bank), r, tag);
    rect_quad(sprites, ensure_fade_dir_icon(bank, key), r, tag + "i", LAYER_MODAL_TEXT);
    hits.add(r.x, r.y, r.x1(), r.y1(), hit_kind::RGB_FADE_DIR, key);
  }

  const std::string& ring = fade_ring(bank);
  for (std::size_t i = 0; i < fade.stops.size(); ++i) {
    const Rect& r = fade.stops[i];
    const std::string id = std::to_string(i);
    const Rgb255 c = i < stops.size() ? stops[i] : Rgb255{128, 128, 128};
    rect_quad(sprites, quant_swatch(bank, c[0], c[1], c[2]), r, "rgb_stop" + id);
    if (static_cast<int>(i) == sel) {
      quad(sprites, ring, r.x - 2, r.y - 2, r.x1() + 2, r.y, "rgb_ring_t", LAYER_MODAL_TEXT);
      quad(sprites, ring, r.x - 2, r.y1(), r.x1() + 2, r.y1() + 2, "rgb_ring_b", LAYER_MODAL_TEXT);
    }
    hits.add(r.x, r.y, r.x1(), r.y1(), hit_kind::RGB_FADE_STOP, id);
  }
  rect_quad(sprites, accent(bank), fade.stop_add, "rgb_add");
  text_in_box(sprites, glyphs, "+", fade.stop_add.x, fade.stop_add.y, fade.stop_add.x1(), fade.stop_add.y1(),
              "rgb_addt");
  hits.add(fade.stop_add.x, fade.stop_add.y, fade.stop_add.x1(), fade.stop_add.y1(), hit_kind::RGB_FADE_STOP_ADD,
           "add");
  rect_quad(sprites, stops.size() >= 2 ? accent(bank) : btn(bank), fade.stop_del, "rgb_del");
  text_in_box(sprites, glyphs, "-", fade.stop_del.x, fade.stop_del.y, fade.stop_del.x1(), fade.stop_del.y1(),
              "rgb_delt");
  hits.add(fade.stop_del.x, fade.stop_del.y, fade.stop_del.x1(), fade.stop_del.y1(), hit_kind::RGB_FADE_STOP_DEL,
           "del");

  const Rect& p = fade.preview;
  rect_quad(sprites, btn(bank), p, "rgb_grad_bg");
  const Rect inner = p.inset(2, 2, 2, 2);
  // One stop cannot form a gradient, so it falls to the flat draft colour just as the solid mode
  // does.
  if (fade_on && stops.size() >= 2) {
    std::vector<Rgb> stops01;
    stops01.reserve(stops.size());
    for (const Rgb255& c : stops) stops01.push_back({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
    std::vector<std::uint8_t> px(128 * 4 * 4);
    for (int x = 0; x < 128; ++x) {
      // Samples at the column's centre: column 0 reads 0.5 / 128 = 0.0039 and column 127 reads
      // 0.9961, symmetric about the middle.
      const Rgb c = sample_stops(stops01, (x + 0.5) / 128.0);
      // The four rows are identical: the sample runs along x whichever direction is chosen.
      for (int y = 0; y < 4; ++y) {
        const std::size_t o = (static_cast<std::size_t>(y) * 128 + static_cast<std::size_t>(x)) * 4;
        px[o] = static_cast<std::uint8_t>(to255(c[0]));
        px[o + 1] = static_cast<std::uint8_t>(to255(c[1]));
        px[o + 2] = static_cast<std::uint8_t>(to255(c[2]));
        px[o + 3] = 255;
      }
    }
    bank.add_rgba(GRADIENT_KEY, std::move(px), 128, 4);
    rect_quad(sprites, GRADIENT_KEY, inner, "rgb_grad");
  } else {
    rect_quad(sprites, quant_swatch(bank, d[0], d[1], d[2]), inner, "rgb_grad");
  }

  // Registered here and not beside the drawing of the buttons, which may come from the captured
  // image; the boxes are needed in either case.
  hits.add(pr.x1() - 200, pr.y1() - 40, pr.x1() - 120, pr.y1() - 12, hit_kind::MODAL_OK, "rgb");
  hits.add(pr.x1() - 100, pr.y1() - 40, pr.x1() - 20, pr.y1() - 12, hit_kind::MODAL_CANCEL, "rgb");
  // Drawn on every call, as it is not among the parts draw_static_chrome stands in for.
  quad(sprites, accent(bank), pr.x + 16, pr.y1() - 48, pr.x + 200, pr.y1() - 16, "rgb_store");
  text_in_box(sprites, glyphs, "Store as Background", pr.x + 16, pr.y1() - 48, pr.x + 200, pr.y1() - 16,
              "rgb_storet");
  hits.add(pr.x + 16, pr.y1() - 48, pr.x + 200, pr.y1() - 16, hit_kind::RGB_STORE_BACKGROUND, "store");
  hits.add(head.close.x, head.close.y, head.close.x1(), head.close.y1(), hit_kind::MODAL_CANCEL, "rgb");
}

}  // namespace morlo::sprites::detail
