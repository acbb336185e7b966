// designer/sprites/bottom_ui.cpp — the bottom strip's frame, footers, scrolling and column lists.
//
// Every redraw rebuilds the strip from the model, the settings, the games library and the session.
// Tags and ids are written into one scratch text per redraw, so a row costs the quads and boxes it
// adds and little else.
#include "designer/sprites/bottom_ui.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/model/records.h"
#include "designer/model/text_rules.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites {
namespace {

// Texture keys, held as texts so that registering them on each redraw builds nothing.
const std::string K_COVER = "bot:cover";
const std::string K_PANEL = "bot:panel";
const std::string K_DIV = "bot:div";
const std::string K_RULE = "bot:rule";
const std::string K_BTN = "bot:btn";
const std::string K_BTN_HOT = "bot:btn_hot";
const std::string K_SCROLL_HOT = "bot:scroll_btn_hot";
const std::string K_ROW_SEL = "solid:row_sel";
const std::string K_ROW_HIDE = "solid:row_hide";
const std::string K_SELECT = "solid:select";
const std::string K_OUTLINE = "bot:rename_outline";
const std::string K_CHECK_ON = "chrome:check_on";
const std::string K_CHECK_OFF = "chrome:check_off";
const std::string K_HB_ON = "chrome:hb_on";
const std::string K_HB_OFF = "chrome:hb_off";
const std::string K_CHIP_GATE = "var:chip_gate";
const std::string K_CHIP_CUR = "var:chip_cur";
const std::string K_CHIP = "var:chip";
const std::string K_VBTN_HOT = "var:btn_hot";
const std::string K_VBTN = "var:btn";

// Channels run from 0 to 1 and pass through quantised() before drawing. The third entry, {0.9,
// 0.2, 0.2}, becomes (224, 48, 48).
constexpr std::array<Rgb, 6> DEFAULT_PALETTE = {{
    {0, 0, 0}, {1, 1, 1}, {0.9, 0.2, 0.2}, {0.2, 0.7, 0.3}, {0.2, 0.4, 0.95}, {0.95, 0.8, 0.1}}};

void register_textures(TextureBank& bank) {
  struct Solid {
    const std::string* key;
    Rgba8 rgba;
  };
  // Built once and holding pointers to the key constants above, so a redraw walks the table
  // without copying a string.
  static const std::array<Solid, 20> solids = {{
      {&K_COVER, {36, 36, 42, 255}},      {&K_PANEL, {41, 41, 48, 255}},     {&K_DIV, {70, 70, 78, 255}},
      {&K_RULE, {70, 70, 78, 255}},       {&K_BTN, {55, 55, 65, 255}},       {&K_BTN_HOT, {40, 140, 80, 255}},
      {&K_SCROLL_HOT, {40, 140, 80, 255}}, {&K_ROW_SEL, {30, 140, 80, 230}},  {&K_ROW_HIDE, {180, 40, 40, 230}},
      {&K_SELECT, {40, 220, 90, 255}},    {&K_OUTLINE, {90, 92, 104, 255}},  {&K_CHECK_ON, {40, 140, 80, 255}},
      {&K_CHECK_OFF, {56, 56, 66, 255}},  {&K_HB_ON, {40, 140, 80, 255}},    {&K_HB_OFF, {56, 56, 66, 255}},
      {&K_CHIP_GATE, {40, 160, 80, 255}}, {&K_CHIP_CUR, {55, 90, 140, 255}}, {&K_CHIP, {56, 56, 66, 255}},
      {&K_VBTN_HOT, {70, 110, 80, 255}},  {&K_VBTN, {50, 50, 58, 255}},
  }};
  for (const Solid& s : solids) bank.ensure_solid(*s.key, s.rgba, 8, 8);
}

// ---- scratch texts -----------------------------------------------------------------------------

void put(std::string& out, std::string_view s) { out.append(s); }
void put(std::string& out, const std::string& s) { out.append(s); }
// A literal converts equally well to std::string and std::string_view, so without this exact match
// such calls would be ambiguous.
void put(std::string& out, const char* s) { out.append(s); }
// As a non-template this wins over the integer template below, so ':' is appended as a character
// and not as "58".
void put(std::string& out, char c) { out.push_back(c); }
template <class Int>
  requires std::is_integral_v<Int>
void put(std::string& out, Int v) {
  // A 64-bit integer needs at most 20 characters, sign included, so the conversion fits and its
  // error code needs no check.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Rewrites buf and returns a view into it, which holds until buf is next changed. Two texts needed
// at once must therefore sit in different buffers, and no part may view buf itself, because it is
// cleared before the parts are appended.
template <class... Parts>
std::string_view compose(std::string& buf, const Parts&... parts) {
  buf.clear();
  (put(buf, parts), ...);
  return buf;
}

// Gives the short column code used inside sprite tags, as in "ui:bot:k4:bg:3". An index out of
// range is clamped to the nearest end instead of reading past the table. The crumb, check box and
// chip tags further down spell their codes as literals.
std::string_view col_code(int col) {
  static constexpr std::array<std::string_view, NUM_BOTTOM_COLS> codes = {"g",  "0",  "1",  "2",  "k4", "k5",
                                                                          "k6", "k7", "k8", "hb", "rgb"};
  return codes[static_cast<std::size_t>(std::clamp(col, 0, NUM_BOTTOM_COLS - 1))];
}

// ---- the drawing context -----------------------------------------------------------------------

struct Ctx {
  // The context borrows everything it refers to and lives for one draw_all call. settings is the
  // one member that may be null, since draw_states can be called without it.
  SpriteLists& sp;
  const GlyphBank& gl;
  TextureBank& bank;
  model::EditorModel& model;
  model::EditorSettings* settings;
  Session& s;
  HitList& hits;
  double lh = 0;
  // By convention tag holds the sprite tag, id the hit id and text the visible label. draw_row and
  // button rewrite tag while their caller's label may still be a view of text, so neither may
  // touch text.
  std::string tag, id, text;  // scratch, reused for every quad and box
  // Filled in by draw_games and read by draw_arrows, which spares a second read of the library. It
  // is 0 until draw_games has run, so the arrows have to come later.
  int games_count = 0;

  Ctx(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& textures, model::EditorModel& m,
      model::EditorSettings* st, Session& session, HitList& hit_list)
      : sp(sprites), gl(glyphs), bank(textures), model(m), settings(st), s(session), hits(hit_list),
        lh(glyphs.line_height) {}

  void quad(std::string_view key, double x0, double y0, double x1, double y1, std::string_view t,
            int layer = LAYER_UI) {
    sp.append(key, x0, y0, x1, y1, layer, t);
  }
};

// ---- scrolling ---------------------------------------------------------------------------------

int stored_offset(const Session& s, int col) {
  // A column with no stored entry counts as unscrolled, and a negative stored value is read as 0.
  if (col < 0 || col >= static_cast<int>(s.section_scroll.size())) return 0;
  return std::max(0, s.section_scroll[static_cast<std::size_t>(col)]);
}

void store_offset(Session& s, int col, int value) {
  if (col >= 0 && col < static_cast<int>(s.section_scroll.size())) s.section_scroll[static_cast<std::size_t>(col)] = value;
}

// Pulls the stored offset back so that the last page stays full, and writes it back for the next
// redraw. With 20 items and room for 8 the largest offset is 12, so a stored 15 becomes 12. If the
// list shrinks to 5 items the offset becomes 0.
int clamp_offset(Session& s, int col, int n) {
  const int off = std::min(stored_offset(s, col), std::max(0, n - bottom_column_capacity(col)));
  store_offset(s, col, off);
  return off;
}

// Clamps the column's offset to n items and registers the arrows that can be used; returns it.
int register_arrow_hits(HitList& hits, std::string& buf, Session& s, int col, int n) {
  // The offset is settled before any row is drawn, because the caller uses the returned value as
  // its first visible index.
  const int off = clamp_offset(s, col, n);
  // Both arrows share this id, so buf must not be rewritten between the two add calls.
  const std::string_view id = compose(buf, col);
  if (off > 0) {
    const Rect r = section_scroll_up_rect(col);
    hits.add(r.x, r.y, r.x1(), r.y1(), hit_kind::SECTION_SCROLL_UP, id);
  }
  // More items follow the page exactly when its end lies short of n. With offset 4, room for 8 and
  // 12 items nothing follows, so no down arrow is registered.
  if (off + bottom_column_capacity(col) < n) {
    const Rect r = section_scroll_down_rect(col);
    hits.add(r.x, r.y, r.x1(), r.y1(), hit_kind::SECTION_SCROLL_DOWN, id);
  }
  return off;
}

// ---- the RGBs swatch grid ----------------------------------------------------------------------

struct SwatchGrid {
  int cols = 1;
  double size = RGB_CELL;
  int rows = 1;
  double lx = 0, ly = 0, right = 0, bottom = 0;
};

// Works out how the swatches are laid out from the column's current rectangle. Drawing, hit boxes
// and bottom_column_capacity all take their numbers from here, so paging and the visible cells
// agree.
SwatchGrid swatch_grid() {
  const Rect c = bottom_section_rect(COL_RGBS);
  const auto [lx, ly] = section_list_origin(COL_RGBS);
  SwatchGrid g;
  const double avail = std::max(40, c.w - 38);
  // n cells have n - 1 gaps between them, so the last cell carries no trailing gap.
  auto span = [](int cols) { return cols * RGB_CELL + (cols - 1) * RGB_GAP; };
  g.cols = RGB_SWATCH_COLS;
  while (g.cols > 1 && span(g.cols) > avail + 0.5) --g.cols;
  // The loop above stops early only when the span fits, so this is reached with a single column
  // left. The gap term is then zero and the cell takes the available width.
  if (span(g.cols) > avail + 0.5) g.size = std::max(14.0, (avail - (g.cols - 1) * RGB_GAP) / g.cols);
  g.lx = lx;
  g.ly = ly;
  g.bottom = section_list_max_y(COL_RGBS);
  g.right = c.x1() - 2;
  // At least one row is reported even when the height is too small for it, which keeps the page
  // size above zero. rgb_column then skips the cells that would cross the bottom edge.
  g.rows = std::max(1, static_cast<int>(std::floor((g.bottom - ly) / (g.size + RGB_GAP))));
  return g;
}

struct Rgb8 {
  int r, g, b;
};

Rgb8 quantised(const Rgb& color) {
  // An unreadable colour shows as (80, 80, 90), which the multiple-of-8 grid makes (80, 80, 88).
  if (!std::isfinite(color[0]) || !std::isfinite(color[1]) || !std::isfinite(color[2])) return {80, 80, 88};
  // The inner clamp bounds the value before scaling and the outer one brings it into 0 to 255.
  // Integer division then drops to a multiple of 8, so 0.9 gives 230 and then 224, while 1.0 gives
  // 248. With 32 levels per channel, nearby colours share one texture.
  auto channel = [](double v) {
    const int c = static_cast<int>(std::clamp(round_half_even(std::clamp(v, -1.0, 2.0) * 255.0), 0.0, 255.0));
    return c / 8 * 8;
  };
  return {channel(color[0]), channel(color[1]), channel(color[2])};
}

// Registers (and with sprites, draws) the RGBs column. An empty palette shows the six defaults;
// the drawer also writes them into the settings.
void rgb_column(SpriteLists* sp, TextureBank* bank, HitList& hits, std::string& tag, std::string& id,
                model::EditorSettings* settings, Session& s, bool write_defaults) {
  // With null settings the span stays empty, so n is 0 and the column shows no swatches.
  std::span<const Rgb> palette;
  if (settings) {
    if (settings->rgb_palette.empty()) {
      if (write_defaults) {
        // If the copy fails the palette stays empty and the constant defaults are shown for this
        // redraw, so a failed allocation does not stop the strip from drawing.
        try {
          settings->rgb_palette.assign(DEFAULT_PALETTE.begin(), DEFAULT_PALETTE.end());
        } catch (const std::exception&) {
        }
      }
      // The constant is used when the hit-only pass leaves the settings alone or when the copy
      // above failed. In either case n is 6.
      palette = settings->rgb_palette.empty() ? std::span<const Rgb>(DEFAULT_PALETTE)
                                              : std::span<const Rgb>(settings->rgb_palette);
    } else {
      palette = settings->rgb_palette;
    }
  }
  const int n = static_cast<int>(palette.size());
  const int off = register_arrow_hits(hits, id, s, COL_RGBS, n);
  const SwatchGrid g = swatch_grid();
  const int page = g.cols * g.rows;
  const bool dragging = s.list_drag_active && s.list_drag_col == COL_RGBS;
  const int h = s.list_drag_hover, f = s.list_drag_from;
  // A null sp means hit boxes only. The recorded row layout is then left as the last drawing pass
  // made it.
  std::vector<scene::ListRowEntry>* layout = sp ? &s.list_row_layout[COL_RGBS] : nullptr;
  for (int k = 0; k < page && off + k < n; ++k) {
    const int index = off + k;
    // Cells fill row by row. With 4 columns, k = 6 lands in column 2 of row 1, both counted from
    // 0.
    const double x = g.lx + (k % g.cols) * (g.size + RGB_GAP);
    const double y = g.ly + (k / g.cols) * (g.size + RGB_GAP);
    // The half pixel absorbs rounding in the fractional cell size. A skipped cell gets no sprite,
    // no layout entry and no hit box.
    if (x + g.size > g.right + 0.5 || y + g.size > g.bottom + 0.5) continue;
    if (sp) {
      const Rgb8 q = quantised(palette[static_cast<std::size_t>(index)]);
      // The key sits in id and the sprite tag in tag because the append call below needs both at
      // once. The texture is added when a quantised colour first appears and reused after that.
      const std::string_view key = compose(id, "swq:", q.r, ',', q.g, ',', q.b);
      if (!bank->has(key)) bank->add_solid(key, {q.r, q.g, q.b, 255}, 8, 8);
      sp->append(key, x, y, x + g.size, y + g.size, LAYER_UI, compose(tag, "ui:bot:rgb:sw:", index));
      layout->push_back({index, y, y + g.size, x, x + g.size});
      // The hover value is a gap between items, from 0 to n, not an item. Dropping item 2 into gap
      // 2 or gap 3 leaves it where it is, so neither shows a bar. Gap h is marked on the top edge
      // of item h, and the gap after the last item on that item's bottom edge.
      if (dragging && h != f && h != f + 1) {
        if (h == index) {
          sp->append(K_SELECT, x, y, x + g.size, y + 3, LAYER_UI, compose(tag, "ui:bot:rgb:drag:", index));
        } else if (h == n && index == n - 1 && f != n - 1) {
          sp->append(K_SELECT, x, y + g.size - 3, x + g.size, y + g.size, LAYER_UI,
                     compose(tag, "ui:bot:rgb:drag:", index));
        }
      }
      // The selection frame is four strips 2 pixels thick, laid inside the cell so that they don't
      // run into the neighbours.
      if (index == s.selected_rgb_index || s.multi_rgb.contains(index)) {
        const double x1 = x + g.size, y1 = y + g.size;
        sp->append(K_SELECT, x, y, x1, y + 2, LAYER_UI, compose(tag, "ui:bot:rgb:bt:", index));
        sp->append(K_SELECT, x, y1 - 2, x1, y1, LAYER_UI, compose(tag, "ui:bot:rgb:bb:", index));
        sp->append(K_SELECT, x, y, x + 2, y1, LAYER_UI, compose(tag, "ui:bot:rgb:bl:", index));
        sp->append(K_SELECT, x1 - 2, y, x1, y1, LAYER_UI, compose(tag, "ui:bot:rgb:br:", index));
      }
    }
    // Registered in both modes from the same x and y, so the hit-only pass yields the boxes that
    // drawing does. The id text is free again here, since the texture key is no longer needed.
    hits.add(x, y, x + g.size, y + g.size, hit_kind::RGB_SWATCH, compose(id, index));
  }
}

// ---- the common row ----------------------------------------------------------------------------

struct Row {
  int col = 0;
  int index = 0;
  // The length of the whole list and not of the page. draw_row needs it to tell whether a row is
  // the last item, which carries the bar for a drop at the end.
  int list_len = 0;
  double x = 0, y = 0;            // the label's top-left
  double cell_x0 = 0, cell_x1 = 0;  // background and drop bar
  bool grid = false;              // recorded with its x span
  // Both texts are views, so the strings behind them must stay unchanged until draw_row returns.
  std::string_view name;          // shown when not editing
  std::string_view target;        // row and edit target
  bool selected = false;
  bool red = false;
  // A games row shows no drop bar and no outline, and its rename box hugs the label.
  bool games = false;
  // Limits the width of the name box and not the text, which is drawn in full.
  double name_limit = 0;  // applies when above 8
  double hit_x0 = 0, hit_x1 = 0;
  bool hit_from_name_box = false;  // Variables: the row box spans the name box only
};

// What a caller needs to place its own parts beside the row: the vertical extent and the final
// width of the name box, which depends on the text being shown or edited.
struct RowDrawn {
  double y0 = 0, y1 = 0, box_w = 0;
};

// Draws one row and records its geometry: background, layout entry, drop bar, label, row and
// rename boxes, then the caret. The name may be a view of c.text, so the only scratch text written
// here is c.tag.
RowDrawn draw_row(Ctx& c, const Row& r) {
  const double y0 = r.y - 2, y1 = r.y + 24;
  const std::string_view code = col_code(r.col);
  // While this row is being edited the edit buffer replaces the name, so the box grows and shrinks
  // with the typing.
  const bool editing = c.s.editing_text && c.s.edit_target == r.target;
  const std::string_view shown = editing ? std::string_view(c.s.edit_buffer) : r.name;
  const double label_w = string_width(c.gl, shown);
  // The padding is 16 in total. A label 40 wide gives a box of 56, and an empty one still gives
  // 20, so there is something left to click.
  double box_w = std::max(label_w, 4.0) + 16;
  if (r.name_limit > 8) box_w = std::min(box_w, r.name_limit);

  if (r.red || r.selected) {
    // The hidden colour wins when a row is both suppressed and selected.
    c.quad(r.red ? K_ROW_HIDE : K_ROW_SEL, r.cell_x0, y0, r.cell_x1, y0 + 24,
           compose(c.tag, "ui:bot:", code, ":bg:", r.index));
  }
  // draw_all empties these lists first, so each redraw records just the rows on the page. Lists
  // with a single column leave the x span unset.
  auto& layout = c.s.list_row_layout[r.col];
  if (r.grid) {
    layout.push_back({r.index, y0, y1, r.cell_x0, r.cell_x1});
  } else {
    layout.push_back({r.index, y0, y1, std::nullopt, std::nullopt});
  }
  if (!r.games && c.s.list_drag_active && c.s.list_drag_col == r.col) {
    const int h = c.s.list_drag_hover, f = c.s.list_drag_from;
    // The two gaps touching the dragged item would not move it, so they show no bar. This is the
    // same gap numbering as in rgb_column.
    if (h != f && h != f + 1) {
      if (h == r.index) {
        c.quad(K_SELECT, r.cell_x0, y0, r.cell_x1, y0 + 3, compose(c.tag, "ui:bot:dragline:", r.col));
      } else if (h == r.list_len && r.index == r.list_len - 1) {
        c.quad(K_SELECT, r.cell_x0, y1 - 3, r.cell_x1, y1, compose(c.tag, "ui:bot:dragline:", r.col));
      }
    }
  }
  append_string(c.sp, c.gl, shown, r.x, r.y, compose(c.tag, "ui:bot:", code, ":tx:", r.index, ':'));
  // For variables the row box ends 4 pixels past the name box, which leaves the space to its right
  // to the value chips and the buttons.
  const double hit_x0 = r.hit_from_name_box ? r.x - 4 : r.hit_x0;
  const double hit_x1 = r.hit_from_name_box ? r.x + box_w + 4 : r.hit_x1;
  c.hits.add(hit_x0, y0, hit_x1, y1, hit_kind::LIST_ROW, r.target);
  if (r.games) {
    c.hits.add(r.x, r.y - 1, r.x + std::max(label_w, 4.0) + 2, r.y + c.lh + 2, hit_kind::LIST_RENAME, r.target);
  } else {
    const double bx0 = r.x - 2, by0 = r.y - 2, bx1 = r.x + box_w, by1 = r.y + c.lh + 2;
    c.quad(K_OUTLINE, bx0, by0, bx1, by0 + 1, compose(c.tag, "ui:bot:", code, ":rbox:", r.index, ":t"));
    c.quad(K_OUTLINE, bx0, by1 - 1, bx1, by1, compose(c.tag, "ui:bot:", code, ":rbox:", r.index, ":b"));
    c.quad(K_OUTLINE, bx0, by0, bx0 + 1, by1, compose(c.tag, "ui:bot:", code, ":rbox:", r.index, ":l"));
    c.quad(K_OUTLINE, bx1 - 1, by0, bx1, by1, compose(c.tag, "ui:bot:", code, ":rbox:", r.index, ":r"));
    c.hits.add(bx0, by0, bx1, by1, hit_kind::LIST_RENAME, r.target);
  }
  if (editing) {
    draw_caret_at(c.sp, c.bank, c.gl, shown, r.x, r.y, c.s.edit_caret, compose(c.tag, "ui:bot:", code, ":caret:", r.index),
                  c.s.caret_visible);
  }
  return {y0, y1, box_w};
}

// A one-column row k of the page, with the list's default geometry.
Row list_row(int col, int k, int index, int n) {
  // Sets the geometry shared by the one-column lists. The caller must still set name, target and
  // the selection before passing the row to draw_row. The cell starts 4 pixels left of the label.
  const auto [lx, ly] = section_list_origin(col);
  const int w = section_list_inner_width(col);
  Row r;
  r.col = col;
  r.index = index;
  r.list_len = n;
  r.x = lx;
  r.y = ly + BOTTOM_ROW_STEP * k;
  r.cell_x0 = lx - 4;
  r.cell_x1 = lx - 4 + w;
  r.hit_x0 = r.cell_x0;
  r.hit_x1 = r.cell_x1;
  return r;
}

// ---- the lists ---------------------------------------------------------------------------------

void draw_games(Ctx& c) {
  std::vector<model::GameEntry> games;
  std::string active;
  try {
    games = model::list_games();
    active = model::active_game_id();
  } catch (const std::exception& e) {
    log_line("bottom", std::string("games list: ") + e.what());
    // A failure in either call empties the list, even when the games were read and just the active
    // id could not be.
    games.clear();
  }
  const int n = static_cast<int>(games.size());
  // Stored even when it is 0, since draw_arrows takes it as the column's length.
  c.games_count = n;
  const int off = register_arrow_hits(c.hits, c.id, c.s, COL_GAMES, n);
  const int rows = bottom_column_visible_rows(COL_GAMES);
  std::string target;
  for (int k = 0; k < rows && off + k < n; ++k) {
    const int i = off + k;
    const model::GameEntry& g = games[static_cast<std::size_t>(i)];
    Row r = list_row(COL_GAMES, k, i, n);
    // The label falls back from the name to the id and then to "Game" with the index, such as
    // "Game3".
    compose(c.text, !g.name.empty() ? std::string_view(g.name) : !g.id.empty() ? std::string_view(g.id) : "Game");
    if (g.name.empty() && g.id.empty()) put(c.text, i);
    compose(target, "game:", i);
    r.name = c.text;
    r.target = target;
    // The test for an empty active id keeps a game with an empty id from being marked when no game
    // is active.
    r.selected = i == c.s.selected_game || c.s.multi_games.contains(i) || (!active.empty() && g.id == active);
    r.games = true;
    draw_row(c, r);
  }
}

void draw_breadcrumb(Ctx& c) {
  // At the forest root there is no trail, and a failed lookup is treated the same way.
  std::vector<std::string> names;
  if (!c.model.at_forest_root()) {
    try {
      names = c.model.branch_names();
    } catch (const std::exception&) {
      names.clear();
    }
  }
  const BranchOrigin o = state_branch_origin();
  double pen = o.x;
  for (std::size_t d = 0; d < names.size(); ++d) {
    compose(c.text, d == 0 ? "" : " / ", names[d]);
    const double w = string_width(c.gl, c.text);
    // The first crumb is drawn even if it is too wide. The first later one that would cross the
    // right edge ends the trail, so it is the deepest levels that drop out.
    if (d > 0 && pen + w > o.x + o.width) break;
    append_string(c.sp, c.gl, c.text, pen, o.y, compose(c.tag, "ui:bot:0:crumb:", d, ':'));
    // The id is the crumb's depth, with 0 for the first name. The box reaches 4 pixels past the
    // text.
    c.hits.add(pen, o.y - 2, pen + w + 4, o.y + 16, hit_kind::STATE_PATH, compose(c.id, d));
    pen += w;
  }
  if (c.s.hitbox_action_mode && !names.empty()) {
    // The hint starts 6 pixels after the last crumb but no further right than 120 pixels before
    // the edge. In a strip 300 wide it starts at 180 at the latest.
    const double hx = std::min(pen + 6, static_cast<double>(o.x + o.width - 120));
    append_string(c.sp, c.gl, "  [dbl-click enter | Set = navigate]", hx, o.y, "ui:bot:0:crumb:hint:");
  }
}

void draw_states_list(Ctx& c) {
  draw_breadcrumb(c);
  // Points at a vector owned elsewhere, so the states must not be added to or removed while the
  // rows are drawn. If the filtered list can't be had, the model's full list is shown.
  std::vector<std::unique_ptr<model::EditorState>>* states = nullptr;
  try {
    states = &c.model.listable_states();
  } catch (const std::exception&) {
    states = &c.model.states;
  }
  const int n = static_cast<int>(states->size());
  const int off = register_arrow_hits(c.hits, c.id, c.s, COL_STATES, n);
  const int rows = bottom_column_visible_rows(COL_STATES);
  const double limit = section_list_inner_width(COL_STATES) - 8;
  std::string target;
  for (int k = 0; k < rows && off + k < n; ++k) {
    const int i = off + k;
    const model::EditorState& st = *(*states)[static_cast<std::size_t>(i)];
    Row r = list_row(COL_STATES, k, i, n);
    compose(c.text, st.name);
    if (st.name.empty()) compose(c.text, "State", i);
    compose(target, "state:", i);
    r.name = c.text;
    r.target = target;
    // In action mode the link target is matched by name, so states that share that name are both
    // marked.
    r.selected = i == c.s.selected_state || c.s.multi_states.contains(i) ||
                 (c.s.hitbox_action_mode && st.name == c.s.link_state_name);
    r.name_limit = limit;
    draw_row(c, r);
  }
}

void draw_conditions(Ctx& c) {
  if (c.model.at_forest_root()) {
    // A count of 0 resets the stored offset and registers no arrows.
    register_arrow_hits(c.hits, c.id, c.s, COL_CONDITIONS, 0);
    return;
  }
  const std::vector<model::EditorCondition>& conds = c.model.current().conditions;
  const int n = static_cast<int>(conds.size());
  const int off = register_arrow_hits(c.hits, c.id, c.s, COL_CONDITIONS, n);
  const int rows = bottom_column_visible_rows(COL_CONDITIONS);
  const auto [lx, ly] = section_list_origin(COL_CONDITIONS);
  const int w = section_list_inner_width(COL_CONDITIONS);
  // The width is split into two cells with 8 pixels between them. A width of 208 gives cells of
  // 100, with the second starting at 108.
  const int cell_w = std::max(40, (w - 8) / 2);
  std::string target;
  for (int k = 0; k < 2 * rows && off + k < n; ++k) {
    const int i = off + k;
    const model::EditorCondition& cond = conds[static_cast<std::size_t>(i)];
    // Conditions run down the first cell column and then down the second. With 5 rows, k = 7 lands
    // in the second column on its third row. The page holds 2 * rows items, matching
    // bottom_column_capacity.
    const double x = lx + (k / rows) * (cell_w + 8);
    const double y = ly + BOTTOM_ROW_STEP * (k % rows);
    Row r;
    r.col = COL_CONDITIONS;
    r.index = i;
    r.list_len = n;
    // Shifts the label right to make room for the check box. The row's hit box starts at x + 16,
    // exactly where the check box's own hit box ends, so the two do not overlap.
    r.x = x + 18;
    r.y = y;
    r.cell_x0 = x - 4;
    r.cell_x1 = x - 4 + cell_w;
    // Two items share each y range here, so the layout must record the x span to tell them apart.
    r.grid = true;
    r.hit_x0 = x + 16;
    r.hit_x1 = r.cell_x1;
    r.name = cond.name;
    r.target = compose(target, "cond:", cond.name);
    r.selected = (c.model.selected_condition && *c.model.selected_condition == cond.name) ||
                 c.s.multi_conditions.contains(cond.name);
    r.name_limit = cell_w - 26;
    draw_row(c, r);
    c.quad(cond.active ? K_CHECK_ON : K_CHECK_OFF, x, y + 2, x + 12, y + 14, compose(c.tag, "ui:bot:1:ck:", i));
    c.hits.add(x, y, x + 16, y + 24, hit_kind::CONDITION_CHECK, cond.name);
  }
}

void draw_variables(Ctx& c) {
  std::vector<model::EditorVariable*> vars;
  try {
    vars = c.model.visible_variables();
  } catch (const std::exception&) {
    vars.clear();
  }
  const int n = static_cast<int>(vars.size());
  const int off = register_arrow_hits(c.hits, c.id, c.s, COL_VARIABLES, n);
  const int rows = bottom_column_visible_rows(COL_VARIABLES);
  const int w = section_list_inner_width(COL_VARIABLES);
  const double chip_h = std::max(16.0, c.lh + 2);
  // Stands in when a variable's value list is empty or can't be obtained, so its row still shows
  // one chip. It is static because values keeps a pointer to it.
  static const std::vector<long long> ONE = {1};
  std::string target;
  for (int k = 0; k < rows && off + k < n; ++k) {
    const int i = off + k;
    model::EditorVariable& v = *vars[static_cast<std::size_t>(i)];
    Row r = list_row(COL_VARIABLES, k, i, n);
    r.name = v.name;
    r.target = compose(target, "var:", v.name);
    r.selected = (c.model.selected_variable && *c.model.selected_variable == v.name) ||
                 c.s.multi_variables.contains(v.name);
    r.hit_from_name_box = true;
    // Drawn before the chips because the first chip starts 8 pixels after the name box, whose
    // width is known only once the row is drawn.
    const RowDrawn d = draw_row(c, r);

    const std::vector<long long>* values = &ONE;
    try {
      values = &model::EditorModel::ensure_variable_values(v);
    } catch (const std::exception&) {
      values = &ONE;
    }
    if (values->empty()) values = &ONE;
    // A stored 0 counts as 1, so such a variable highlights its chip for 1.
    const long long current = v.value == 0 ? 1 : v.value;
    const double x = r.x;
    double cx = x + d.box_w + 8;
    const double cy = round_half_even(d.y0 + std::max(0.0, (24 - chip_h) / 2));  // whole pixels
    // Chips must end 46 pixels before the cell's right edge. The two buttons take the last 39
    // pixels, 18 each with 3 between, which leaves 7 clear.
    const double limit = x - 4 + w - 46;
    for (const long long value : *values) {
      char num[24];
      const std::string_view label(num, std::to_chars(num, num + sizeof num, value).ptr);
      const double lw = std::max(8.0, string_width(c.gl, label));
      // A label 24 wide gives a chip of 34, while a single narrow digit still gets the minimum of
      // 20.
      const double cw = std::max(20.0, lw + 10);
      // The first chip that would cross the limit ends the run, even if a later value is narrower.
      // Values past it get neither a chip nor a hit box.
      if (cx + cw > limit) break;
      const bool cur = value == current;
      c.quad(cur ? (r.selected ? K_CHIP_GATE : K_CHIP_CUR) : K_CHIP, cx, cy, cx + cw, cy + chip_h,
             compose(c.tag, "ui:bot:2:chip:", i, ':', value));
      append_string(c.sp, c.gl, label, round_half_even(cx + std::max(2.0, (cw - lw) / 2)),
                    round_half_even(cy + std::max(0.0, (chip_h - c.lh) / 2)),
                    compose(c.tag, "ui:bot:2:chipn:", i, ':', value, ':'));
      c.hits.add(cx, cy, cx + cw, cy + chip_h, hit_kind::VAR_VALUE, compose(c.id, v.name, ':', value));
      cx += cw + 3;
    }
    // The last value can't be deleted: with one value left the minus button is drawn dim and gets
    // no hit box. The plus button stays usable.
    const bool can_del = values->size() > 1;
    for (int b = 0; b < 2; ++b) {
      const std::string_view label = b == 0 ? "-" : "+";
      const bool usable = b == 1 || can_del;
      const double bx = x - 4 + w - 39 + 21 * b;
      c.quad(usable ? K_VBTN_HOT : K_VBTN, bx, cy, bx + 18, cy + chip_h, compose(c.tag, "ui:bot:2:vbtn:", i, ':', label));
      const double lw = string_width(c.gl, label);
      append_string(c.sp, c.gl, label, round_half_even(bx + std::max(2.0, (18 - lw) / 2)),
                    round_half_even(cy + std::max(0.0, (chip_h - c.lh) / 2)),
                    compose(c.tag, "ui:bot:2:vbtnt:", i, ':', label, ':'));
      if (usable) {
        c.hits.add(bx, cy, bx + 18, cy + chip_h, b == 0 ? hit_kind::VAR_VALUE_DEL : hit_kind::VAR_VALUE_ADD, v.name);
      }
    }
  }
}

// The object the model resolves a reference to, or null (a failing lookup counts as none).
const model::EditorObject* resolve_ref(model::EditorModel& m, const std::optional<std::string>& ref) {
  if (!ref || ref->empty()) return nullptr;
  try {
    return model::get_object(m, *ref);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool object_selected(const model::EditorObject& o, std::string_view key, const std::set<std::string>& multi,
                     const std::optional<std::string>& primary, const model::EditorObject* resolved) {
  // The set holds std::string, so each lookup builds one from the view. The check for an empty set
  // below avoids that cost when nothing is multi-selected.
  const auto in_multi = [&](std::string_view s) { return multi.find(std::string(s)) != multi.end(); };
  // An object counts as selected if the set or the primary reference names it by full key or by
  // bare name, or if the primary reference resolves to this very object. A null resolved pointer
  // matches nothing.
  return (!multi.empty() && (in_multi(key) || in_multi(o.name))) ||
         (primary && (*primary == key || *primary == o.name)) || (resolved == &o);
}

void draw_hitboxes(Ctx& c) {
  std::vector<model::EditorObject*> items;
  if (!c.model.at_forest_root()) {
    try {
      items = c.model.listable_hitboxes();
    } catch (const std::exception&) {
      items.clear();
    }
  }
  const int n = static_cast<int>(items.size());
  const int off = register_arrow_hits(c.hits, c.id, c.s, COL_HITBOXES, n);
  const int rows = bottom_column_visible_rows(COL_HITBOXES);
  const double limit = section_list_inner_width(COL_HITBOXES) - 8;
  // The references are resolved once, before the loop, so each row needs just a pointer
  // comparison.
  const model::EditorObject* primary = resolve_ref(c.model, c.model.selected_hitbox);
  const std::optional<std::string> action_ref =
      c.s.hitbox_action_target.empty() ? std::nullopt : std::optional<std::string>(c.s.hitbox_action_target);
  const model::EditorObject* action_obj = resolve_ref(c.model, action_ref);
  std::string target, key;
  for (int k = 0; k < rows && off + k < n; ++k) {
    const int i = off + k;
    const model::EditorObject& o = *items[static_cast<std::size_t>(i)];
    Row r = list_row(COL_HITBOXES, k, i, n);
    compose(key, o.kind, model::OBJECT_KEY_SEP, o.name);  // the ObjectKey, built in a reused text
    r.name = o.name;
    r.target = compose(target, "hb:", o.kind.empty() ? std::string_view("object") : std::string_view(o.kind), '/', o.name);
    // A row is marked either by the ordinary selection or as the target of the action being set.
    // The second call passes an empty set because there is a single action target.
    r.selected = object_selected(o, key, c.s.multi_hitboxes, c.model.selected_hitbox, primary) ||
                 object_selected(o, key, {}, action_ref, action_obj);
    r.name_limit = limit;
    draw_row(c, r);
  }
}

void draw_objects_of_kind(Ctx& c, const ObjectTypeCol& t, const model::ActiveNames* active,
                          const std::vector<model::EditorObject*>& listable) {
  std::vector<const model::EditorObject*> items;
  for (const model::EditorObject* o : listable) {
    // Takes the objects whose kind belongs to this column and keeps their order. The row index,
    // and with it the scroll offset, counts within this filtered list.
    if (std::find(t.kinds.begin(), t.kinds.end(), o->kind) != t.kinds.end()) items.push_back(o);
  }
  const int col = t.col;
  const int n = static_cast<int>(items.size());
  const int off = register_arrow_hits(c.hits, c.id, c.s, col, n);
  const int rows = bottom_column_visible_rows(col);
  const int w = section_list_inner_width(col);
  const model::EditorObject* primary = resolve_ref(c.model, c.model.selected_object);
  const std::string_view code = col_code(col);
  std::string target, key;
  for (int k = 0; k < rows && off + k < n; ++k) {
    const int i = off + k;
    const model::EditorObject& o = *items[static_cast<std::size_t>(i)];
    Row r = list_row(col, k, i, n);
    // The toggle is 16 wide and ends 4 pixels inside the cell's right edge.
    const double cbx = r.x + w - 24;
    compose(key, o.kind, model::OBJECT_KEY_SEP, o.name);  // the ObjectKey, built in a reused text
    compose(c.text, o.name);
    // Appends the conditions that hide the object, each cut to 6 characters: "lamp" hidden by
    // "night" and "raining" reads "lamp [-night,rainin]". During editing the edit buffer is shown,
    // so the suffix disappears.
    if (!o.hide_when_conditions.empty()) {
      c.text += " [-";
      for (std::size_t j = 0; j < o.hide_when_conditions.size(); ++j) {
        if (j) c.text += ',';
        c.text += utf8_substr(o.hide_when_conditions[j], 0, 6);
      }
      c.text += ']';
    }
    const std::string_view kind = o.kind.empty() ? t.kinds.front() : std::string_view(o.kind);
    r.name = c.text;
    r.target = compose(target, "obj:", kind, '/', o.name);
    r.selected = object_selected(o, key, c.s.multi_objects, c.model.selected_object, primary);
    try {
      // The active names are gathered once in draw_all and passed in. If the test fails the row is
      // drawn without the hidden colour.
      r.red = c.model.object_is_hide_suppressed(o, active);
    } catch (const std::exception&) {
      r.red = false;
    }
    // The row's box stops 4 pixels before the toggle, whose hit box starts 2 pixels before it, so
    // a click lands on one or the other.
    r.hit_x1 = cbx - 4;
    r.name_limit = std::max(40.0, cbx - r.x - 8);
    const RowDrawn d = draw_row(c, r);
    c.quad(o.has_hitbox ? K_HB_ON : K_HB_OFF, cbx, r.y + 4, cbx + 16, r.y + 20, compose(c.tag, "ui:bot:", code, ":hb:", i));
    // Covers the full row height, more than the drawn square. The id is kind and name without the
    // "obj:" prefix of the row's target.
    c.hits.add(cbx - 2, d.y0, cbx + 18, d.y1, hit_kind::CHECK_HITBOX, compose(c.id, kind, '/', o.name));
  }
}

// ---- the frame ---------------------------------------------------------------------------------

void button(Ctx& c, const Rect& r, std::string_view code, std::string_view label, bool hot, std::string_view kind,
            std::string_view id) {
  // Rewrites c.tag and nothing else in the context, so label may be a view of c.text. code must
  // come from another text, since the tag is composed twice from it.
  c.quad(hot ? K_BTN_HOT : K_BTN, r.x, r.y, r.x1(), r.y1(), compose(c.tag, "ui:bot:chrome:bbg:", code));
  const double lw = string_width(c.gl, label);
  // Centres the label but keeps it 2 pixels from the left edge, so a label that is too wide runs
  // over on the right.
  append_string(c.sp, c.gl, label, round_half_even(r.x + std::max(2.0, (r.w - lw) / 2)),
                round_half_even(r.y + 0.3 * r.h), compose(c.tag, "ui:bot:chrome:blab:", code, ':'));
  c.hits.add(r.x, r.y, r.x1(), r.y1(), kind, id);
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters because std::tolower is undefined for negative values, which bytes above 127
  // can be where char is signed.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

void draw_column_frame(Ctx& c, int col) {
  const Rect r = bottom_section_rect(col);
  c.quad(K_PANEL, r.x, r.y, r.x1(), r.y1(), compose(c.tag, "ui:bot:chrome:bg:", col));
  // The divider sits on a column's left edge, so the first column has none.
  if (col > 0) c.quad(K_DIV, r.x, r.y, r.x + 1, r.y1(), compose(c.tag, "ui:bot:chrome:div:", col));

  const bool action = c.s.hitbox_action_mode;
  compose(c.text, SECTION_NAMES[static_cast<std::size_t>(col)]);
  if (action && col == COL_CONDITIONS) {
    if (c.s.multi_conditions.empty()) {
      compose(c.text, "Conditions (pick any)");
    } else {
      compose(c.text, "Conditions (", c.s.multi_conditions.size(), " picked)");
    }
  } else if (action && col == COL_HITBOXES) {
    const std::string& t = c.s.hitbox_action_target;
    // The target may be a full key or a bare name. The title shows what follows the last
    // separator, the whole text if there is none, and "?" if no target is set.
    const auto sep = t.rfind(model::OBJECT_KEY_SEP);
    compose(c.text, "Hitboxes set:", t.empty() ? std::string_view("?")
                                               : sep == std::string::npos ? std::string_view(t)
                                                                          : std::string_view(t).substr(sep + 1));
  }
  append_string(c.sp, c.gl, c.text, r.x + 8, r.y + 10, compose(c.tag, "ui:bot:chrome:title:", col, ':'));

  const int rule_y = section_footer_line_y(col);
  c.quad(K_RULE, r.x + 2, rule_y, r.x1() - 2, rule_y + 1, compose(c.tag, "ui:bot:chrome:rule:", col));

  // The button codes and ids need storage of their own, because button rewrites c.tag and several
  // labels occupy c.text.
  std::string code;
  char id[8];
  const std::string_view col_id(id, std::to_chars(id, id + sizeof id, col).ptr);
  if (section_has_add(col)) {
    button(c, section_add_rect(col), compose(code, col, 'a'), "+", false, hit_kind::SECTION_ADD, col_id);
  }
  if (section_has_del(col)) {
    button(c, section_del_rect(col), compose(code, col, 'd'), "del", false, hit_kind::SECTION_DEL, col_id);
  }
  if (section_has_edit(col)) {
    button(c, section_edit_rect(col), compose(code, col, 'e'), "Edit", false, hit_kind::SECTION_EDIT, col_id);
  }

  if (col == COL_STATES) {
    button(c, section_back_rect(), "back", "back", false, hit_kind::SECTION_BACK, "0");
    if (action) {
      // A name made up of blanks counts as unset, so the button then reads "Set Action" and is not
      // highlighted.
      const std::string_view name = model::trim(c.s.link_state_name);
      if (name.empty()) {
        compose(c.text, "Set Action");
      } else {
        compose(c.text, "Set\u2192", utf8_substr(name, 0, 10));
      }
      button(c, section_set_rect(COL_STATES), "stset", c.text, !name.empty(), hit_kind::STATE_SET, "set");
    }
  } else if (col == COL_CONDITIONS) {
    if (action) {
      // An unset mode shows as "on", and case is ignored when choosing which of the two buttons is
      // lit.
      const std::string mode = c.s.link_cond_mode.empty() ? "on" : lower(c.s.link_cond_mode);
      button(c, condition_mode_rect(0), "cm0", "Enable", mode == "on", hit_kind::COND_MODE, "on");
      button(c, condition_mode_rect(1), "cm1", "Disable", mode == "off", hit_kind::COND_MODE, "off");
      const std::size_t picked = c.s.multi_conditions.size();
      if (picked == 0) {
        compose(c.text, "Set Action");
      } else {
        compose(c.text, "Set ", picked);
      }
      button(c, section_set_rect(COL_CONDITIONS), "cset", c.text, picked > 0, hit_kind::COND_SET, "set");
    } else {
      button(c, condition_hide_btn_rect(), "hide", "Hide", c.s.hide_assign_mode, hit_kind::HIDE_ASSIGN, "toggle");
    }
  } else if (col == COL_VARIABLES) {
    if (action) {
      const std::string& name = c.s.link_var_name;
      compose(c.text, "Set ", name, '=', c.s.link_var_value);
      // The label gives way to "Set Action" when it passes 14 characters: "Set lives=3" has 11 and
      // fits, "Set checkpoint=2" has 16 and does not. The button stays lit in that case, as the
      // highlight depends on the name alone.
      if (name.empty() || utf8_length(c.text) > 14) compose(c.text, "Set Action");
      button(c, variable_set_rect(), "vset", c.text, !name.empty(), hit_kind::VAR_SET, "set");
    }
  } else if (col == COL_HITBOXES) {
    // The footer shows a single entry button until it is opened or action mode starts. Click and
    // Hover light up in action mode alone, even though an unset event reads as "click".
    if (!c.s.hitbox_footer_open && !action) {
      button(c, hitbox_action_entry_rect(), "hbopen", "Action", false, hit_kind::HITBOX_ACTION_OPEN, "open");
    } else {
      const std::string event = c.s.hitbox_action_event.empty() ? "click" : lower(c.s.hitbox_action_event);
      button(c, hitbox_action_done_rect(), "hbdone", "Cancel", true, hit_kind::HITBOX_ACTION_DONE, "done");
      button(c, hitbox_click_btn_rect(), "hbclk", "Click", action && event == "click", hit_kind::HITBOX_ACTION, "click");
      button(c, hitbox_hover_btn_rect(), "hbhov", "Hover", action && event == "hover", hit_kind::HITBOX_ACTION, "hover");
    }
  } else if (!kinds_for_col(col).empty()) {
    button(c, objects_hide_btn_rect(col), compose(code, "hide", col), "Hide", c.s.hide_assign_mode,
           hit_kind::HIDE_ASSIGN, "toggle");
  }
}

void draw_arrows(Ctx& c, int col) {
  // Recounts the items instead of reusing the lists already drawn, apart from games, where the
  // count was kept.
  const int n = col == COL_GAMES ? c.games_count : bottom_column_item_count(&c.model, c.settings, c.s, col);
  const int cap = bottom_column_capacity(col);
  if (n <= cap) return;
  // Applies the same limits as register_arrow_hits, so an arrow is drawn where its hit box was
  // registered.
  const int off = clamp_offset(c.s, col, n);
  auto arrow = [&](const Rect& r, std::string_view plate, std::string_view glyph_tag, std::string_view glyph) {
    c.quad(K_SCROLL_HOT, r.x, r.y, r.x1(), r.y1(), compose(c.tag, plate, col));
    const double w = string_width(c.gl, glyph);
    append_string(c.sp, c.gl, glyph, round_half_even(r.x + (r.w - w) / 2), round_half_even(r.y + (r.h - c.lh) / 2),
                  compose(c.tag, glyph_tag, col, ':'));
  };
  if (off > 0) arrow(section_scroll_up_rect(col), "ui:bot:scroll:upbg:", "ui:bot:scroll:up:", "^");
  if (off + cap < n) arrow(section_scroll_down_rect(col), "ui:bot:scroll:dnbg:", "ui:bot:scroll:dn:", "v");
}

void draw_all(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, model::EditorModel& model,
              model::EditorSettings* settings, Session& session, HitList& hits) {
  // The previous strip is removed first, sprites and hit boxes alike, since everything below
  // appends and would otherwise pile up on each redraw.
  sprites.remove_tag_prefix("ui:bot:");
  sprites.remove_tag_prefix("ui:state");
  hits.remove_kinds(std::span<const std::string_view>(BOTTOM_STRIP_KINDS));
  // Entries for columns that don't exist are erased. The others are emptied but kept, so their
  // vectors can reuse their storage.
  for (auto it = session.list_row_layout.begin(); it != session.list_row_layout.end();) {
    if (it->first < 0 || it->first >= NUM_BOTTOM_COLS) {
      it = session.list_row_layout.erase(it);
    } else {
      it->second.clear();
      ++it;
    }
  }
  // Indexing creates the missing entries, so afterwards every column has a list, even one that
  // draws no rows.
  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) session.list_row_layout[col];
  // Must come before the first quad, because the quads refer to these textures by key.
  register_textures(bank);

  Ctx c(sprites, glyphs, bank, model, settings, session, hits);
  c.quad(K_COVER, 0, model::BOTTOM_Y, model::window_w(), model::window_h(), "ui:bot:chrome:cover");
  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) draw_column_frame(c, col);

  draw_games(c);
  draw_states_list(c);
  draw_conditions(c);
  draw_variables(c);
  draw_hitboxes(c);
  {
    // The objects and active names are gathered once and shared by the object columns. If either
    // call fails the list is emptied, so these columns show no rows.
    std::vector<model::EditorObject*> listable;
    model::ActiveNames active;
    if (!model.at_forest_root()) {
      try {
        listable = model.listable_objects();
        active = model.active_names_view();
      } catch (const std::exception&) {
        listable.clear();
      }
    }
    for (const ObjectTypeCol& t : OBJECT_TYPE_COLS) draw_objects_of_kind(c, t, &active, listable);
  }
  // Has to run before the arrows: it writes the default palette into the settings, and the arrow
  // pass takes its swatch count from there.
  rgb_column(&sprites, &bank, hits, c.tag, c.id, settings, session, true);

  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) {
    try {
      draw_arrows(c, col);
    } catch (const std::exception&) {
      // this column shows no arrows
    }
  }
  // Comes last so that the hit boxes added above are included in the restacking.
  if (session.modal) restack_for_modal(hits);
}

}  // namespace

// ---- public ------------------------------------------------------------------------------------

void draw_bottom(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, model::EditorModel& model,
                 model::EditorSettings& settings, Session& session, HitList& hits) {
  draw_all(sprites, glyphs, bank, model, &settings, session, hits);
}

void draw_states(SpriteLists& sprites, const GlyphBank& glyphs, model::EditorModel& model, Session& session,
                 HitList& hits, TextureBank* bank, model::EditorSettings* settings) {
  if (bank) {
    draw_all(sprites, glyphs, *bank, model, settings, session, hits);
    return;
  }
  // Without a bank the textures go into a temporary one that ends with this call. The sprites keep
  // just the keys, so a caller that wants to show them needs those textures elsewhere.
  TextureBank fresh;
  fresh.add_solid("solid:row_sel", {30, 140, 80, 230}, 4, 4);
  draw_all(sprites, glyphs, fresh, model, settings, session, hits);
}

void register_rgb_palette_hits(HitList& hits, model::EditorSettings& settings, Session& session) {
  std::string tag, id;
  // Runs the swatch layout without drawing. It leaves an empty palette empty, but it still clamps
  // and stores the scroll offset. Existing boxes are not removed, so repeated calls add duplicates
  // unless the caller clears them first.
  rgb_column(nullptr, nullptr, hits, tag, id, &settings, session, false);
}

int bottom_column_visible_rows(int col) {
  const int top = section_list_origin(col).second;
  // Integer division drops a partial row, and the minimum of 1 keeps a very short strip from
  // having an empty page.
  return std::max(1, (section_list_max_y(col) - top) / BOTTOM_ROW_STEP);
}

// The number of items on one page. It must agree with the drawing loops, because offsets, arrows
// and scrolling are all limited by it.
int bottom_column_capacity(int col) {
  if (col == COL_RGBS) {
    const SwatchGrid g = swatch_grid();
    return g.cols * g.rows;
  }
  return bottom_column_visible_rows(col) * (col == COL_CONDITIONS ? 2 : 1);
}

// Moves by items and not by rows, which matters for the two-column conditions and the swatch grid.
// Returns true when the offset changed. With 20 items and room for 8, a step of 3 from 11 stops at
// 12, and another step returns false.
bool scroll_bottom_column(Session& session, int col, int direction, int n_items) {
  if (col < 0) return false;
  const int cap = bottom_column_capacity(col);
  const int old = stored_offset(session, col);
  // Everything fits, so the column belongs at 0. This still reports a change if an older offset
  // had to be reset.
  if (n_items <= cap) {
    if (old == 0) return false;
    store_offset(session, col, 0);
    return true;
  }
  const int next = std::clamp(old + direction, 0, n_items - cap);
  if (next == old) return false;
  store_offset(session, col, next);
  return true;
}

bool scroll_bottom_to_index(Session& session, int col, int index, int n_items) {
  if (col < 0 || n_items <= 0) return false;
  const int cap = bottom_column_capacity(col);
  index = std::clamp(index, 0, n_items - 1);
  // Puts the item in the last place on the page where possible. With room for 8 of 20 items, index
  // 10 gives offset 3 and shows items 3 to 10, and index 2 gives 0. The offset moves even if the
  // item was already in view.
  const int target = std::clamp(index - cap + 1, 0, std::max(0, n_items - cap));
  if (target == stored_offset(session, col)) return false;
  store_offset(session, col, target);
  return true;
}

std::optional<int> bottom_column_at(double mx, double my) {
  // The upper edge belongs to the strip and the lower one does not.
  if (my < model::BOTTOM_Y || my >= model::BOTTOM_Y + model::bottom_h()) return std::nullopt;
  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) {
    if (bottom_section_rect(col).contains(mx, my)) return col;
  }
  return std::nullopt;
}

int bottom_column_item_count(model::EditorModel* model, const model::EditorSettings* settings, const Session& session,
                             int col) {
  (void)session;
  // Any failure counts as an empty column, so callers need no handling of their own.
  try {
    switch (col) {
      case COL_GAMES:
        return static_cast<int>(model::list_games().size());
      case COL_STATES:
        return model ? static_cast<int>(model->listable_states().size()) : 0;
      case COL_CONDITIONS:
        return model && !model->at_forest_root() ? static_cast<int>(model->current().conditions.size()) : 0;
      case COL_VARIABLES:
        return model ? static_cast<int>(model->visible_variables().size()) : 0;
      case COL_HITBOXES:
        return model && !model->at_forest_root() ? static_cast<int>(model->listable_hitboxes().size()) : 0;
      case COL_RGBS:
        // An empty palette counts as 0 here even though the drawer shows six defaults. During a
        // redraw the defaults have normally been written to the settings by this point.
        return settings ? static_cast<int>(settings->rgb_palette.size()) : 0;
      default:
        break;
    }
    const auto kinds = kinds_for_col(col);
    if (kinds.empty() || !model || model->at_forest_root()) return 0;
    int n = 0;
    for (const model::EditorObject* o : model->listable_objects()) {
      n += std::find(kinds.begin(), kinds.end(), o->kind) != kinds.end() ? 1 : 0;
    }
    return n;
  } catch (const std::exception&) {
    return 0;
  }
}

// Must build the same text as the key in rgb_column, or a caller would look up a texture that was
// never added. {0.9, 0.2, 0.2} gives "swq:224,48,48".
std::string swatch_key(const Rgb& color) {
  const Rgb8 q = quantised(color);
  std::string out;
  compose(out, "swq:", q.r, ',', q.g, ',', q.b);
  return out;
}

}  // namespace morlo::sprites
