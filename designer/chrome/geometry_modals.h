// designer/chrome/geometry_modals.h — the four geometry dialogs of the Create Object panel (Box
// Padding, Triangle Geometry, Rectangle Geometry and Points) and the frame they share: body, title,
// close box, fields, OK and Cancel.
//
// Each dialog has a layout that both its picture and its targets are placed from, a register call
// for the frame builder and a draw call for the host's overlay pass. The dialogs only show the
// drafts of ChromeState; filling, applying, OK and Cancel belong to the host.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// ---- the shared frame ----------------------------------------------------------------------------

inline constexpr model::LayoutColor CLOSE_RED = {0.75, 0.18, 0.15};
inline constexpr model::LayoutColor CLOSE_TEXT = {1.0, 0.95, 0.95};

struct ModalButtons {
  Rect close{};
  Rect ok{};
  Rect cancel{};
};
// The close box at the top right and OK and Cancel at the bottom right of a dialog.
ModalButtons modal_buttons(const Rect& dialog);

// The opaque body and its outline, the title and the close box.
void draw_modal_frame(ChromeDrawLists& lists, const Rect& dialog, std::string title, double title_size = 20.0);
// OK on the hot button colour and Cancel on the plain one.
void draw_modal_ok_cancel(ChromeDrawLists& lists, const ModalButtons& buttons);
// A bordered field with its text centred at 14 px bold. While the controller edits this field (its
// kind and the channel as state index) the field shows the typed text, holds the session at its
// centre and, with `hot_while_edited`, turns hot. Returns whether it is being edited.
bool draw_modal_field(ChromeDrawLists& lists, const Rect& field, const std::string& value, bool focused,
                      scene::TextEditController* edit, std::string_view edit_kind, int channel,
                      bool hot_while_edited);
// A target that opens an edit of the field's text, centred in it at 14 px.
HitTarget& add_modal_field_hit(ChromeDrawLists& lists, const Rect& field, std::string_view kind, int channel,
                               std::string_view name, std::string_view edit_kind, std::string edit_text, bool bold);

// ---- Box Padding ---------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 5> PAD_CHANNEL_LABELS = {"Top", "Bottom", "Left", "Right", "All"};

struct PaddingRow {
  double label_x = 0, label_y = 0;
  Rect field{};
};
struct PaddingPickerLayout {
  Rect dialog{};
  std::array<PaddingRow, 5> rows{};
  ModalButtons buttons{};
};
PaddingPickerLayout padding_picker_layout(const Rect& dialog);

// Channels 0..3 show their own value; All (4) shows the top value.
double pad_field_display_value(const std::array<double, 4>& draft, int channel);
// The whole number when the value is exactly whole, else up to six significant digits.
std::string pad_value_str(double value);

void register_padding_picker_hits(ChromeDrawLists& lists, const ChromeState& state);
void draw_padding_picker(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

// ---- Triangle Geometry ---------------------------------------------------------------------------

enum class GeomKind { Xy, Num, Angle };

struct TriGeomField {
  std::string_view key;
  GeomKind kind;
};
inline constexpr std::array<TriGeomField, 9> TRI_GEOM_FIELDS = {{{"p1", GeomKind::Xy},
                                                                 {"p2", GeomKind::Xy},
                                                                 {"p3", GeomKind::Xy},
                                                                 {"l1", GeomKind::Num},
                                                                 {"l2", GeomKind::Num},
                                                                 {"l3", GeomKind::Num},
                                                                 {"a1", GeomKind::Angle},
                                                                 {"a2", GeomKind::Angle},
                                                                 {"a3", GeomKind::Angle}}};

struct TriGeomSection {
  std::string_view title;
  std::array<std::string_view, 3> column_labels;
  int first_channel;
};
inline constexpr std::array<TriGeomSection, 3> TRI_GEOM_SECTIONS = {{
    {"Positions:", {"Point 1", "Point 2", "Point 3"}, 0},
    {"Lengths:", {"Line_1", "Line_2", "Line_3"}, 3},
    {"Angles:", {"Angle_1", "Angle_2", "Angle_3"}, 6},
}};

struct TriGeomRow {
  double title_x = 0, title_y = 0;
  double label_y = 0;
  std::array<Rect, 3> fields{};
};
struct TriGeomLayout {
  Rect dialog{};
  int field_w = 0;
  std::array<int, 3> column_x{};
  std::array<TriGeomRow, 3> rows{};
  ModalButtons buttons{};
};
TriGeomLayout tri_geom_layout(const Rect& dialog);

// A field's text from a draft map; a missing or unreadable value shows as zero.
std::string tri_geom_display(const Json& draft, int channel);

void register_tri_geom_hits(ChromeDrawLists& lists, const ChromeState& state);
void draw_tri_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

// ---- Rectangle Geometry --------------------------------------------------------------------------

struct RectGeomField {
  std::string_view key;
  std::string_view title;
  GeomKind kind;
};
inline constexpr std::array<RectGeomField, 5> RECT_GEOM_FIELDS = {{{"center", "Center:", GeomKind::Xy},
                                                                   {"tl", "Top-left:", GeomKind::Xy},
                                                                   {"br", "Bot-right:", GeomKind::Xy},
                                                                   {"w", "Width:", GeomKind::Num},
                                                                   {"h", "Height:", GeomKind::Num}}};

struct RectGeomLine {
  double title_x = 0, title_y = 0;
  Rect field{};
};
struct RectGeomLayout {
  Rect dialog{};
  std::array<RectGeomLine, 5> lines{};
  ModalButtons buttons{};
};
RectGeomLayout rect_geom_layout(const Rect& dialog);

std::string rect_geom_display(const Json& draft, int channel);

void register_rect_geom_hits(ChromeDrawLists& lists, const ChromeState& state);
void draw_rect_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

// ---- Points --------------------------------------------------------------------------------------

// Keys after this many are neither drawn nor clickable.
inline constexpr int EXTRA_GEOM_MAX_FIELDS = 8;

struct ExtraGeomRow {
  Rect label{};
  Rect field{};
};
struct ExtraGeomLayout {
  Rect dialog{};
  std::vector<ExtraGeomRow> rows{};
  ModalButtons buttons{};
};
// One row for each of n fields, n kept within 1..8.
ExtraGeomLayout extra_geom_layout(const Rect& dialog, int n);

// The draft's field keys in order ("_keys"), all of them.
std::vector<std::string> extra_geom_keys(const Json& draft);
// Row labels: "_labels" in the same order, a key standing in for a missing label.
std::vector<std::string> extra_geom_labels(const Json& draft, const std::vector<std::string>& keys);
// A pair as [x, y], a number as fmt_short, any other value as its text, a missing one as "".
std::string extra_geom_display(const Json& value);
// "Line Points" for "line", "Points" without a kind.
std::string extra_geom_title(std::string_view kind);
// The dialog for this draft: as tall as its field count asks.
Rect extra_geom_dialog(const ChromeState& state);

void register_extra_geom_hits(ChromeDrawLists& lists, const ChromeState& state);
void draw_extra_geom_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

}  // namespace morlo::chrome::detail
