// designer/chrome/geometry_modals.cpp — the geometry dialogs' shared frame, their layouts, field
// texts, targets and pictures.
#include "designer/chrome/geometry_modals.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/loose.h"
#include "common/numbers.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_grid.h"
#include "designer/model/text_rules.h"

namespace morlo::chrome::detail {

using namespace model;

namespace {

// Shared by the drawn fields and their targets, so the text keeps its size when an edit opens.
constexpr double FIELD_FONT = 14.0;

// The whole window: a press anywhere that reaches no control lands here, so nothing under an open
// dialog takes it.
void add_backdrop(ChromeDrawLists& lists, std::string_view kind) {
  add_hit(lists, Rect{0, 0, window_w(), window_h()}, kind);
}

// The kinds are built from the prefix: "tri_geom" gives tri_geom_ok, tri_geom_cancel and
// tri_geom_close. Changing a prefix changes all three names that a press reports.
void add_button_hits(ChromeDrawLists& lists, const ModalButtons& b, std::string_view prefix) {
  const std::string p(prefix);
  add_hit(lists, b.ok, p + "_ok");
  add_hit(lists, b.cancel, p + "_cancel");
  add_hit(lists, b.close, p + "_close");
}

// A draft entry of a map, or null when the draft is no map or lacks the key.
const Json* draft_value(const Json& draft, std::string_view key) {
  if (!draft.is_object()) return nullptr;
  const auto it = draft.find(key);
  // The pointer leads into the draft itself, so use it before the draft changes.
  return it == draft.end() ? nullptr : &*it;
}

// A missing entry and one that does not read as a number both give 0, so a numeric field always
// has something to show.
double number_or_zero(const Json* v) {
  if (!v) return 0.0;
  return to_number(*v).value_or(0.0);
}

// The first two entries of a list of two or more numbers.
std::optional<std::array<double, 2>> read_pair(const Json& v) {
  if (!v.is_array() || v.size() < 2) return std::nullopt;
  const auto x = to_number(v[0]);
  const auto y = to_number(v[1]);
  // Half a pair is no pair: if either entry fails to read, the caller gets nothing and not a point
  // with a made-up coordinate.
  if (!x || !y) return std::nullopt;
  return std::array<double, 2>{*x, *y};
}

// Turns a draft entry into field text by kind. A missing or unreadable entry shows as zero in that
// kind's form: 0, 0 degrees or the point (0, 0).
std::string geom_display(const Json* v, GeomKind kind) {
  switch (kind) {
    case GeomKind::Xy: {
      const auto p = v ? read_pair(*v) : std::nullopt;
      return p ? fmt_xy((*p)[0], (*p)[1]) : fmt_xy(0, 0);
    }
    case GeomKind::Num:
      return fmt_num(number_or_zero(v));
    case GeomKind::Angle:
      return fmt_num(number_or_zero(v)) + "\u00B0";
  }
  // Reached only by a value outside the three kinds, since each case above returns.
  return {};
}

std::string without_degrees(std::string text) {
  static constexpr std::string_view DEG = "\u00B0";
  // The search resumes at the same position because the erase pulls the rest of the text left, so
  // two signs in a row both go. The sign is more than one byte in UTF-8, hence DEG.size() and not
  // 1.
  for (size_t at = text.find(DEG); at != std::string::npos; at = text.find(DEG, at)) text.erase(at, DEG.size());
  return std::string(trim(text));
}

}  // namespace

// ---- the shared frame ----------------------------------------------------------------------------

ModalButtons modal_buttons(const Rect& d) {
  // OK and Cancel hang from the bottom right corner and the close box from the top right. In a 400
  // by 300 dialog at the origin, OK spans x 200 to 280 and Cancel 300 to 380, both at y 252, with
  // 20 px between them and 20 px to the edge.
  return {.close = Rect{d.x1() - 40, d.y + 12, 28, 28},
          .ok = Rect{d.x1() - 200, d.y1() - 48, 80, 32},
          .cancel = Rect{d.x1() - 100, d.y1() - 48, 80, 32}};
}

// Draw this before the dialog's contents, since its panel fills the whole dialog area. The close
// box comes from modal_buttons, the same source as its target, so the two cannot drift apart.
void draw_modal_frame(ChromeDrawLists& lists, const Rect& dialog, std::string title, double title_size) {
  panel(lists, dialog, COL_PANEL, true);
  label(lists, std::move(title), dialog.x + 16, dialog.y + 14, title_size, COL_TEXT, true);
  const Rect close = modal_buttons(dialog).close;
  panel(lists, close, CLOSE_RED, true);
  label_in_box(lists, "X", close, 16, CLOSE_TEXT, true);
}

void draw_modal_ok_cancel(ChromeDrawLists& lists, const ModalButtons& b) {
  panel(lists, b.ok, COL_BUTTON_HOT, true);
  label_in_box(lists, "OK", b.ok, 14, COL_TEXT, true);
  panel(lists, b.cancel, COL_BUTTON, true);
  label_in_box(lists, "Cancel", b.cancel, 13, COL_DIM, true);
}

// Draws one field and returns true when the open edit session belongs to it. In that case the
// session is moved into the field and its live text replaces the given value.
bool draw_modal_field(ChromeDrawLists& lists, const Rect& field, const std::string& value, bool focused,
                      scene::TextEditController* edit, std::string_view edit_kind, int channel,
                      bool hot_while_edited) {
  scene::TextEditSession* s = edit && edit->session ? &*edit->session : nullptr;
  // The fields of one dialog share an edit kind, so the channel has to match too. Without that
  // test each field of the dialog would show the text being typed.
  if (s && (s->kind != edit_kind || s->state_index != channel)) s = nullptr;
  // A focused field is always lit. A field that is only being edited lights up just when
  // hot_while_edited is set.
  panel(lists, field, focused || (s && hot_while_edited) ? COL_BUTTON_HOT : COL_BUTTON, true);
  if (s) place_session_in_box(*s, field, FIELD_FONT, true);
  label_in_box(lists, s ? s->text : value, field, FIELD_FONT, COL_TEXT, true);
  return s != nullptr;
}

// The index carries the channel, the same number that draw_modal_field compares with the session's
// state_index. The record is returned for further changes.
HitTarget& add_modal_field_hit(ChromeDrawLists& lists, const Rect& field, std::string_view kind, int channel,
                               std::string_view name, std::string_view edit_kind, std::string edit_text, bool bold) {
  HitTarget& h = add_edit_hit(lists, field, kind, name, edit_kind, std::move(edit_text), bold);
  h.index = channel;
  h.font_size = FIELD_FONT;
  return h;
}

// ---- Box Padding ---------------------------------------------------------------------------------

PaddingPickerLayout padding_picker_layout(const Rect& d) {
  PaddingPickerLayout out;
  out.dialog = d;
  // Rows 42 apart (10 between fields) leave 20 px between the All field and the OK and Cancel row.
  constexpr int ROW_STEP = 42;
  const int x0 = d.x + 28, y0 = d.y + 72;
  // The fields start at 72, 114, 156, 198 and 240 below the dialog's top, so the last one ends at
  // 272. In a dialog 340 high, OK and Cancel start at 292, which gives the 20 px named above.
  for (int i = 0; i < 5; ++i) {
    const int row_y = y0 + ROW_STEP * i;
    out.rows[i] = {.label_x = double(x0), .label_y = row_y + 8.0, .field = Rect{x0 + 80, row_y, 120, 32}};
  }
  out.buttons = modal_buttons(d);
  return out;
}

// The draft holds four values but the dialog has five fields. Channel 4, like any other out of
// range, shows the first value, even when the four differ.
double pad_field_display_value(const std::array<double, 4>& draft, int channel) {
  return channel >= 0 && channel < 4 ? draft[channel] : draft[0];
}

std::string pad_value_str(double value) {
  // The integer text only where the number fits one; larger whole values keep the general form.
  constexpr double LIMIT = 9.0e15;
  // These tests must pass before the cast, because converting a NaN, an infinity or a number too
  // large for long long is undefined. So 12.0 becomes "12", while 2.5 goes to the general form.
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < LIMIT) {
    return std::to_string(static_cast<long long>(value));
  }
  return format_general(value, 6);
}

// Each target carries the draft value in the form the picture shows, so an edit starts from the
// text on screen.
void register_padding_picker_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const PaddingPickerLayout lay = padding_picker_layout(padding_picker_rect());
  add_backdrop(lists, "pad_picker_backdrop");
  for (int ch = 0; ch < 5; ++ch) {
    add_modal_field_hit(lists, lay.rows[ch].field, "pad_field", ch, {}, "pad_channel",
                        pad_value_str(pad_field_display_value(state.pad_draft, ch)), false);
  }
  add_button_hits(lists, lay.buttons, "pad_picker");
}

void draw_padding_picker(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const PaddingPickerLayout lay = padding_picker_layout(padding_picker_rect());
  const Rect& d = lay.dialog;
  draw_modal_frame(lists, d, "Box Padding");
  label(lists, "Space between text and the surrounding rectangle", d.x + 16, d.y + 42, 12, COL_DIM, false);
  for (int ch = 0; ch < 5; ++ch) {
    const PaddingRow& row = lay.rows[ch];
    label(lists, std::string(PAD_CHANNEL_LABELS[ch]), row.label_x, row.label_y, 14, COL_DIM, true);
    // The last argument is false, so the highlight follows state.pad_field alone and an open
    // session does not light a field by itself.
    draw_modal_field(lists, row.field, pad_value_str(pad_field_display_value(state.pad_draft, ch)),
                     state.pad_field == ch, edit, "pad_channel", ch, false);
  }
  draw_modal_ok_cancel(lists, lay.buttons);
}

// ---- Triangle Geometry ---------------------------------------------------------------------------

TriGeomLayout tri_geom_layout(const Rect& d) {
  constexpr int INSET = 24, TITLE_W = 100, FIELD_H = 32, LABEL_H = 18, ROW_GAP = 14, COL_GAP = 12;
  TriGeomLayout out;
  out.dialog = d;
  // Three equal columns share what the insets, the row title and two gaps leave. A width of 520
  // gives (520 - 48 - 100 - 24) / 3 = 116, and the last column ends at 496, just at the right
  // inset. Below a width of 472 the minimum of 100 takes over and the columns run past that inset.
  out.field_w = std::max(100, static_cast<int>(floor_div(d.w - 2 * INSET - TITLE_W - 2 * COL_GAP, 3)));
  for (int c = 0; c < 3; ++c) out.column_x[c] = d.x + INSET + TITLE_W + c * (out.field_w + COL_GAP);
  int y = d.y + 64;
  // Each row stacks its column labels over its fields, then a gap: 18 + 32 + 14 makes a step of
  // 64. Labels start at 64, 128 and 192 below the dialog's top, and the last fields end at 242.
  for (TriGeomRow& row : out.rows) {
    row.label_y = y;
    const int field_y = y + LABEL_H;
    row.title_x = d.x + INSET;
    row.title_y = field_y + 6;
    for (int c = 0; c < 3; ++c) row.fields[c] = Rect{out.column_x[c], field_y, out.field_w, FIELD_H};
    y = field_y + FIELD_H + ROW_GAP;
  }
  out.buttons = modal_buttons(d);
  return out;
}

// A channel outside the field table gives empty text, while a valid channel whose key is absent
// from the draft gives its kind's zero.
std::string tri_geom_display(const Json& draft, int channel) {
  if (channel < 0 || channel >= static_cast<int>(TRI_GEOM_FIELDS.size())) return {};
  const TriGeomField& f = TRI_GEOM_FIELDS[channel];
  return geom_display(draft_value(draft, f.key), f.kind);
}

void register_tri_geom_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const TriGeomLayout lay = tri_geom_layout(triangle_geom_modal_rect());
  add_backdrop(lists, "tri_geom_backdrop");
  for (size_t r = 0; r < TRI_GEOM_SECTIONS.size(); ++r) {
    for (int c = 0; c < 3; ++c) {
      // The channel is the position in TRI_GEOM_FIELDS, found from the section's first channel
      // plus the column. The drawing works it out the same way, so target and picture name the
      // same field.
      const int ch = TRI_GEOM_SECTIONS[r].first_channel + c;
      // The degree sign is taken off for editing, so an angle drawn as 45° opens as 45. The sign
      // is drawn again once the session no longer holds the field.
      add_modal_field_hit(lists, lay.rows[r].fields[c], "tri_geom_field", ch, TRI_GEOM_FIELDS[ch].key,
                          "tri_geom_field", without_degrees(tri_geom_display(state.tri_geom_draft, ch)), false);
    }
  }
  add_button_hits(lists, lay.buttons, "tri_geom");
}

void draw_tri_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const TriGeomLayout lay = tri_geom_layout(triangle_geom_modal_rect());
  draw_modal_frame(lists, lay.dialog, "Triangle Geometry");
  for (size_t r = 0; r < TRI_GEOM_SECTIONS.size(); ++r) {
    const TriGeomSection& sec = TRI_GEOM_SECTIONS[r];
    const TriGeomRow& row = lay.rows[r];
    label(lists, std::string(sec.title), row.title_x, row.title_y, 14, COL_DIM, true);
    for (int c = 0; c < 3; ++c) {
      const int ch = sec.first_channel + c;
      const Rect& field = row.fields[c];
      const std::string_view col = sec.column_labels[c];
      // Centres the label over its field. The width must be measured with the same size and weight
      // as the drawn label, 12 and bold, or the label sits off centre.
      label(lists, std::string(col), field.x + field.w / 2.0 - text_width(col, 12, true) / 2.0, row.label_y, 12,
            COL_DIM, true);
      draw_modal_field(lists, field, tri_geom_display(state.tri_geom_draft, ch), state.tri_geom_field == ch, edit,
                       "tri_geom_field", ch, false);
    }
  }
  draw_modal_ok_cancel(lists, lay.buttons);
}

// ---- Rectangle Geometry --------------------------------------------------------------------------

RectGeomLayout rect_geom_layout(const Rect& d) {
  // One field per line, 46 px apart, so the lines start at 52, 98, 144, 190 and 236 below the
  // dialog's top. The field takes the width left by the title: a 400 px dialog gives 400 - 32 - 90
  // - 12 = 266, from x 106 to 372.
  constexpr int INSET = 16, TITLE_W = 90, FIELD_H = 32, LINE_GAP = 14;
  RectGeomLayout out;
  out.dialog = d;
  const int field_w = d.w - 2 * INSET - TITLE_W - 12;
  for (int i = 0; i < 5; ++i) {
    const int line_y = d.y + 52 + (FIELD_H + LINE_GAP) * i;
    out.lines[i] = {.title_x = double(d.x + INSET),
                    .title_y = line_y + 6.0,
                    .field = Rect{d.x + INSET + TITLE_W, line_y, field_w, FIELD_H}};
  }
  out.buttons = modal_buttons(d);
  return out;
}

// As with the triangle's fields, a bad channel gives empty text and a missing key gives a zero.
std::string rect_geom_display(const Json& draft, int channel) {
  if (channel < 0 || channel >= static_cast<int>(RECT_GEOM_FIELDS.size())) return {};
  const RectGeomField& f = RECT_GEOM_FIELDS[channel];
  return geom_display(draft_value(draft, f.key), f.kind);
}

void register_rect_geom_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const RectGeomLayout lay = rect_geom_layout(rectangle_geom_modal_rect());
  add_backdrop(lists, "rect_geom_backdrop");
  for (int ch = 0; ch < 5; ++ch) {
    add_modal_field_hit(lists, lay.lines[ch].field, "rect_geom_field", ch, RECT_GEOM_FIELDS[ch].key,
                        "rect_geom_field", std::string(trim(rect_geom_display(state.rect_geom_draft, ch))), false);
  }
  add_button_hits(lists, lay.buttons, "rect_geom");
}

void draw_rect_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const RectGeomLayout lay = rect_geom_layout(rectangle_geom_modal_rect());
  draw_modal_frame(lists, lay.dialog, "Rectangle Geometry");
  for (int ch = 0; ch < 5; ++ch) {
    const RectGeomLine& line = lay.lines[ch];
    label(lists, std::string(RECT_GEOM_FIELDS[ch].title), line.title_x, line.title_y, 14, COL_DIM, true);
    // Here the last argument is true: the field being typed in is lit even if
    // state.rect_geom_field names another one.
    draw_modal_field(lists, line.field, rect_geom_display(state.rect_geom_draft, ch), state.rect_geom_field == ch,
                     edit, "rect_geom_field", ch, true);
  }
  // The same OK and Cancel as every other geometry dialog: one look for one action.
  draw_modal_ok_cancel(lists, lay.buttons);
}

// ---- Points --------------------------------------------------------------------------------------

ExtraGeomLayout extra_geom_layout(const Rect& d, int n) {
  constexpr int ROW_H = 36, ROW_GAP = 10, LABEL_W = 90;
  ExtraGeomLayout out;
  out.dialog = d;
  // At least one row is laid out, even for no fields, and at most the maximum. The callers loop
  // over the keys and not the rows, so the spare row of an empty draft is neither drawn nor
  // pressed.
  const int rows = std::clamp(n, 1, EXTRA_GEOM_MAX_FIELDS);
  const int x0 = d.x + 24, y0 = d.y + 56;
  const int field_w = d.w - 48 - LABEL_W - 12;
  out.rows.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    const int row_y = y0 + (ROW_H + ROW_GAP) * i;
    out.rows.push_back({.label = Rect{x0, row_y, LABEL_W, ROW_H}, .field = Rect{x0 + LABEL_W + 12, row_y, field_w, ROW_H}});
  }
  out.buttons = modal_buttons(d);
  return out;
}

// The draft's "_keys" list decides which fields appear and in what order. Without it, or if it is
// no list, there are no fields. A repeated key is kept and gets a field for each mention.
std::vector<std::string> extra_geom_keys(const Json& draft) {
  std::vector<std::string> keys;
  const Json* list = draft_value(draft, "_keys");
  if (!list || !list->is_array()) return keys;
  keys.reserve(list->size());
  for (const Json& k : *list) keys.push_back(to_text(k));
  return keys;
}

std::vector<std::string> extra_geom_labels(const Json& draft, const std::vector<std::string>& keys) {
  // The keys serve as labels until a real label replaces them, so a short list is allowed: keys a,
  // b, c with the labels "Top" alone give Top, b, c. Surplus labels are ignored, and the result is
  // always as long as keys.
  std::vector<std::string> labels = keys;
  const Json* list = draft_value(draft, "_labels");
  if (!list || !list->is_array()) return labels;
  for (size_t i = 0; i < labels.size() && i < list->size(); ++i) labels[i] = to_text((*list)[i]);
  return labels;
}

// The order of the tests matters. A list is tried as a point first, so one of three numbers shows
// its first two. A list or map that is no point skips the number test and is shown as text.
std::string extra_geom_display(const Json& value) {
  if (value.is_null()) return {};
  if (const auto p = read_pair(value)) return fmt_xy((*p)[0], (*p)[1]);
  if (const auto n = to_number(value); n && !value.is_array() && !value.is_object()) return fmt_short(*n);
  return to_text(value);
}

std::string extra_geom_title(std::string_view kind) {
  if (kind.empty()) return "Points";
  std::string word(kind);
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes beyond ASCII can be. The whole word is lowered first, so "LINE" becomes "Line
  // Points".
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word + " Points";
}

Rect extra_geom_dialog(const ChromeState& state) {
  const size_t n = extra_geom_keys(state.extra_geom_draft).size();
  // The count is capped while still a size_t, so the cast to int cannot overflow however long the
  // key list is.
  return extra_geom_modal_rect(static_cast<int>(std::min<size_t>(n, EXTRA_GEOM_MAX_FIELDS)));
}

namespace {

// The shown fields: the first eight keys, each with its label and text.
struct ExtraGeomShown {
  ExtraGeomLayout layout;
  std::vector<std::string> keys, labels, texts;
};

// Gathers everything the targets and the picture need, so both work from the same fields. Keys,
// labels and texts end up equally long and share one index, and the layout has at least that many
// rows.
ExtraGeomShown extra_geom_shown(const ChromeState& state) {
  ExtraGeomShown out;
  out.keys = extra_geom_keys(state.extra_geom_draft);
  // The cut comes before labels, texts and layout are made, since each takes its length from keys.
  if (out.keys.size() > EXTRA_GEOM_MAX_FIELDS) out.keys.resize(EXTRA_GEOM_MAX_FIELDS);
  out.labels = extra_geom_labels(state.extra_geom_draft, out.keys);
  out.texts.reserve(out.keys.size());
  for (const std::string& k : out.keys) {
    const Json* v = draft_value(state.extra_geom_draft, k);
    // A listed key with no entry in the draft shows an empty field, unlike the triangle and
    // rectangle dialogs, which show a zero.
    out.texts.push_back(v ? extra_geom_display(*v) : std::string());
  }
  out.layout = extra_geom_layout(extra_geom_dialog(state), static_cast<int>(out.keys.size()));
  return out;
}

}  // namespace

void register_extra_geom_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const ExtraGeomShown shown = extra_geom_shown(state);
  add_backdrop(lists, "extra_geom_backdrop");
  for (size_t i = 0; i < shown.keys.size(); ++i) {
    // The index is the position among the shown fields and the name is the draft key. With a
    // repeated key only the index tells the fields apart.
    add_modal_field_hit(lists, shown.layout.rows[i].field, "extra_geom_field", static_cast<int>(i), shown.keys[i],
                        "extra_geom_field", shown.texts[i], true);
  }
  add_button_hits(lists, shown.layout.buttons, "extra_geom");
}

// Call this with the same state as the registering: the dialog's size depends on the number of
// keys, so a draft changed in between would shift the picture away from its targets.
void draw_extra_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const ExtraGeomShown shown = extra_geom_shown(state);
  draw_modal_frame(lists, shown.layout.dialog, extra_geom_title(state.extra_geom_kind), 18);
  for (size_t i = 0; i < shown.keys.size(); ++i) {
    const ExtraGeomRow& row = shown.layout.rows[i];
    const int index = static_cast<int>(i);
    label(lists, shown.labels[i], row.label.x, row.label.y + 8, 14, COL_DIM, true);
    // The position serves as the channel, so both the focus in state.extra_geom_field and the
    // session's state_index count from the first shown key.
    draw_modal_field(lists, row.field, shown.texts[i], state.extra_geom_field == index, edit, "extra_geom_field",
                     index, true);
  }
  draw_modal_ok_cancel(lists, shown.layout.buttons);
}

}  // namespace morlo::chrome::detail
