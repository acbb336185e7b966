// tools/client_ui/layout_kit.h — the vocabulary the layout sections are written in: the palette, the
// type faces, the style tokens (card, plate, btn, tab, ...), the hit column's forms (H, NAV, TGL, ACT)
// and a Layout that turns one table row into a finished object record and appends it in order.
//
// A row names only what the layout document names; every other field keeps the record's default,
// and dependent fields (cached corners, measured sizes, layer lists) are derived by the model's and
// the scene library's own routines, so the file reads exactly as the client will measure it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "designer/model/geometry.h"
#include "designer/model/records.h"

namespace morlo::client_ui::detail {

using model::ColorList;
using model::EditorObject;
using model::EditorState;
using model::Point2;
using model::TextList;

// ---- palette ------------------------------------------------------------------------------------

// An 8-bit colour, written as each channel / 255.
constexpr Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

inline constexpr Rgb BG = rgb8(31, 32, 34);
inline constexpr Rgb S1 = rgb8(42, 43, 46);
inline constexpr Rgb S2 = rgb8(54, 54, 54);
inline constexpr Rgb S3 = rgb8(80, 81, 80);
inline constexpr Rgb S4 = rgb8(107, 107, 115);
// The zebra pair the client compares, written exactly as given.
inline constexpr Rgb ROWA = {0.42, 0.42, 0.45};
inline constexpr Rgb ROWB = {0.33, 0.33, 0.36};
inline constexpr Rgb HDR = rgb8(65, 66, 69);
inline constexpr Rgb DIV = rgb8(46, 46, 51);
inline constexpr Rgb K = rgb8(0, 0, 0);
inline constexpr Rgb IN = rgb8(219, 222, 227);
inline constexpr Rgb TX = rgb8(240, 241, 244);
inline constexpr Rgb TX2 = rgb8(163, 168, 179);
inline constexpr Rgb DK = rgb8(15, 17, 18);
inline constexpr Rgb ACC = rgb8(38, 184, 82);
inline constexpr Rgb ERR = rgb8(219, 61, 61);
// Red for text on the dark surfaces (BG, S1, S2): at least 4.5:1 against each, where ERR is 3.2:1 on
// S1. ERR stays the fill of destructive plates.
inline constexpr Rgb ERR_TX = rgb8(255, 115, 115);
inline constexpr Rgb AMB = rgb8(245, 179, 51);
inline constexpr Rgb AMB2 = rgb8(255, 209, 115);
inline constexpr Rgb TAV = rgb8(46, 74, 117);
inline constexpr Rgb STK = rgb8(107, 56, 77);

inline ColorSpec solid(const Rgb& c) { return ColorSpec::solid(c); }
inline ColorSpec fade(const Rgb& a, const Rgb& b, FadeDirection d) { return ColorSpec{{a, b}, d}; }

// ---- type ---------------------------------------------------------------------------------------

inline constexpr std::string_view FONT_L = "lilitaone";
inline constexpr std::string_view FONT_A = "arial";

enum class Face { L, A, Ab };

// ---- conditions ---------------------------------------------------------------------------------

// The nine Events pages, in the order the Events twin lists them. "Events: Are you Sure?" is not one:
// it is only ever on over Create or Detail, and the client draws whatever carries its tag as part of
// that dialog (square, without the underline) and takes it for the dialog being open.
inline const TextList EVENT_PAGES = {"Events Base",        "Events: Create",     "Events: Detail",
                                     "Events: Match",      "Events: Results",    "Events: Bracket 16",
                                     "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128"};

// ---- looks --------------------------------------------------------------------------------------

// The rectangle fields a style token sets.
struct RectLook {
  bool fill = true;
  ColorList layers{};
  std::vector<double> gaps{};
  std::optional<double> width{};  // rect_width; absent keeps the record's default
};

RectLook card(const ColorSpec& c);
RectLook card(const Rgb& c);
RectLook panel(const Rgb& c);  // card with gap 3
RectLook plate(const ColorSpec& c);
RectLook plate(const Rgb& c);
RectLook ring(const Rgb& c, double w);
RectLook in_box();  // "in": plate(IN)

// The textbox fields a style token sets.
struct TextLook {
  Face face = Face::A;
  double size = 16;
  Rgb color = TX;
  bool border = false;
  bool fill = false;
  ColorList rect_layers{};
  std::vector<double> rect_gaps{};
  double rect_width = 1;
  std::array<double, 4> pads{0, 0, 0, 0};  // left, right, top, bottom
  bool pads_given = false;                 // pads fixed by the token (else a hitbox widens them to 6)
  bool underlined = false;
  std::optional<Rgb> underline_color{};
  std::optional<double> underline_width{}, underline_offset{};
};

TextLook lbl(Face face, double size, const Rgb& c);
TextLook btn(const Rgb& c, const Rgb& t);
TextLook ghost(const Rgb& t);
TextLook chip(const Rgb& c, const Rgb& t);
TextLook tab();
TextLook twin();
TextLook fld();
TextLook slot(double f);

// Modifiers for the "btn(S3, TX), L16" style of a table row.
TextLook with_face(TextLook look, Face face, double size);
TextLook with_pads(TextLook look, double l, double r, double t, double b);
TextLook underlined(TextLook look);

// ---- hit column ---------------------------------------------------------------------------------

struct Hit {
  bool on = false;
  model::ActionList actions{};
};

inline Hit no_hit() { return {}; }
Hit H();
Hit NAV(std::string_view page);                       // leave the current page, open the page
Hit TGL(std::string_view on, std::string_view off);  // one mode on, the other off
Hit GO(std::string_view page);                        // "ACT to page": the same actions as NAV

// ---- rows ---------------------------------------------------------------------------------------

// One table row's place and wiring. `left` set: the x is the left edge of the measured text ("@L").
struct Row {
  std::string name;
  double x = 0, y = 0;
  bool left = false;
  double w = 0, h = 0;  // the shape's size, or a textbox's box (none when 0)
  double r = 0;         // corner radius
  std::optional<TextList> tags{};  // absent: the section's tags
  TextList hide{};
  Hit hit{};
  std::string text = "Text";
  double rotation = 0;
  double transparency = 1;
};

// Builds the records of one state in object order.
class Layout {
 public:
  explicit Layout(EditorState& state) : state_(state) {}

  // The default tags of the rows that follow (a section head); empty: untagged.
  void section(TextList tags) { tags_ = std::move(tags); }
  const TextList& section_tags() const { return tags_; }

  EditorObject& rect(const Row& row, const RectLook& look);
  EditorObject& text(const Row& row, const TextLook& look);
  EditorObject& line(const Row& row, double x0, double y0, double x1, double y1, const Rgb& c, double w);
  EditorObject& tri(const Row& row, std::array<Point2, 3> pts, const Rgb& c);
  // A list record prepared by the caller; place, tags and hit taken from the row.
  EditorObject& list(const Row& row, EditorObject list);
  // A record as given (generic kind or a kind-only placeholder), with the row's place, tags and hit.
  EditorObject& plain(const Row& row, std::string_view kind);

  // The measured width of a text in a face, as the client measures it.
  static double text_width(std::string_view text, Face face, double size);

  EditorState& state() { return state_; }

 private:
  EditorObject base(const Row& row, std::string_view kind) const;
  EditorObject& append(EditorObject o);

  EditorState& state_;
  TextList tags_{};
};

// A character outside the text renderer's glyph set would show as "?", so this refuses a text that
// holds one.
void require_drawable_text(const Row& row);

// Rounded to the nearest half unit, halves of a half to even (the bracket formulas).
double round_half(double v);

}  // namespace morlo::client_ui::detail
