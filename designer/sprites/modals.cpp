// designer/sprites/modals.cpp — the dialog layer's redraw and dispatch, its shared textures and
// dialog images, and the generic frame with the Points and Export bodies.
#include "designer/sprites/modals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "common/log.h"
#include "designer/model/designer_paths.h"
#include "designer/scene/textures.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites {

namespace detail {

namespace {

// The bank's own copy of the key, which lives as long as the bank.
const std::string& solid(TextureBank& bank, std::string_view key, const Rgba8& rgba, int size) {
  // The first registration of a key fixes its colour and size; a later call with other values just
  // returns the existing key. A changing colour therefore needs another route, such as
  // quant_swatch.
  if (const Texture* t = bank.find(key)) return t->key;
  bank.add_solid(key, rgba, size, size);
  return bank.get(key).key;
}

int clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// load_opaque_shell blends onto this same colour, so change its BG together with this one or
// translucent parts of dialog images will no longer match the plain panel.
const std::string& panel(TextureBank& bank) { return solid(bank, "modal:panel", {41, 41, 48, 255}, 8); }
const std::string& btn(TextureBank& bank) { return solid(bank, "modal:btn", {55, 55, 65, 255}, 8); }
const std::string& btn_hot(TextureBank& bank) { return solid(bank, "modal:btn_hot", {70, 90, 110, 255}, 8); }
const std::string& accent(TextureBank& bank) { return solid(bank, "modal:accent", {40, 140, 90, 255}, 8); }
const std::string& border(TextureBank& bank) { return solid(bank, "modal:border", {90, 90, 100, 255}, 4); }
const std::string& close_red(TextureBank& bank) { return solid(bank, "modal:close_red", {191, 46, 38, 255}, 8); }
const std::string& crosshair(TextureBank& bank) { return solid(bank, "modal:crosshair", {255, 255, 255, 255}, 4); }
const std::string& fade_ring(TextureBank& bank) { return solid(bank, "modal:fade_ring", {40, 180, 100, 255}, 4); }

// Rounds each channel down to a multiple of step, so that nearby colours share one key and one
// small texture. With step 16, 137 becomes 128 and 255 becomes 240. A step below 1 is raised to 1,
// which avoids dividing by zero, and results outside 0 to 255 are clamped.
std::string quant_swatch(TextureBank& bank, int r, int g, int b, int step) {
  step = std::max(1, step);
  auto q = [step](int v) { return clamp255(static_cast<int>(std::floor(static_cast<double>(v) / step)) * step); };
  const int qr = q(r), qg = q(g), qb = q(b);
  std::string key = "swq:" + std::to_string(qr) + ',' + std::to_string(qg) + ',' + std::to_string(qb);
  bank.ensure_solid(key, {qr, qg, qb, 255}, 4, 4);
  return key;
}

// Returns true when the bank holds the key, whether from before or from this call. A failure
// stores nothing in the bank, so the next call tries the file again. Once the key exists, the path
// is no longer looked at.
bool load_opaque_shell(TextureBank& bank, const std::string& key, const std::filesystem::path& path) {
  if (bank.has(key)) return true;
  // The dialog redraws on every caret blink, so each file is reported once per run. The report is
  // the developer's; the dialog itself shows its plain frame without a word about it.
  static std::set<std::string> reported;
  auto report = [&](const std::string& what) {
    // insert() reports true only for a path not yet in the set. The path alone decides, so a file
    // first logged as missing is not logged again if it later turns out unreadable.
    if (reported.insert(path.string()).second) log_line("modal", "dialog image " + path.string() + " " + what);
  };
  // The error_code overload keeps a file system error from throwing; such an error ends up in the
  // "not found" branch.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    report("not found: plain frame shown");
    return false;
  }
  std::string error;
  std::optional<scene::DecodedImage> image = scene::decode_image_file(path.string(), &error);
  // The sides are checked first because a negative one would turn into a huge size_t. Multiplying
  // as size_t avoids int overflow, and the exact match guarantees that the loop below can read and
  // write four bytes at every step.
  if (!image || image->width < 1 || image->height < 1 ||
      image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) {
    // A capture that exists but cannot be read is treated as missing.
    report("unreadable: " + (error.empty() ? std::string("no pixels") : error));
    return false;
  }
  static constexpr int BG[3] = {41, 41, 48};
  std::vector<std::uint8_t>& px = image->rgba;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const double a = px[i + 3] / 255.0;
    for (int c = 0; c < 3; ++c) {
      // Mixes the pixel with the panel colour by its alpha. A channel of 200 at alpha 128 over 41
      // gives 100.4 + 20.4, stored as 121. Fully transparent pixels become the panel colour and
      // opaque ones keep their own.
      px[i + c] = static_cast<std::uint8_t>(std::lround(px[i + c] * a + BG[c] * (1.0 - a)));
    }
    px[i + 3] = 255;
  }
  bank.add_rgba(key, std::move(px), image->width, image->height);
  return true;
}

bool ensure_rgb_shell(TextureBank& bank) {
  return load_opaque_shell(bank, "modal:rgb_shell", model::designer_dir() / "assets" / RGB_SHELL_FILE);
}
bool ensure_layers_shell(TextureBank& bank) {
  return load_opaque_shell(bank, "modal:layers_shell", model::designer_dir() / "assets" / LAYERS_SHELL_FILE);
}

// The MODAL_TAG prefix is what lets draw_modal find and remove the dialog's sprites before a
// redraw. A sprite added without it would stay behind after the dialog closes.
void quad(SpriteLists& sprites, std::string_view key, double x0, double y0, double x1, double y1, std::string_view tag,
          int layer) {
  std::string full(MODAL_TAG);
  full += tag;
  sprites.append(key, x0, y0, x1, y1, layer, full);
}

void text(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view s, double x, double y, std::string_view tag) {
  std::string full(MODAL_TAG);
  full += tag;
  full += ':';
  append_string(sprites, glyphs, s, x, y, full, LAYER_MODAL_TEXT);
}

// Centres the string by its measured width and the line height: a string 30 wide in a box from 0
// to 80 starts at 25. Nothing is clipped, so a string wider than the box sticks out equally on
// both sides.
void text_in_box(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view s, double x0, double y0, double x1,
                 double y1, std::string_view tag) {
  if (s.empty()) return;
  const double ox = (x0 + x1) / 2 - string_width(glyphs, s) / 2;
  const double oy = (y0 + y1) / 2 - glyphs.line_height / 2.0;
  text(sprites, glyphs, s, ox, oy, tag);
}

// ---- Points ------------------------------------------------------------------------------------

namespace {

using Draft = scene::OrderedDraft;

// The i of a key "x<digits>" or "y<digits>", else -1.
int coord_index(std::string_view key, char axis) {
  // "x12" gives 12, while "x", "xy" and "size_x" give -1. The limit is tested before each
  // multiplication, so v cannot grow past about a million and the int does not overflow.
  if (key.size() < 2 || key[0] != axis) return -1;
  int v = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return -1;
    if (v > 100000) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool has(const Draft& d, std::string_view k) { return d.find(k) != d.end(); }

// Missing and non-finite values read as 0, so a row can be drawn for a key the draft does not
// hold.
double value_or_zero(const Draft& d, std::string_view k) {
  auto it = d.find(k);
  return it == d.end() || !std::isfinite(it->second) ? 0.0 : it->second;
}

// Leaves out bookkeeping keys. "n" holds the point count, which points_n reads, so it gets no
// editable row of its own.
bool is_body_key(std::string_view k) { return !k.starts_with('_') && k != "ui" && k != "n"; }

}  // namespace

// The highest x index wins over a stored "n", and gaps still count: x0 and x3 alone give 4. Only
// without any x key is "n" used, cut to a whole number between 0 and a million; the upper limit is
// applied before the cast so that a huge value cannot overflow.
int points_n(const Draft& draft) {
  int highest = -1;
  for (const auto& [k, v] : draft) highest = std::max(highest, coord_index(k, 'x'));
  if (highest >= 0) return highest + 1;
  auto it = draft.find("n");
  if (it == draft.end() || !std::isfinite(it->second)) return 0;
  return std::max(0, static_cast<int>(std::min(it->second, 1e6)));
}

// One point is enough when a size key exists. Otherwise at least two points are needed, each with
// both coordinates: x0, y0, x1, y1 qualifies, while x0, y0 alone or a set lacking y1 does not.
bool points_is_xy_size(const Draft& draft) {
  // The draft holds numbers only, so it carries no "ui" marker; the keys decide.
  const int n = points_n(draft);
  if (n >= 1 && (has(draft, "size_x") || has(draft, "size_y"))) return true;
  if (n < 2) return false;
  for (int i = 0; i < n; ++i) {
    if (!has(draft, "x" + std::to_string(i)) || !has(draft, "y" + std::to_string(i))) return false;
  }
  return true;
}

// Shows the first finite body value in the draft's own order, not an average or a value known to
// be common to all. "sides" is passed over, and a draft with no usable value shows 0.
double points_all_display(const Draft& draft) {
  for (const auto& [k, v] : draft) {
    if (is_body_key(k) && k != "sides" && std::isfinite(v)) return v;
  }
  return 0.0;
}

namespace {

// A triangle counts as XY whatever its keys, because points_body fills in the third point. An
// "obj:" kind needs x2 and y2 to qualify here; anything else is decided by the keys alone.
bool counts_as_xy(const Session& s) {
  if (s.modal_kind == "triangle") return true;
  if (s.modal_kind.starts_with("obj:") && has(s.points_draft, "x2") && has(s.points_draft, "y2")) return true;
  return points_is_xy_size(s.points_draft);
}

}  // namespace

std::pair<double, double> points_size(const Session& session) {
  if (counts_as_xy(session)) {
    // The three extra rows are the X/Y header, "size:" and "All:". Three points make 6 rows and a
    // height of 64 + 264 + 80 = 408. The 44 per row is the step used in points_body, so the two
    // must change together.
    const int rows = std::max(1, points_n(session.points_draft)) + 3;
    return {640.0, std::max(360.0, 64.0 + 44.0 * rows + 80.0)};
  }
  int fields = 0;
  for (const auto& [k, v] : session.points_draft) fields += is_body_key(k) ? 1 : 0;
  const int rows = std::max(1, fields) + 1;
  return {420.0, std::max(280.0, 56.0 + 40.0 * rows + 72.0)};
}

namespace {

// Bundles references for the helpers below. draw_modal builds it on the stack for a single draw,
// so it must not be kept beyond that call.
struct Ctx {
  SpriteLists& sprites;
  const GlyphBank& glyphs;
  TextureBank& bank;
  Session& session;
  HitList& hits;
};

// Draws one editable number with its minus and plus buttons. The field and both steppers register
// the same key, and the steppers add the sign as an extra argument. The plus button starts 36
// after step_x0, which is a button width of 30 and a gap of 6.
void value_box(Ctx& c, const std::string& key, double value, double x0, double y0, double x1, double y1,
               double step_x0) {
  quad(c.sprites, btn(c.bank), x0, y0, x1, y1, "val:" + key);
  const Session& s = c.session;
  const bool editing = s.editing_text && s.edit_target == "modal:" + key;
  const std::string shown = editing ? s.edit_buffer : fmt_num(value);
  text_in_box(c.sprites, c.glyphs, shown, x0, y0, x1, y1, "valt:" + key);
  if (editing) {
    draw_caret_in_box(c.sprites, c.bank, c.glyphs, shown, x0, y0, x1, y1, s.edit_caret,
                      std::string(MODAL_TAG) + "caret", s.caret_visible);
  }
  c.hits.add(x0, y0, x1, y1, hit_kind::MODAL_FIELD, key);
  const double m0 = step_x0, p0 = step_x0 + 36;
  quad(c.sprites, btn(c.bank), m0, y0, m0 + 30, y1, "dec:" + key);
  text_in_box(c.sprites, c.glyphs, "-", m0, y0, m0 + 30, y1, "dect:" + key);
  c.hits.add(m0, y0, m0 + 30, y1, hit_kind::MODAL_STEP, key, "-");
  quad(c.sprites, btn(c.bank), p0, y0, p0 + 30, y1, "inc:" + key);
  text_in_box(c.sprites, c.glyphs, "+", p0, y0, p0 + 30, y1, "inct:" + key);
  c.hits.add(p0, y0, p0 + 30, y1, hit_kind::MODAL_STEP, key, "+");
}

// Works on a copy of the draft and moves y down as rows are added, so the order of the calls is
// the order on screen. The xy flag comes from counts_as_xy, which points_size also uses, so the
// body and the frame follow the same layout.
void points_body(Ctx& c, double x0, double y, bool xy) {
  Draft draft = c.session.points_draft;
  if (xy) {
    text(c.sprites, c.glyphs, "X", x0 + 196, y, "hx");
    text(c.sprites, c.glyphs, "Y", x0 + 416, y, "hy");
    y += 36;
    int n = points_n(draft);
    if (c.session.modal_kind == "triangle") {
      // try_emplace keeps coordinates that already exist and adds only a missing third point. The
      // result is written back to the session, so the keys behind the boxes for that point exist
      // in the draft itself.
      n = std::max(n, 3);
      draft.try_emplace("x2", 0.0);
      draft.try_emplace("y2", 0.0);
      draft["n"] = n;
      c.session.points_draft = draft;
    }
    // An empty draft still gets one point row, as points_size also assumes.
    n = std::max(1, n);
    auto row = [&](const std::string& label, const std::string& kx, const std::string& ky, std::string_view tag) {
      text(c.sprites, c.glyphs, label, x0 + 16, y + 4, tag);
      value_box(c, kx, value_or_zero(draft, kx), x0 + 160, y - 2, x0 + 260, y + 28, x0 + 266);
      value_box(c, ky, value_or_zero(draft, ky), x0 + 380, y - 2, x0 + 480, y + 28, x0 + 486);
      y += 44;
    };
    // Labels count from one and keys from zero, so "Point 1:" edits x0 and y0.
    for (int i = 0; i < n; ++i) {
      const std::string si = std::to_string(i);
      row("Point " + std::to_string(i + 1) + ":", "x" + si, "y" + si, "pl" + si);
    }
    row("size:", "size_x", "size_y", "sl");
    text(c.sprites, c.glyphs, "All:", x0 + 16, y + 4, "al");
    // "All" is passed as the key, so its hits carry that word in place of a coordinate name, and
    // its value comes from points_all_display.
    value_box(c, "All", points_all_display(draft), x0 + 160, y - 2, x0 + 260, y + 28, x0 + 266);
    return;
  }
  for (const auto& [k, v] : draft) {
    if (!is_body_key(k)) continue;
    text(c.sprites, c.glyphs, k, x0 + 20, y + 4, "kl:" + k);
    value_box(c, k, v, x0 + 160, y - 2, x0 + 280, y + 26, x0 + 290);
    y += 36;
  }
  text(c.sprites, c.glyphs, "All", x0 + 20, y + 4, "al");
  value_box(c, "All", points_all_display(draft), x0 + 160, y - 2, x0 + 280, y + 26, x0 + 286);
}

// draw_generic loops over exactly five entries, so adding or removing a line means changing that
// count too.
constexpr const char* EXPORT_LINES[] = {
    "Create a folder named after this Game with:",
    "  - textures (baked objects) + hitboxes",
    "  - navigation code (states / conditions)",
    "  - all settings for this Game",
    "Folder is written next to the editor (or Desktop).",
};

// Draws the frame, title, OK and Cancel for any dialog that has no drawing function of its own.
// Only "export" and "points" get a body; any other name shows an empty frame of modal_rect's
// default size.
void draw_generic(Ctx& c, const std::string& name, double design_w, double design_h) {
  ModalBox r;
  const bool is_export = name == "export";
  const bool is_points = name == "points";
  if (is_export) {
    r.x0 = (design_w - 520) / 2;
    r.y0 = (design_h - 220) / 2;
    r.x1 = r.x0 + 520;
    r.y1 = r.y0 + 220;
  } else if (is_points) {
    const auto [w, h] = points_size(c.session);
    r.x0 = (design_w - w) / 2;
    // Keeps the top at 40 or lower on the screen, so a Points dialog with many rows grows
    // downwards and its title stays in view. At a design height of 1080, a dialog 1000 high would
    // otherwise start at 17.6.
    r.y0 = std::max(40.0, (design_h - h) * 0.22);
    r.x1 = r.x0 + w;
    r.y1 = r.y0 + h;
  } else {
    r = modal_rect(design_w, design_h);
  }
  // A click outside has the same hit kind as the Cancel button; only the id, "backdrop" or the
  // dialog's name, tells them apart.
  c.hits.add(0, 0, design_w, design_h, hit_kind::MODAL_CANCEL, "backdrop");
  quad(c.sprites, panel(c.bank), r.x0, r.y0, r.x1, r.y1, "bg");
  text(c.sprites, c.glyphs, c.session.modal_title.empty() ? name : c.session.modal_title, r.x0 + 16, r.y0 + 12,
       "title");

  const double by0 = r.y1 - 48, by1 = r.y1 - 16;
  // Buttons are measured from the right edge. Export's is 100 wide to fit "Confirm", against 80
  // for "OK", and Cancel shifts with it so that they do not overlap.
  const double ok0 = is_export ? r.x1 - 210 : r.x1 - 186, ok1 = is_export ? r.x1 - 110 : r.x1 - 106;
  const double ca0 = is_export ? r.x1 - 100 : r.x1 - 90, ca1 = r.x1 - 16;
  quad(c.sprites, accent(c.bank), ok0, by0, ok1, by1, "ok");
  text_in_box(c.sprites, c.glyphs, is_export ? "Confirm" : "OK", ok0, by0, ok1, by1, "okt");
  c.hits.add(ok0, by0, ok1, by1, hit_kind::MODAL_OK, name);
  quad(c.sprites, btn(c.bank), ca0, by0, ca1, by1, "cancel");
  text_in_box(c.sprites, c.glyphs, "Cancel", ca0, by0, ca1, by1, "cancelt");
  c.hits.add(ca0, by0, ca1, by1, hit_kind::MODAL_CANCEL, name);

  const double y = r.y0 + 52;
  if (is_export) {
    for (int i = 0; i < 5; ++i) {
      text(c.sprites, c.glyphs, EXPORT_LINES[i], r.x0 + 20, y + 22 * i, "ex" + std::to_string(i));
    }
  } else if (is_points) {
    points_body(c, r.x0, y, counts_as_xy(c.session));
  }
}

}  // namespace

}  // namespace detail

// Centres the box across and puts 35 percent of the spare height above it, so it sits a little
// above the middle.
ModalBox modal_rect(double design_w, double design_h, double w, double h) {
  const double x0 = (design_w - w) * 0.5, y0 = (design_h - h) * 0.35;
  return {x0, y0, x0 + w, y0 + h};
}

// Rebuilds the whole dialog layer on each call. The old sprites and hit zones go before the test
// for an open dialog, so calling this after closing one is what clears it from the screen.
void draw_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session, HitList& hits,
                double design_w, double design_h) {
  sprites.remove_tag_prefix(MODAL_TAG);
  hits.remove_kinds(MODAL_KINDS);
  if (!session.modal || session.modal->empty()) return;
  // Copied because the drawing functions receive a mutable session; the name stays valid even if
  // session.modal changes during the draw.
  const std::string name = *session.modal;
  if (name == "rgb" || name == "rgb_values") {
    detail::draw_rgb_values(sprites, glyphs, bank, session, hits, design_w, design_h);
  } else if (name == "layers") {
    detail::draw_layers_modal(sprites, glyphs, bank, session, hits, design_w, design_h);
  } else if (name == "hitbox_actions") {
    detail::draw_hitbox_actions_modal(sprites, glyphs, bank, session, hits, design_w, design_h);
  } else if (name == "texture_browser") {
    detail::draw_texture_browser(sprites, glyphs, bank, session, hits, design_w, design_h);
  } else if (name == "settings") {
    detail::draw_settings_modal(sprites, glyphs, bank, session, hits, design_w, design_h);
  } else {
    detail::Ctx c{sprites, glyphs, bank, session, hits};
    detail::draw_generic(c, name, design_w, design_h);
  }
  // Must come last, once the dialog has added all its zones, since it works on the finished hit
  // list. It is skipped when no dialog is open.
  restack_for_modal(hits);
}

}  // namespace morlo::sprites
