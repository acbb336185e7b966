// tools/client_ui/sections_events.cpp — the Events pages: the list, the create form, the detail and
// match pages, the results for up to eight players and the generated brackets of 16 to 128.
#include <algorithm>
#include <cmath>
#include <string>

#include "designer/model/layer_colors.h"
#include "tools/client_ui/sections.h"

namespace morlo::client_ui::detail {

namespace {

// Shared by the field captions and the "‹ Events" links on these pages, so a change here restyles
// both.
const TextLook ROW_LABEL = lbl(Face::A, 16, TX2);

// The right column of the Join and Check-in pages starts 30 right of where the match status ends and
// reaches the page's right edge: the game art (16:9) on top, level with the detail card, the Join
// actions below it.
constexpr double PAGE_RIGHT = 1426;
// Match Status takes its right edge from this value, so moving the art moves that box too. With
// 666 the art is 760 wide and centred on x 1046.
constexpr double ART_LEFT = 666;
constexpr double ART_W = PAGE_RIGHT - ART_LEFT;
constexpr double ART_X = ART_LEFT + ART_W / 2;
// 760 * 9 / 16 gives 427.5, so positions derived from it fall on half units. The Detail card uses
// the same height, which keeps the bottoms of card and art level.
constexpr double ART_H = ART_W * 9 / 16;
constexpr double DETAIL_TOP = 256;
// 256 + 427.5 + 24 = 707.5. With ACTION_H the action card then ends at 947.5.
constexpr double ACTION_TOP = DETAIL_TOP + ART_H + 24;
constexpr double ACTION_H = 240;

// The "‹ Events" link of a sub-page; the two that are navigation names carry the navigation actions.
void back_to_events(Layout& out, const char* name, bool navigates) {
  // With left set, 74 is the text's left edge, the same margin the page titles and the cards' left
  // sides use. Passing false still gives the link a hit area, but without the actions that leave
  // for "Events Base".
  out.text({.name = name, .x = 74, .y = 176, .left = true, .hit = navigates ? NAV("Events Base") : H(),
            .text = "‹ Events"},
           ROW_LABEL);
}

}  // namespace

// Rows are appended back to front: plates and cards come first, then the texts that lie on them.
// Sizes are full extents around a centre, so x 750 with w 1352 spans 74 to 1426, the page's
// content width.
void events_list(Layout& out) {
  out.section({"Events Base"});
  // The plate has no hit of its own; the "+" and "Create New Tournament" texts drawn over it carry
  // the hit areas.
  out.rect({.name = "Create Btn Plate", .x = 1290, .y = 208, .w = 264, .h = 44, .r = 22}, plate(ACC));
  out.rect({.name = "Rect 41", .x = 750, .y = 272, .w = 1352, .h = 40, .r = 12}, ring(S2, 1.5));
  out.rect({.name = "Rect 173", .x = 750, .y = 638, .w = 1352, .h = 676, .r = 16}, ring(S2, 1.5));
  out.rect({.name = "Events Rect 2", .x = 750, .y = 638, .w = 1352, .h = 676, .r = 16}, ring(S2, 1.5));
  out.rect({.name = "Scroll Rect 2", .x = 1410, .y = 638, .w = 8, .h = 660, .r = 4}, plate(S2));
  out.rect({.name = "Rect 176", .x = 1410, .y = 638, .w = 8, .h = 660, .r = 4}, plate(S2));
  out.rect({.name = "Rect 174", .x = 410, .y = 368, .w = 640, .h = 104, .r = 12}, card(S1));
  out.rect({.name = "Rect 177", .x = 1074, .y = 368, .w = 640, .h = 104, .r = 12}, card(S1));
  out.text({.name = "Events Title", .x = 74, .y = 208, .left = true, .text = "Events"}, lbl(Face::L, 32, TX));
  out.text({.name = "+", .x = 1184, .y = 208, .w = 40, .h = 44, .hit = H(), .text = "+"}, lbl(Face::L, 26, DK));
  out.text({.name = "Create New Tournament", .x = 1306, .y = 208, .w = 212, .h = 44, .hit = H(),
            .text = "Create tournament"},
           lbl(Face::L, 18, DK));
  out.text({.name = "Events Hint", .x = 98, .y = 272, .left = true,
            .text = "Open tournaments · free to join · check in before the start"},
           lbl(Face::A, 14, TX2));
  // The template card's texts, then the second card's, 664 units to the right.
  for (int card_i = 0; card_i < 2; ++card_i) {
    // 664 is the card width of 640 plus a gap of 24, the same distance as between the two card
    // rects (410 and 1074). Change those rects and this step together.
    const double dx = 664.0 * card_i;
    // The suffix keeps the second card's record names distinct from the first's. A name is
    // separate from the displayed text, which is the same on both cards.
    const std::string suffix = card_i == 0 ? "" : " 2";
    out.text({.name = card_i == 0 ? "3D Tavlo 5" : "3D Tavlo 6", .x = 290 + dx, .y = 350, .text = "3D Tavlo"},
             lbl(Face::L, 22, TX));
    out.text({.name = "9/8/2026" + suffix, .x = 230 + dx, .y = 390, .text = "9/8/2026"}, lbl(Face::A, 14, TX2));
    out.text({.name = "12 pm - 1 pm" + suffix, .x = 350 + dx, .y = 390, .text = "12:00 pm"}, lbl(Face::A, 14, TX2));
    out.text({.name = "Entry Fee: $5" + suffix, .x = 630 + dx, .y = 368, .w = 150, .h = 34, .r = 6,
              .text = "Entry: Free"},
             chip(S2, ACC));
  }
}

// The form is a column of rows 72 apart starting at y 312; the labels come from a loop, while the
// fields and arrows carry their row's y as literals. Moving a row means changing its label, its
// fields and its arrows together.
void events_create(Layout& out) {
  out.section({"Events: Create"});
  out.rect({.name = "Create Card", .x = 408, .y = 578, .w = 668, .h = 644, .r = 16}, card(S1));
  out.rect({.name = "Create Help Card", .x = 1100, .y = 420, .w = 652, .h = 328, .r = 16}, card(S1));
  // These two arrows flank the game switch, their tips at 322 and 578, each 128 from its centre at
  // x 450. Both are centred on the first row's y of 312.
  out.tri({.name = "Tri 9", .hit = H()}, {Point2{338, 302}, Point2{338, 322}, Point2{322, 312}}, TX2);
  out.tri({.name = "Tri 10", .hit = H()}, {Point2{562, 302}, Point2{562, 322}, Point2{578, 312}}, TX2);
  // An up and a down arrow per clock row, mirrored around the row's y. For the start row at 456
  // the tips are at 441 and 471; Tri 13 and Tri 14 repeat this around 528.
  out.tri({.name = "Tri 11", .hit = H()}, {Point2{502, 451}, Point2{518, 451}, Point2{510, 441}}, TX2);
  out.tri({.name = "Tri 12", .hit = H()}, {Point2{502, 461}, Point2{518, 461}, Point2{510, 471}}, TX2);
  out.tri({.name = "Tri 13", .hit = H()}, {Point2{502, 523}, Point2{518, 523}, Point2{510, 513}}, TX2);
  out.tri({.name = "Tri 14", .hit = H()}, {Point2{502, 533}, Point2{518, 533}, Point2{510, 543}}, TX2);
  back_to_events(out, "Events 5", true);
  out.text({.name = "Create Title", .x = 74, .y = 212, .left = true, .text = "Create tournament"},
           lbl(Face::L, 32, TX));
  const std::pair<const char*, const char*> labels[] = {{"Game Label", "Game"},        {"Date Label", "Date"},
                                                        {"Start Label", "Starts"},     {"End Label", "Ends"},
                                                        {"Min Label", "Min players"}, {"Max Label", "Max players"}};
  for (int k = 0; k < 6; ++k) {
    // Yields y 312, 384, 456, 528, 600 and 672. The "Entry Fee:" label further down continues the
    // series by hand at 744.
    out.text({.name = labels[k].first, .x = 98, .y = 312.0 + 72 * k, .left = true, .text = labels[k].second},
             ROW_LABEL);
  }
  // Built field by field instead of from a style token. pads_given marks the 16 and 8 as fixed, so
  // the row's hitbox does not bring in its own padding.
  TextLook game_switch{.face = Face::L,
                       .size = 20,
                       .color = TX,
                       .border = true,
                       .fill = true,
                       .rect_layers = {solid(S2)},
                       .pads = {16, 16, 8, 8},
                       .pads_given = true};
  out.text({.name = "3D Tavlo 7", .x = 450, .y = 312, .r = 8, .hit = H(), .text = "3D Tavlo"}, game_switch);
  // The date is three separate fields with "/" texts between them, centred 40 apart. The year sits
  // 60 after its separator because its text is wider.
  out.text({.name = "8", .x = 344, .y = 384, .r = 6, .hit = H(), .text = "8"}, fld());
  out.text({.name = "Date Sep 1", .x = 384, .y = 384, .text = "/"}, lbl(Face::A, 18, TX2));
  out.text({.name = "9", .x = 424, .y = 384, .r = 6, .hit = H(), .text = "9"}, fld());
  out.text({.name = "Date Sep 2", .x = 464, .y = 384, .text = "/"}, lbl(Face::A, 18, TX2));
  out.text({.name = "2026", .x = 524, .y = 384, .r = 6, .hit = H(), .text = "2026"}, fld());
  // The clock boxes keep their right edge at 424; "12:00" in the field type is wider than the 72
  // units first planned, so each box is moved left by what its text adds.
  auto clock = [&](const char* name, double y, const char* text) {
    // 388 is only a starting centre, right for a box exactly 72 wide (388 + 36 = 424). The final
    // centre has to wait until the row is built, because only then is the measured rect_w known.
    EditorObject& o = out.text({.name = name, .x = 388, .y = y, .w = 72, .h = 40, .r = 6, .hit = H(), .text = text}, fld());
    // Holds the right edge at 424 by moving the centre: a box 80 wide gets x 384. The am/pm field
    // beside it therefore keeps its place whatever the time's width.
    o.x = 424 - o.rect_w / 2;
    // Must follow the change of x, since the record's rectangle was derived from the old centre.
    // Without it the rectangle would stay where the row was first placed.
    model::rectangle_sync_from_center(o);
    model::ensure_text_layer_colors(o);
  };
  clock("12", 456, "12:00");
  out.text({.name = "am", .x = 466, .y = 456, .r = 6, .hit = H(), .text = "am"}, fld());
  clock("12 2", 528, "1:00");
  out.text({.name = "pm", .x = 466, .y = 528, .r = 6, .hit = H(), .text = "pm"}, fld());
  out.text({.name = "9999", .x = 350, .y = 600, .r = 6, .hit = H(), .text = "2"}, fld());
  out.text({.name = "9999 2", .x = 350, .y = 672, .r = 6, .hit = H(), .text = "16"}, fld());
  out.text({.name = "Entry Fee:", .x = 98, .y = 744, .left = true, .text = "Entry Fee:"}, ROW_LABEL);
  out.text({.name = "$", .x = 330, .y = 744, .text = "$"}, lbl(Face::A, 16, TX2));
  out.text({.name = "100", .x = 450, .y = 744, .r = 6, .text = "Free"}, chip(S2, ACC));
  // with_face swaps the face and size of the button token and leaves its colours to btn. The
  // button is centred on x 408, the middle of the Create Card.
  out.text({.name = "Create Tournament", .x = 408, .y = 824, .w = 300, .h = 52, .r = 10, .hit = H(),
            .text = "Create tournament"},
           with_face(btn(ACC, DK), Face::L, 20));
  out.text({.name = "Create Help Head", .x = 798, .y = 292, .left = true, .text = "How it works"},
           lbl(Face::L, 22, TX));
  const char* help[] = {"Entry is free; the bracket is built at the start.", "Players check in from the match screen.",
                        "Prizes: 60 / 30 / 10 % of the pot."};
  for (int k = 0; k < 3; ++k) {
    out.text({.name = "Create Help " + std::to_string(k + 1), .x = 798, .y = 340.0 + 36 * k, .left = true,
              .text = help[k]},
             lbl(Face::A, 14, TX2));
  }
}

// The detail card on the left and the art on the right share DETAIL_TOP and ART_H, while the Join
// controls are placed relative to ACTION_TOP. Changing the art's size therefore moves the whole
// right column, but not the rows inside the detail card, whose y values are literals.
void events_detail(Layout& out) {
  out.section({"Events: Detail"});
  out.rect({.name = "Detail Card", .x = 350, .y = DETAIL_TOP + ART_H / 2, .w = 552, .h = ART_H, .r = 16}, card(S1));
  out.rect({.name = "Detail Action Card", .x = ART_X, .y = ACTION_TOP + ACTION_H / 2, .w = ART_W, .h = ACTION_H,
            .r = 16},
           card(S3));
  // Explicit tags replace the section's, so this one object serves both pages. events_match adds
  // no art of its own and relies on this row; dropping the second tag would leave its right column
  // without the plate.
  out.rect({.name = "Rect 187", .x = ART_X, .y = DETAIL_TOP + ART_H / 2, .w = ART_W, .h = ART_H,
            .tags = TextList{"Events: Detail", "Events: Match"}},
           plate(S2));
  back_to_events(out, "Events 6", true);
  out.text({.name = "Join Tournament", .x = 74, .y = 212, .left = true, .text = "Join Tournament"},
           lbl(Face::L, 32, TX));
  out.text({.name = "3D Tavlo 8", .x = 350, .y = 304, .text = "3D Tavlo"}, lbl(Face::L, 26, TX));
  const std::pair<const char*, const char*> labels[] = {{"Detail Date Label", "Date"},
                                                        {"Detail Time Label", "Time"},
                                                        {"Detail Entry Label", "Entry"},
                                                        {"Detail Players Label", "Players"}};
  // Rows at 364, 420, 476 and 532. The values that follow repeat these y values as literals, so a
  // new step has to be carried over to them.
  for (int k = 0; k < 4; ++k) {
    out.text({.name = labels[k].first, .x = 98, .y = 364.0 + 56 * k, .left = true, .text = labels[k].second},
             ROW_LABEL);
  }
  out.text({.name = "8/9/2026", .x = 440, .y = 364, .text = "8/9/2026"}, lbl(Face::Ab, 16, TX));
  out.text({.name = "12:00 pm - 12:00 am", .x = 440, .y = 420, .text = "12:00 pm - 1:00 pm"}, lbl(Face::Ab, 16, TX));
  out.text({.name = "Entry Fee: $100", .x = 440, .y = 476, .text = "Entry:  Free"}, lbl(Face::Ab, 16, ACC));
  // The player count is split into three objects around x 440, so each number is a record of its
  // own and the "/" keeps its place when a number's width changes.
  out.text({.name = "9999 4", .x = 410, .y = 532, .text = "0"}, lbl(Face::Ab, 16, TX));
  out.text({.name = "Detail Players Sep", .x = 440, .y = 532, .text = "/"}, lbl(Face::A, 16, TX2));
  out.text({.name = "9999 3", .x = 470, .y = 532, .text = "16"}, lbl(Face::Ab, 16, TX));
  out.text({.name = "Sign Up", .x = ART_X, .y = ACTION_TOP + 52, .w = 300, .h = 52, .r = 10, .hit = H(),
            .text = "Sign Up"},
           with_face(btn(ACC, DK), Face::L, 20));
  // Measured from the card's bottom edge, not its top: 947.5 - 28 = 919.5.
  out.text({.name = "Detail Note", .x = ART_X, .y = ACTION_TOP + ACTION_H - 28,
            .text = "Joining is free. Check in from the match screen."},
           lbl(Face::A, 14, TX2));
}

// The left card spans 74 to 650 and holds the countdown, opponent, status and buttons. The right
// column uses the art plate that events_detail tags for this page too, with the tip below it.
void events_match(Layout& out) {
  out.section({"Events: Match"});
  out.rect({.name = "Match Card", .x = 362, .y = 528, .w = 576, .h = 544, .r = 16}, card(S1));
  back_to_events(out, "Events 7", false);
  out.text({.name = "Check In", .x = 74, .y = 212, .left = true, .text = "Check In"}, lbl(Face::L, 32, TX));
  out.text({.name = "Match Game", .x = 362, .y = 304, .text = "3D Tavlo"}, lbl(Face::L, 26, TX));
  out.text({.name = "Match Date", .x = 290, .y = 344, .text = "8/9/2026"}, lbl(Face::A, 14, TX2));
  out.text({.name = "Match Time", .x = 434, .y = 344, .text = "12:00 pm"}, lbl(Face::A, 14, TX2));
  out.text({.name = "Match Countdown Label", .x = 362, .y = 404, .text = "Starts in:"}, lbl(Face::A, 16, TX2));
  out.text({.name = "Match Countdown", .x = 362, .y = 452, .text = "0:00:00"}, lbl(Face::L, 40, ACC));
  out.text({.name = "Opponent Label", .x = 362, .y = 512, .text = "Opponent"}, lbl(Face::A, 14, TX2));
  out.text({.name = "Match Opponent", .x = 362, .y = 544, .text = "Waiting"}, lbl(Face::L, 22, TX));
  // The status box ends 30 left of the art. Its text is wider than the 200 units first
  // planned, so the box takes the measured text (with the 5 % every box keeps) and stays right-aligned.
  const std::string status = "Open a tournament from Events first.";
  // Face and size must match the lbl of the row below, or the box is fitted to the wrong text.
  // Halving, rounding up and doubling gives an even width, so half of it is whole: a text 251 wide
  // becomes 263.55 with the 5 %, then 264. The maximum keeps short texts at 200.
  const double status_w = std::max(200.0, std::ceil(1.05 * Layout::text_width(status, Face::A, 16) / 2) * 2);
  // Puts the right edge at 636 for any width; a box 264 wide is centred on 504 and starts at 372.
  out.text({.name = "Match Status", .x = ART_LEFT - 30 - status_w / 2, .y = 640, .w = status_w, .h = 40,
            .text = status},
           lbl(Face::A, 16, TX));
  out.text({.name = "Check In 2", .x = 182, .y = 740, .w = 168, .h = 48, .r = 10, .hit = H(), .text = "Check In"},
           with_face(btn(ACC, DK), Face::L, 16));
  out.text({.name = "Bracket", .x = 362, .y = 740, .w = 168, .h = 48, .r = 10, .hit = H(), .text = "Bracket"},
           with_face(btn(S3, TX), Face::L, 16));
  out.text({.name = "Open Game", .x = 542, .y = 740, .w = 168, .h = 48, .r = 10, .hit = H(), .text = "Open game"},
           with_face(btn(S3, TX), Face::L, 16));
  // The same 24 below the art as the action card's top on the Detail page, which is y 707.5.
  out.text({.name = "Match Tip", .x = ART_X, .y = DETAIL_TOP + ART_H + 24,
            .text = "The game opens by itself when your match starts."},
           lbl(Face::A, 14, TX2));
}

void results(Layout& out) {
  out.section({"Events: Results"});
  back_to_events(out, "Events 8", false);
  out.text({.name = "Bracket Title", .x = 74, .y = 212, .left = true, .text = "Bracket: "}, lbl(Face::L, 32, TX));
  out.text({.name = "Bracket Back Match", .x = 1330, .y = 208, .w = 184, .h = 44, .r = 10, .hit = H(),
            .text = "‹ Match"},
           ghost(TX));
  const char* columns[] = {"Quarterfinals", "Semifinals", "Final"};
  for (int c = 0; c < 3; ++c) {
    // The x values 300, 750 and 1200 repeat those in the centres table below, so each caption
    // stays above its matches.
    out.text({.name = "Results Col " + std::to_string(c + 1), .x = 300.0 + 450 * c, .y = 252, .text = columns[c]},
             lbl(Face::Ab, 12, TX2));
  }
  // Matches 1 to 4 are the quarterfinals, 5 and 6 the semifinals, 7 the final. Each later match
  // lies midway between the two that feed it: 356.5 and 533.5 give 445, and 445 and 799 give 622.
  // The order fixes the names "Bracket M1" to "Bracket M7".
  const Point2 centres[] = {{300, 356.5}, {300, 533.5}, {300, 710.5}, {300, 887.5},
                            {750, 445},   {750, 799},   {1200, 622}};
  for (int k = 0; k < 7; ++k) {
    for (int side = 0; side < 2; ++side) {
      // Two slots 32 high, offset 17 either way, leave a gap of 2 around the match's centre.
      out.text({.name = "Bracket M" + std::to_string(k + 1) + (side == 0 ? " A" : " B"), .x = centres[k].x,
                .y = centres[k].y + (side == 0 ? -17 : 17), .w = 320, .h = 32, .r = 6, .text = "-"},
               slot(16));
    }
  }
}

// Centre of column c, counted from the left over the 1352 units that start at 74. The left rounds
// take columns 0 to R - 1, the final column R, and the right rounds follow mirrored. Column R
// always comes out at 750: with 7 columns, 74 + 1352 / 7 * 3.5.
double BracketGeometry::column_x(int c) const { return round_half(74 + pitch * (c + 0.5)); }

// The first round has n / 2 matches, half of them on each side, and every later round halves that.
// For 16 players r = 0, 1, 2 gives 4, 2, 1. r must stay below side_rounds: one step further gives
// 0, which match_y divides by.
int BracketGeometry::matches(int r) const { return n >> (r + 2); }

// Splits the height from 268 to 976 into equal bands and returns a band's middle, which lands each
// match midway between its two feeders: with 16 players, 356.5 and 533.5 lead to 445. The result
// is unrounded; callers round after adding the slot offset.
double BracketGeometry::match_y(int r, int i) const { return 268 + 708 * (i + 0.5) / matches(r); }

// Derives every size from n, which is expected to be a power of two of at least 4. Few players hit
// the upper limits and many are squeezed: 16 gives slots 181 by 30 with font 16, 128 gives 92 by 9
// with font 8.
BracketGeometry bracket_geometry(int n) {
  BracketGeometry g{.n = n};
  // One less than the total number of rounds, because the final has its own column: 16 players
  // give 3, 128 give 6. lround keeps a logarithm that lands just under a whole number from losing
  // a round.
  g.side_rounds = static_cast<int>(std::lround(std::log2(n))) - 1;
  const int columns = 2 * g.side_rounds + 1;
  g.pitch = 1352.0 / columns;
  const int m0 = n / 4;
  // The first round is the tightest, so it sets the height for all rounds. For 128 players a match
  // has 708 / 32 = 22.125; half, floored, less 2 gives 9. Two such slots with the gap of 2 between
  // them take 20, so neighbouring matches do not touch.
  g.slot_h = std::min(30.0, std::floor((708.0 / m0) / 2) - 2);
  g.slot_w = std::floor(g.pitch) - 12;
  // The lower limit of 8 wins for slots 9 high, where 0.55 * 9 would round to 5.
  g.font = std::clamp(std::nearbyint(0.55 * g.slot_h), 8.0, 16.0);
  g.corner = std::min(6.0, g.slot_h / 3);
  // The final's slots are 8 higher than the others, up to 36: 30 becomes 36, 9 becomes 17.
  g.final_h = std::min(36.0, g.slot_h + 8);
  g.final_font = std::clamp(std::nearbyint(0.55 * g.final_h), 8.0, 18.0);
  return g;
}

// Builds a full set of objects for each size under that size's own tag, so the pages can share
// coordinates. For n players this makes 2 * (n - 1) slots, 30 for a bracket of 16.
void brackets(Layout& out) {
  for (int n : BRACKET_SIZES) {
    const std::string prefix = "B" + std::to_string(n);
    // The tag must spell the page exactly as EVENT_PAGES does, for example "Events: Bracket 16".
    out.section({"Events: Bracket " + std::to_string(n)});
    const BracketGeometry g = bracket_geometry(n);
    const int R = g.side_rounds;
    out.text({.name = prefix + " Events", .x = 74, .y = 176, .left = true, .hit = H(), .text = "‹ Events"},
             ROW_LABEL);
    out.text({.name = prefix + " Title", .x = 74, .y = 212, .left = true, .text = "Bracket: "}, lbl(Face::L, 32, TX));
    out.text({.name = prefix + " Check In", .x = 1330, .y = 208, .w = 184, .h = 44, .r = 10, .hit = H(),
              .text = "‹ Match"},
             ghost(TX));
    for (int r = 0; r < R; ++r) {
      const std::string caption = "Round " + std::to_string(r + 1);
      out.text({.name = prefix + " Cap L" + std::to_string(r), .x = g.column_x(r), .y = 252, .text = caption},
               lbl(Face::Ab, 12, TX2));
      // 2 * R - r mirrors the left column: with R = 3, round 0 sits in columns 0 and 6, and round
      // 2 in columns 2 and 4, next to the final in column 3.
      out.text({.name = prefix + " Cap R" + std::to_string(r), .x = g.column_x(2 * R - r), .y = 252, .text = caption},
               lbl(Face::Ab, 12, TX2));
    }
    // The upper final slot's top edge is at 622 - final_h - 1, so the caption's centre stays 17
    // above it for every size.
    out.text({.name = prefix + " Final Label", .x = g.column_x(R), .y = round_half(622 - g.final_h - 18),
              .text = "Final"},
             lbl(Face::L, 16, ACC));
    // Appends one half of the bracket, round by round from the outside in and top to bottom, with
    // slot A above slot B. It runs once per side, before and after the final, which fixes the
    // object order.
    auto side_slots = [&](char side) {
      for (int r = 0; r < R; ++r) {
        const double x = g.column_x(side == 'L' ? r : 2 * R - r);
        for (int i = 0; i < g.matches(r); ++i) {
          const double y = g.match_y(r, i);
          // Side, round and match index, all counted from 0: the upper slot of the left side's
          // fourth first-round match is "B16 M L0-3 A".
          const std::string key = std::string(1, side) + std::to_string(r) + "-" + std::to_string(i);
          for (int ab = 0; ab < 2; ++ab) {
            // Half a slot plus 1 on each side of the match's centre leaves a gap of 2. For 128
            // players dy is 5.5, so the first match at 279.0625 puts its slots at 273.5 and 284.5.
            const double dy = g.slot_h / 2 + 1;
            out.text({.name = prefix + " M " + key + (ab == 0 ? " A" : " B"), .x = x,
                      .y = round_half(ab == 0 ? y - dy : y + dy), .w = g.slot_w, .h = g.slot_h, .r = g.corner,
                      .text = "-"},
                     slot(g.font));
          }
        }
      }
    };
    side_slots('L');
    TextLook final_slot = slot(g.final_font);
    // Only the fill differs from an ordinary slot, so the final stands out; the font size was
    // already set through final_font.
    final_slot.rect_layers = {solid(S3)};
    for (int ab = 0; ab < 2; ++ab) {
      const double dy = g.final_h / 2 + 1;
      // The literals 750 and 622 equal column_x(R) and the middle of the 268 to 976 span, so they
      // hold for every size. They must change along with those formulas.
      out.text({.name = prefix + " M F" + (ab == 0 ? " A" : " B"), .x = 750, .y = round_half(ab == 0 ? 622 - dy : 622 + dy),
                .w = g.slot_w, .h = g.final_h, .r = std::min(6.0, g.final_h / 3), .text = "-"},
               final_slot);
    }
    side_slots('R');
  }
}

}  // namespace morlo::client_ui::detail
