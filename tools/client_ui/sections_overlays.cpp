// tools/client_ui/sections_overlays.cpp — what opens over the pages: the Friends/Chat dock, the
// payment methods menu, the purchase result, the payment form, the confirmations and friends
// dialogs, and the parked names kept only for look-ups.
#include <string>

#include "tools/client_ui/sections.h"

namespace morlo::client_ui::detail {

namespace {

// These strings are condition names as well as labels in the code: rows carry them as tags and TGL
// takes them as arguments, so each must match its entry in add_conditions letter for letter, comma
// and colon included.
const char* const CLOSED = "Friends, Chat closed";
const char* const LIST = "Friends List";
const char* const CHAT_ON = "Chat: Friends On";
const char* const CHAT_OFF = "Chat: Friends Off";

// One chat layout: "Chat: Friends Off" at its own place, or "Chat: Friends On" 416 units left.
struct ChatNames {
  // The two tables below fill these fields by position, so swapping two neighbouring strings still
  // compiles and merely gives one object another's name. rows and slots need nine names each:
  // chat_layout indexes 0 to 8, and a shorter list would leave null pointers.
  const char* tag;
  double dx;
  const char* panel;
  const char* sidebar;
  const char* rows[9];
  const char* track;
  const char* thumb;
  const char* guide;
  const char* compose;
  const char* close;
  const char* line;
  const char* caption;
  const char* slots[9];
  const char* header;
  const char* send;
};

// With no offset the panel spans x 794 to 1426 (1110 ± 316). That covers the place of the friends
// list, so the list is not tagged for this mode.
const ChatNames CHAT_OFF_NAMES = {
    CHAT_OFF, 0, "Rect 114", "Rect 115",
    {"Rect 117", "Rect 141", "Rect 142", "Rect 143", "Rect 144", "Rect 145", "Rect 146", "Rect 147", "Rect 148"},
    "Rect 111", "Rect 112", "Chat Space 2", "Rect 113", "Rect 116", "Line 9", "Chats Caption Off",
    {"[username] 2", "[username] 6", "[username] 7", "[username] 15", "[username] 16", "[username] 17",
     "[username] 3", "[username] 4", "[username] 5"},
    "[username]", "Send"};

// Moved by -416 the panel spans x 378 to 1010 and ends 16 units before the friends list, whose
// left edge is 1026. A wider list or panel needs another offset.
const ChatNames CHAT_ON_NAMES = {
    CHAT_ON, -416, "Rect 126", "Rect 149",
    {"Rect 150", "Rect 151", "Rect 152", "Rect 153", "Rect 154", "Rect 155", "Rect 156", "Rect 157", "Rect 158"},
    "Rect 123", "Rect 124", "Chat Space", "Rect 159", "Rect 128", "Line 11", "Chats Caption On",
    {"[username] 12", "[username] 19", "[username] 20", "[username] 9", "[username] 10", "[username] 11",
     "[username] 13", "[username] 14", "[username] 18"},
    "[username] 8", "Send 2"};

// Draws one chat mode from the coordinates of the "off" layout plus n.dx, so both modes keep the
// same proportions. Each row sets its own tags from n.tag and does not lean on the section that
// friends_and_chat has open at the call.
void chat_layout(Layout& out, const ChatNames& n) {
  const TextList tags = {n.tag};
  const double dx = n.dx;
  // The offset doubles as the mode flag. A table for the "on" mode with dx 0 would take the "off"
  // branches below, with the wrong toggles and triangles.
  const bool on = dx != 0;
  RectLook panel_look = card(S3);
  panel_look.gaps = {2.4};
  out.rect({.name = n.panel, .x = 1110 + dx, .y = 784, .w = 632, .h = 504, .r = 16, .tags = tags}, panel_look);
  out.rect({.name = n.sidebar, .x = 906 + dx, .y = 784, .w = 200, .h = 480, .r = 12, .tags = tags}, panel_look);
  // The partner rows and their name slots stay hidden until the chat screen fills them with the
  // user's conversations, so a frame drawn before that shows no placeholder rows.
  for (int k = 0; k < 9; ++k) {
    // The literal 604.0 makes the sum a double; an int computed from k would be a narrowing
    // conversion inside the braces and would not compile. Rows step by 46 with a height of 38, so
    // 8 units stay between them and the last one is centred at y 972.
    out.rect({.name = n.rows[k], .x = 900 + dx, .y = 604.0 + 46 * k, .w = 176, .h = 38, .r = 8, .tags = tags,
              .hit = H(), .transparency = 0},
             plate(S2));
  }
  // The track runs from y 592 to 1012 (802 ± 210). The thumb's 632 with height 80 puts its top at
  // 592 too, which is the position for an unscrolled list.
  out.rect({.name = n.track, .x = 1000 + dx, .y = 802, .w = 6, .h = 420, .r = 3, .tags = tags}, plate(S2));
  // Like the rows, the thumb shows once there is more to scroll to.
  out.rect({.name = n.thumb, .x = 1000 + dx, .y = 632, .w = 6, .h = 80, .r = 3, .tags = tags, .transparency = 0},
           plate(TX2));
  // The message area spans x 1018 to 1414 before the offset, the same ends as the divider line
  // further down, and stops at y 916, 12 above the compose box. Resizing one of the three means
  // moving the others.
  out.rect({.name = n.guide, .x = 1216 + dx, .y = 754, .w = 396, .h = 324, .tags = tags}, plate(S3));
  out.rect({.name = n.compose, .x = 1174 + dx, .y = 970, .w = 312, .h = 84, .r = 10, .tags = tags, .hit = H()},
           plate(IN));
  // In every TGL of the dock the second argument is the mode the button stands in and the first is
  // the mode it leads to. Closing chat therefore returns to the list when the list was beside it,
  // and to the launchers when chat stood alone.
  out.rect({.name = n.close, .x = 1398 + dx, .y = 558, .w = 28, .h = 28, .r = 8, .tags = tags,
            .hit = on ? TGL(LIST, CHAT_ON) : TGL(CLOSED, CHAT_OFF)},
           plate(S2));
  if (on) {
    // This button exists in one mode, so its x is written out without dx: 946 is the moved close
    // button's centre, 1398 - 416 = 982, less 36. Changing the offset in CHAT_ON_NAMES leaves it
    // behind unless it is edited too, and so does "Tri 7".
    out.rect({.name = "Rect 131", .x = 946, .y = 558, .w = 28, .h = 28, .r = 8, .tags = tags, .hit = TGL(CHAT_OFF, CHAT_ON)},
             plate(S2));
  }
  out.line({.name = n.line, .tags = tags}, 1018 + dx, 584, 1414 + dx, 584, K, 2);
  out.text({.name = n.caption, .x = 818 + dx, .y = 566, .left = true, .tags = tags, .text = "Chats"},
           lbl(Face::Ab, 14, TX2));
  // Slot k repeats the centre of row k, 604 + 46k, and its 168 x 30 box leaves 4 units of the 176
  // x 38 plate on each side. Keep the two loops in step, or names drift off their plates.
  for (int k = 0; k < 9; ++k) {
    out.text({.name = n.slots[k], .x = 900 + dx, .y = 604.0 + 46 * k, .w = 168, .h = 30, .tags = tags, .hit = H(),
              .text = "", .transparency = 0},
             lbl(Face::A, 16, TX));
  }
  // "Chat" until a partner is chosen, as the chat screen titles it then.
  out.text({.name = n.header, .x = 1216 + dx, .y = 558, .tags = tags, .text = "Chat"}, lbl(Face::L, 22, TX));
  out.text({.name = n.send, .x = 1372 + dx, .y = 970, .w = 72, .h = 44, .r = 10, .tags = tags, .hit = H(), .text = "Send"},
           with_face(btn(IN, DK), Face::L, 22));
  if (!on) {
    // The way from chat alone to chat beside the list. It ends at x 1374, 10 units before the
    // close button begins at 1384.
    out.text({.name = "Friends List 2", .x = 1330, .y = 558, .w = 88, .h = 28, .r = 8, .tags = tags,
              .hit = TGL(CHAT_ON, CHAT_OFF), .text = "Friends"},
             with_pads(with_face(btn(S2, TX), Face::Ab, 14), 6, 6, 2, 2));
    // The points lie around x 1398, the centre of the close button, and the triangle is added
    // after that plate so that it is drawn on it. It has no hitbox of its own; the plate
    // underneath carries it.
    out.tri({.name = "Tri 5", .tags = tags}, {Point2{1391, 554}, Point2{1405, 554}, Point2{1398, 563}}, TX);
  } else {
    out.tri({.name = "Tri 6", .tags = tags}, {Point2{1391 + dx, 554}, Point2{1405 + dx, 554}, Point2{1398 + dx, 563}},
            TX);
    out.tri({.name = "Tri 7", .tags = tags}, {Point2{942, 551}, Point2{942, 565}, Point2{952, 558}}, TX);
  }
}

// A button of a front-drawn dialog: a rounded plate and its cap textbox, added separately so the
// plates stay before the texts in object order.
struct Cap {
  // The box has to repeat that of its plate, since nothing links the two: a button moved in one
  // place and not in the other shows its caption beside its fill. Callers that leave out the last
  // two fields get Face::L at size 16.
  const char* name;
  double x, y, w, h;
  const char* text;
  Rgb color;
  Face face = Face::L;
  double size = 16;
};

void cap_text(Layout& out, const Cap& c, TextList tags) {
  // The tags are always set from the parameter, so the open section is not consulted here; a
  // caller that wants the section's tags passes out.section_tags(). The list is taken by value and
  // moved, which leaves shared lists such as PE intact for the next call.
  out.text({.name = c.name, .x = c.x, .y = c.y, .w = c.w, .h = c.h, .tags = std::move(tags), .hit = H(), .text = c.text},
           lbl(c.face, c.size, c.color));
}

// One style for every confirmation: the page dimmed, a 440 x 220 panel on the view's centre, its
// title, one line saying what is confirmed, and two rounded buttons side by side.
constexpr double CONFIRM_X = 750, CONFIRM_Y = 560, CONFIRM_W = 440, CONFIRM_H = 220, CONFIRM_R = 16;
constexpr double CONFIRM_TITLE_Y = 512, CONFIRM_SUB_Y = 552;
// Centred at y 612 with a height of 48, the buttons end at 636, which leaves 34 units of panel
// beneath them.
constexpr double CONFIRM_BUTTON_Y = 612, CONFIRM_BUTTON_W = 140, CONFIRM_BUTTON_H = 48, CONFIRM_BUTTON_R = 10;
// Yes covers x 600 to 740 and No 760 to 900. The 20 unit gap is centred on CONFIRM_X, so a new
// button width or panel centre means working out both values again.
constexpr double CONFIRM_YES_X = 670, CONFIRM_NO_X = 830;
constexpr double CONFIRM_DIM = 0.45;
const TextLook CONFIRM_TITLE = lbl(Face::L, 26, TX);
const TextLook CONFIRM_SUB = lbl(Face::A, 14, TX2);

// The dim covers the whole view, rounded as the window is.
void confirm_dim(Layout& out, const char* name, double transparency) {
  // The value acts as an opacity: 0 hides the dim and CONFIRM_DIM lets the page show through. Call
  // this before adding the panel, because objects added later are drawn above it.
  out.rect({.name = name, .x = 750, .y = 560, .w = 1400, .h = 1000, .r = 24, .transparency = transparency}, plate(K));
}

// The row carries no tags, so the dialog's section must be open before it is handed to the layout.
// The same holds for the other confirm_ row helpers.
Row confirm_panel_row(const char* name, bool hit = true) {
  return {.name = name, .x = CONFIRM_X, .y = CONFIRM_Y, .w = CONFIRM_W, .h = CONFIRM_H, .r = CONFIRM_R,
          .hit = hit ? H() : no_hit()};
}

// The shown text is fixed while the object name varies. The callers' names differ only in capitals
// and the question mark ("Are you sure?", "Are you Sure?", "Are you Sure"), so a look-up has to
// spell them exactly.
Row confirm_title_row(const char* name) {
  return {.name = name, .x = CONFIRM_X, .y = CONFIRM_TITLE_Y, .text = "Are you Sure?"};
}

Row confirm_plate_row(const char* name, double x) {
  return {.name = name, .x = x, .y = CONFIRM_BUTTON_Y, .w = CONFIRM_BUTTON_W, .h = CONFIRM_BUTTON_H,
          .r = CONFIRM_BUTTON_R};
}

// A confirmation button drawn as one textbox at a plate's place.
Row confirm_button_row(const char* name, double x, const char* text, bool hit = true) {
  // Starting from the plate row keeps both kinds of confirmation button at one place and size,
  // whether a dialog uses a single textbox or a plate with a cap.
  Row row = confirm_plate_row(name, x);
  row.hit = hit ? H() : no_hit();
  row.text = text;
  return row;
}

// The button look of a plate with its cap: one flat fill, no outline.
TextLook confirm_button(const Rgb& fill, const Rgb& ink) {
  return {.face = Face::L, .size = 18, .color = ink, .border = true, .fill = true, .rect_layers = {solid(fill)},
          .rect_width = 1, .pads = {16, 16, 8, 8}, .pads_given = true};
}

// The incoming request is a notice centred under the top bar (which ends at 140), in the one band
// no page puts a control in, and never over the Friends/Chat panel: that panel's dividers and frame
// are drawn after every front fill, so they would cross it.
constexpr double INCOMING_W = 400, INCOMING_H = 96;
// Works out to y 194: 6 units below the bar, then half the height of 96. The notice covers y 146
// to 242 and x 550 to 950, and a change of height keeps its top edge at 146.
constexpr double INCOMING_X = 750, INCOMING_Y = 140 + 6 + INCOMING_H / 2;
// The centres lie 70 either side of 750, so Accept covers x 620 to 740 and Decline 760 to 880. The
// offset must stay above half the width, 60, or the buttons meet.
constexpr double INCOMING_BUTTON_W = 120, INCOMING_BUTTON_H = 34, INCOMING_BUTTON_DX = 70;

}  // namespace

// Adds the dock in all four of its modes at once; which objects show is decided by the conditions
// in their tags. Sections open in turn for the launchers and the list, and chat_layout then tags
// its own rows.
void friends_and_chat(Layout& out) {
  // Closed panel: the dock launchers.
  out.section({CLOSED});
  // A radius of half the height gives the launcher round ends. It ends at x 1338 and the Chat
  // launcher begins at 1346, with both between y 992 and 1032.
  out.text({.name = "Friends List", .x = 1278, .y = 1012, .w = 120, .h = 40, .r = 20, .hit = TGL(LIST, CLOSED),
            .text = "Friends"},
           with_face(btn(S3, TX), Face::L, 16));
  out.text({.name = "Chat 2", .x = 1386, .y = 1012, .w = 80, .h = 40, .r = 20, .hit = TGL(CHAT_OFF, CLOSED),
            .text = "Chat"},
           with_face(btn(S3, TX), Face::L, 16));
  // Starts empty and hidden, centred near the top right corner of the Chat launcher, which is at x
  // 1426, y 992. Its own tags extend it to the open list as well as the closed dock.
  out.text({.name = "Chat Unread Badge", .x = 1419.5, .y = 998.5, .w = 26, .h = 26, .r = 6,
            .tags = TextList{CLOSED, LIST}, .text = "", .transparency = 0},
           lbl(Face::Ab, 14, TX));

  // Friends list: the list, then the buttons in its title band.
  out.section({LIST});
  // The list's contents and colours go into an EditorObject, while its place, radius and tags come
  // from the row passed with it to out.list. The object is moved there, so every field has to be
  // set before that call.
  EditorObject search{.name = "Friends Search", .kind = std::string(model::KIND_LIST)};
  search.list_type = "friends_search";
  search.list_title = "Friends List";
  search.list_columns = {"Username", "Friend Code", "Status"};
  search.list_rows = 15;
  search.font_type = std::string(FONT_A);
  search.font_size = 16;
  // The size is set here because the row gives none. Its height of 504 and the row's y of 784
  // equal those of the chat panel, so the two line up when they stand side by side.
  search.list_w = 400;
  search.list_h = 504;
  search.list_bg_title = S2;
  search.list_fg_title = TX;
  search.list_bg_header = HDR;
  search.list_fg_header = TX2;
  search.list_bg_row_a = ROWA;
  search.list_bg_row_b = ROWB;
  search.list_fg_row = TX;
  search.list_border_color = K;
  search.list_border_width = 2;
  search.list_divider_color = DIV;
  // Tagged for both modes that show friends, so one object serves the list alone and the list
  // beside chat. A second copy for CHAT_ON would need its own name and its own filling.
  out.list({.name = "Friends Search", .x = 1226, .y = 784, .r = 12, .tags = TextList{LIST, CHAT_ON}}, std::move(search));
  // This button and the collapse plate after it take the section's LIST tag alone. With chat
  // beside the list they disappear, and the buttons in the chat panel's head take over.
  out.text({.name = "Chat 4", .x = 1358, .y = 546, .w = 64, .h = 22, .r = 6, .hit = TGL(CHAT_ON, LIST), .text = "Chat"},
           with_pads(with_face(btn(S3, TX), Face::Ab, 13), 6, 6, 2, 2));
  out.rect({.name = "Rect 132", .x = 1408, .y = 546, .w = 24, .h = 22, .r = 6, .hit = TGL(CLOSED, LIST)}, plate(S3));
  out.tri({.name = "Tri 8"}, {Point2{1402, 542}, Point2{1414, 542}, Point2{1408, 551}}, TX);

  chat_layout(out, CHAT_OFF_NAMES);
  chat_layout(out, CHAT_ON_NAMES);
}

// Two states share one panel area: PE with saved cards and NP without. The section is opened with
// no tags because each row names its state. All plates are added before the texts, so captions are
// drawn on top.
void payment_methods_menu(Layout& out) {
  const TextList PE = {"Payment Methods: payment exists"}, NP = {"Payment Methods: no payment exists"};
  const TextList BOTH = {"Payment Methods: payment exists", "Payment Methods: no payment exists"};
  const TextList PROFILE = {"Profile"};
  out.section({});
  out.rect({.name = "Rect 87", .x = 408, .y = 876, .w = 668, .h = 320, .r = 16, .tags = PE}, panel(S1));
  out.rect({.name = "Rect 84", .x = 408, .y = 876, .w = 668, .h = 320, .r = 16, .tags = NP}, panel(S1));
  const char* slots[] = {"Rect 75", "Rect 77", "Rect 88"};
  // Slot k is centred at 804 + 60k with a height of 52, giving y 778 to 830, 838 to 890 and 898 to
  // 950. The loops for brand, card type and number use the same step of 60 and must change with
  // it.
  for (int k = 0; k < 3; ++k) {
    RectLook look = card(k == 0 ? S2 : S3);
    look.gaps = {4};
    out.rect({.name = slots[k], .x = 408, .y = 804.0 + 60 * k, .w = 620, .h = 52, .r = 10, .tags = PE, .hit = H()}, look);
  }
  out.rect({.name = "Add Card Plate PE", .x = 188, .y = 992, .w = 180, .h = 44, .r = 10, .tags = PE}, plate(S3));
  // The same panel also shows on the Profile page, where .hide = PROFILE takes this plate, the Buy
  // plate and the heading away: there is no purchase to go back to or finish there.
  out.rect({.name = "Back 2 Plate", .x = 448, .y = 992, .w = 120, .h = 44, .r = 10, .tags = PE, .hide = PROFILE,
            .hit = H()},
           plate(S2));
  out.rect({.name = "Buy Plate", .x = 618, .y = 992, .w = 200, .h = 44, .r = 10, .tags = PE, .hide = PROFILE, .hit = H()},
           plate(ACC));
  out.rect({.name = "Add Card Plate NP", .x = 408, .y = 912, .w = 220, .h = 48, .r = 10, .tags = NP}, plate(ACC));
  out.rect({.name = "Back Plate", .x = 408, .y = 993, .w = 140, .h = 44, .r = 10, .tags = NP, .hide = PROFILE,
            .hit = H()},
           plate(S2));
  out.text({.name = "Choose a payment method", .x = 408, .y = 748, .tags = BOTH, .hide = PROFILE, .hit = H(),
            .text = "Choose a payment method"},
           lbl(Face::L, 22, TX));
  // Names and texts are parallel arrays, since two slots show the same brand and the names must
  // still tell them apart.
  const char* brands[] = {"Visa 2", "Mastercard 2", "Mastercard 3"};
  const char* brand_texts[] = {"Visa", "Mastercard", "Mastercard"};
  for (int k = 0; k < 3; ++k) {
    out.text({.name = brands[k], .x = 176, .y = 794.0 + 60 * k, .tags = PE, .hit = H(), .text = brand_texts[k]},
             lbl(Face::L, 18, TX));
  }
  const char* types[] = {"Debit Card: 2", "Credit Card: 2", "Credit Card: 3"};
  const char* type_texts[] = {"Debit Card:", "Credit Card:", "Credit Card:"};
  for (int k = 0; k < 3; ++k) {
    out.text({.name = types[k], .x = 176, .y = 818.0 + 60 * k, .tags = PE, .hit = H(), .text = type_texts[k]},
             lbl(Face::A, 13, TX2));
  }
  for (int k = 0; k < 3; ++k) {
    // Gives the names ending in 3, 4 and 5. The plain name and those ending in 2 and 6 are in
    // parked_names, and 7 and 8 belong to payment_form, so another slot here would collide with
    // the parked 6. The shown text has two spaces before the digits, the name one.
    out.text({.name = "**** **** **** 1234 " + std::to_string(k + 3), .x = 430, .y = 806.0 + 60 * k, .tags = PE,
              .hit = H(), .text = "**** **** ****  1234"},
             lbl(Face::A, 16, TX));
  }
  out.text({.name = "Default 2", .x = 650, .y = 806, .tags = PE, .hit = H(), .text = "Default"}, lbl(Face::Ab, 13, ACC));
  cap_text(out, {"Add payment method 2", 188, 992, 180, 44, "+ Add card", TX}, PE);
  cap_text(out, {"Back 2", 448, 992, 120, 44, "Back", TX}, PE);
  // The object name and the caption differ: look-ups use "Purchase Game" while the user reads
  // "Download Game". Rewording the button should touch the text and leave the name.
  cap_text(out, {"Purchase Game", 618, 992, 200, 44, "Download Game", DK}, PE);
  out.text({.name = "No Cards Text", .x = 408, .y = 812, .tags = NP, .text = "No saved cards yet"}, lbl(Face::L, 20, TX));
  out.text({.name = "No Cards Sub", .x = 408, .y = 844, .tags = NP, .text = "Add a demo card to continue."},
           lbl(Face::A, 14, TX2));
  cap_text(out, {"Add payment method 4", 408, 912, 220, 48, "+ Add card", DK}, NP);
  cap_text(out, {"Back", 408, 993, 140, 44, "Back", TX}, NP);
}

void purchase_complete(Layout& out) {
  out.section({"Purchase Complete"});
  out.rect({.name = "Complete Panel", .x = 750, .y = 560, .w = 520, .h = 300, .r = 16}, panel(S1));
  // A radius of 28 on a 56 unit square makes a circle. The two tick strokes are added later so
  // that they lie on it, and they share the point 746, 481, where the corner of the tick closes.
  out.rect({.name = "Complete Icon", .x = 750, .y = 470, .w = 56, .h = 56, .r = 28}, plate(ACC));
  out.rect({.name = "Go Library Plate", .x = 660, .y = 640, .w = 190, .h = 48, .r = 10}, plate(ACC));
  out.rect({.name = "Close Plate", .x = 850, .y = 640, .w = 150, .h = 48, .r = 10}, plate(S3));
  out.line({.name = "Complete Tick A"}, 736, 471, 746, 481, DK, 4);
  out.line({.name = "Complete Tick B"}, 746, 481, 764, 461, DK, 4);
  out.text({.name = "Purchase complete", .x = 750, .y = 530, .text = "Download complete"}, lbl(Face::L, 26, TX));
  out.text({.name = "Find it in Library.", .x = 750, .y = 566, .text = "Find it in Library."}, lbl(Face::A, 16, TX2));
  cap_text(out, {"Go to Library", 660, 640, 190, 48, "Go to Library", DK}, out.section_tags());
  cap_text(out, {"Purchase Close", 850, 640, 150, 48, "Close", TX}, out.section_tags());
}

// Four conditions share one place: adding a card from a purchase or from Profile, and editing the
// default or a secondary card. ADD and EDIT tag what both variants have in common, while AP, AF,
// ED and ES tag what differs.
void payment_form(Layout& out) {
  const TextList AP = {"Add Payment Method: Purchase"}, AF = {"Add Payment Method: Profile"};
  const TextList ED = {"Edit Payment Method: Default"}, ES = {"Edit Payment Method: Secondary"};
  const TextList ADD = {AP[0], AF[0]}, EDIT = {ED[0], ES[0]};
  out.section({});
  out.rect({.name = "PayAdd Panel", .x = 750, .y = 560, .w = 520, .h = 360, .r = 16, .tags = ADD}, panel(S1));
  out.rect({.name = "PayAdd Card Plate", .x = 750, .y = 500, .w = 440, .h = 76, .r = 12, .tags = ADD}, plate(S2));
  out.rect({.name = "Continue Plate", .x = 750, .y = 624, .w = 300, .h = 52, .r = 10, .tags = ADD}, plate(ACC));
  out.text({.name = "PayAdd Title", .x = 750, .y = 420, .tags = ADD, .text = "Add a payment method"},
           lbl(Face::L, 24, TX));
  // The card label exists twice at the same place, once for each way into the form, so each has
  // its own name to look up. The Cancel buttons are doubled in the same way.
  cap_text(out, {"PayAdd Card Label Purchase", 750, 500, 440, 76, "Visa  ···· 4242", TX, Face::L, 22},
           AP);
  cap_text(out, {"PayAdd Card Label Profile", 750, 500, 440, 76, "Visa  ···· 4242", TX, Face::L, 22},
           AF);
  out.text({.name = "PayAdd Hint", .x = 750, .y = 560, .tags = ADD,
            .text = "Demo card: press it to switch. No card number is taken."},
           lbl(Face::A, 13, TX2));
  cap_text(out, {"Continue with Stripe", 750, 624, 300, 52, "Continue with Stripe", DK, Face::L, 18}, ADD);
  cap_text(out, {"PayAdd Cancel Purchase", 750, 688, 160, 36, "Cancel", TX2, Face::A, 16}, AP);
  cap_text(out, {"PayAdd Cancel Profile", 750, 688, 160, 36, "Cancel", TX2, Face::A, 16}, AF);

  out.rect({.name = "PayEdit Panel", .x = 750, .y = 560, .w = 520, .h = 360, .r = 16, .tags = EDIT}, panel(S1));
  out.rect({.name = "PayEdit Card Plate", .x = 750, .y = 504, .w = 440, .h = 92, .r = 12, .tags = EDIT}, plate(S2));
  out.rect({.name = "Delete Plate", .x = 660, .y = 620, .w = 180, .h = 48, .r = 10, .tags = ED}, plate(ERR));
  out.rect({.name = "Close 2 Plate", .x = 840, .y = 620, .w = 150, .h = 48, .r = 10, .tags = ED}, plate(S3));
  // A secondary card has one action more, so its layout is taller: Make default covers y 588 to
  // 636 and the Delete and Close row 654 to 698. The default card's single row is centred at y 620
  // instead.
  out.rect({.name = "Make Default Plate", .x = 750, .y = 612, .w = 300, .h = 48, .r = 10, .tags = ES}, plate(ACC));
  out.rect({.name = "Delete 2 Plate", .x = 660, .y = 676, .w = 180, .h = 44, .r = 10, .tags = ES}, plate(ERR));
  out.rect({.name = "Close 3 Plate", .x = 840, .y = 676, .w = 150, .h = 44, .r = 10, .tags = ES}, plate(S3));
  out.text({.name = "PayEdit Title", .x = 750, .y = 420, .tags = EDIT, .text = "Card details"}, lbl(Face::L, 24, TX));
  struct CardText {
    const char* name;
    double x, y;
    const char* text;
    TextLook look;
  };
  const CardText card0[] = {{"Visa 3", 616, 486, "Visa", lbl(Face::L, 20, TX)},
                            {"Debit Card: 3", 616, 518, "Debit Card:", lbl(Face::A, 13, TX2)},
                            {"**** **** **** 1234 7", 800, 504, "**** **** ****  1234", lbl(Face::A, 16, TX)},
                            {"Default 3", 920, 486, "Default", lbl(Face::Ab, 13, ACC)}};
  for (const CardText& c : card0) out.text({.name = c.name, .x = c.x, .y = c.y, .tags = ED, .text = c.text}, c.look);
  // The same three texts as card0 under their own names, without the "Default" mark, as these rows
  // show for a card that is not the default.
  const CardText edited[] = {{"Visa 4", 616, 486, "Visa", lbl(Face::L, 20, TX)},
                             {"Debit Card: 4", 616, 518, "Debit Card:", lbl(Face::A, 13, TX2)},
                             {"**** **** **** 1234 8", 800, 504, "**** **** ****  1234", lbl(Face::A, 16, TX)}};
  for (const CardText& c : edited) out.text({.name = c.name, .x = c.x, .y = c.y, .tags = ES, .text = c.text}, c.look);
  cap_text(out, {"Delete", 660, 620, 180, 48, "Delete card", TX}, ED);
  cap_text(out, {"Close 2", 840, 620, 150, 48, "Close", TX}, ED);
  cap_text(out, {"Make Default", 750, 612, 300, 48, "Make default", DK}, ES);
  cap_text(out, {"Delete 2", 660, 676, 180, 44, "Delete card", TX}, ES);
  cap_text(out, {"Close 3", 840, 676, 150, 44, "Close", TX}, ES);
}

void dialogs(Layout& out) {
  // Purchase confirmation, in the one confirmation style. Its dim is authored hidden: the client's
  // front pass draws every object of this dialog opaque, and an opaque dim would black out the window.
  out.section({"Purchase: Are you Sure"});
  confirm_dim(out, "Purchase Sure Dim", 0);
  out.rect(confirm_panel_row("Rect 172"), panel(S1));
  out.text(confirm_title_row("Are you sure?"), CONFIRM_TITLE);
  // The screens write what is being confirmed here: the game and its price, or the profile change.
  out.text({.name = "Are you sure? Detail", .x = CONFIRM_X, .y = CONFIRM_SUB_Y, .text = "Please confirm to continue."},
           CONFIRM_SUB);
  // Yes and No are single textboxes with their own fill here, so there is no plate to add first,
  // unlike in the Events dialog below.
  out.text(confirm_button_row("Yes", CONFIRM_YES_X, "Yes"), confirm_button(ACC, DK));
  out.text(confirm_button_row("No", CONFIRM_NO_X, "No"), confirm_button(S3, TX));

  // Password change.
  out.section({"Change Password"});
  // The password dialog keeps its own, stronger dim of 0.55 and its own panel size, so changes to
  // the CONFIRM_ constants do not reach it.
  out.rect({.name = "CP Dim", .x = 750, .y = 560, .w = 1400, .h = 1000, .r = 24, .transparency = 0.55}, plate(K));
  out.rect({.name = "CP Panel", .x = 750, .y = 560, .w = 520, .h = 480, .r = 16}, panel(S1));
  out.rect({.name = "Rect 168", .x = 982, .y = 352, .w = 32, .h = 32, .r = 8, .hit = H()}, plate(S2));
  const char* fields[] = {"Rect 169", "Rect 170", "Rect 171"};
  // Fields stand at y 440, 524 and 608. The labels use the same step of 84 from 406, which puts
  // each one 34 above its field.
  for (int k = 0; k < 3; ++k) {
    out.rect({.name = fields[k], .x = 750, .y = 440.0 + 84 * k, .w = 456, .h = 44, .r = 8, .hit = H()}, in_box());
  }
  out.rect({.name = "CP Submit Plate", .x = 750, .y = 738, .w = 456, .h = 48, .r = 10}, plate(ACC));
  out.text({.name = "CP Title", .x = 750, .y = 364, .text = "Change password"}, lbl(Face::L, 24, TX));
  const std::pair<const char*, const char*> labels[] = {{"CP Label Current", "Current password"},
                                                        {"CP Label New", "New password"},
                                                        {"CP Label Repeat", "Repeat new password"}};
  for (int k = 0; k < 3; ++k) {
    out.text({.name = labels[k].first, .x = 522, .y = 406.0 + 84 * k, .left = true, .text = labels[k].second},
             lbl(Face::Ab, 14, TX2));
  }
  // Each error has its own condition and its own line, 650 and 670, so the two do not overlap if
  // both are on. They fit between the last field, which ends at y 630, and the button, which
  // begins at 714.
  out.text({.name = "CP Error Wrong", .x = 750, .y = 650, .tags = TextList{"Wrong password"}, .text = "Wrong password"},
           lbl(Face::Ab, 14, ERR));
  out.text({.name = "CP Error Match", .x = 750, .y = 670, .tags = TextList{"Passwords Dont Match"},
            .text = "Passwords don't match"},
           lbl(Face::Ab, 14, ERR));
  cap_text(out, {"Change Password 2", 750, 738, 456, 48, "Update password", DK, Face::L, 18}, out.section_tags());
  out.line({.name = "CP Close A"}, 974, 344, 990, 360, TX, 2);
  out.line({.name = "CP Close B"}, 974, 360, 990, 344, TX, 2);

  // Events confirmation. The client draws "Rect 185" before the rest of the dialog, so the same
  // panel is drawn once more above the dim.
  out.section({"Events: Are you Sure?"});
  confirm_dim(out, "Events Sure Dim", CONFIRM_DIM);
  out.rect(confirm_panel_row("Rect 185"), panel(S1));
  // Passes false because "Rect 185", at the same place, already carries the hitbox.
  out.rect(confirm_panel_row("Events Sure Panel", false), panel(S1));
  out.rect(confirm_plate_row("Yes 2 Plate", CONFIRM_YES_X), plate(ACC));
  out.rect(confirm_plate_row("No 2 Plate", CONFIRM_NO_X), plate(S3));
  out.text(confirm_title_row("Are you Sure?"), CONFIRM_TITLE);
  out.text({.name = "Events Sure Sub", .x = CONFIRM_X, .y = CONFIRM_SUB_Y, .text = "Please confirm to continue."},
           CONFIRM_SUB);
  // The box repeats the constants behind confirm_plate_row, and size 18 matches confirm_button, so
  // this plate and cap pair looks like the one-piece buttons of the purchase dialog.
  cap_text(out, {"Yes 2", CONFIRM_YES_X, CONFIRM_BUTTON_Y, CONFIRM_BUTTON_W, CONFIRM_BUTTON_H, "Yes", DK, Face::L, 18},
           out.section_tags());
  cap_text(out, {"No 2", CONFIRM_NO_X, CONFIRM_BUTTON_Y, CONFIRM_BUTTON_W, CONFIRM_BUTTON_H, "No", TX, Face::L, 18},
           out.section_tags());

  // Friends dialogs, authored for their look at the places the client puts them. The delete
  // confirmation is the same dialog as the two above; removing a friend is the destructive choice.
  out.section({"Friends: Delete Confirm"});
  confirm_dim(out, "Friends Delete Dim", CONFIRM_DIM);
  out.rect(confirm_panel_row("Friends Delete Panel", false), panel(S1));
  out.text(confirm_title_row("Are you Sure"), CONFIRM_TITLE);
  out.text({.name = "Friends Delete Sub", .x = CONFIRM_X, .y = CONFIRM_SUB_Y,
            .text = "They will be removed from your friends."},
           CONFIRM_SUB);
  // Both buttons are made without hitboxes, and the accepting one is filled with ERR where the
  // other confirmations use ACC.
  out.text(confirm_button_row("Delete Yes", CONFIRM_YES_X, "Yes", false), confirm_button(ERR, TX));
  out.text(confirm_button_row("Delete No", CONFIRM_NO_X, "No", false), confirm_button(S3, TX));

  // The incoming request: its minimise chip belongs inside its top right corner.
  TextLook dialog_btn{.face = Face::L, .size = 16, .color = TX, .border = true, .fill = true, .rect_width = 1,
                      .pads = {8, 8, 4, 4}, .pads_given = true};
  out.section({"Friends: Incoming Request"});
  out.rect({.name = "Friends Incoming Panel", .x = INCOMING_X, .y = INCOMING_Y, .w = INCOMING_W, .h = INCOMING_H,
            .r = 12},
           panel(S1));
  out.text({.name = "Friend Request Title", .x = INCOMING_X, .y = INCOMING_Y - 24, .text = "Friend request"},
           lbl(Face::Ab, 16, TX));
  dialog_btn.rect_layers = {solid(ACC)};
  dialog_btn.color = DK;
  out.text({.name = "Request Accept", .x = INCOMING_X - INCOMING_BUTTON_DX, .y = INCOMING_Y + 24,
            .w = INCOMING_BUTTON_W, .h = INCOMING_BUTTON_H, .r = 8, .text = "Accept"},
           dialog_btn);
  dialog_btn.rect_layers = {solid(S3)};
  dialog_btn.color = TX;
  out.text({.name = "Request Decline", .x = INCOMING_X + INCOMING_BUTTON_DX, .y = INCOMING_Y + 24,
            .w = INCOMING_BUTTON_W, .h = INCOMING_BUTTON_H, .r = 8, .text = "Decline"},
           dialog_btn);
}

// Keeps these names findable without showing them. The "Parked" condition starts inactive,
// transparency 0 hides the objects, and y 1400 lies below the window's lower edge at 1060.
void parked_names(Layout& out) {
  out.section({"Parked"});
  const char* names[] = {
      // second sign-in boxes and in-box glyphs; the older close button
      "Rect 70", "Rect 72", "******** 2", "******** 3", "******** 4", "X",
      // profile placeholders and the older payment mock-up
      "[Display Name]", "[Username]", "[email address]", "Referral Code Val", "Debit Card:", "Credit Card:",
      "Mastercard 4", "Credit Card: 4", "Pay Method Box", "Add payment method", "**** **** **** 1234",
      "Payment Information:", "**** **** **** 1234 2", "**** **** **** 1234 6", "Visa", "Default", "Mastercard",
      "Rect 50", "Rect 51", "Rect 89",
      // alternate names of controls the layout has under another name
      "Log Out 2", "Log Out 3", "Profile Nav", "Purchase Back", "Purchase Cancel", "Close", "Purchase Go Library",
      "Purchase Add Method", "Pay Add", "Purchase Confirm", "Confirm", "PayAdd Continue Purchase",
      "PayAdd Continue Profile", "PayEdit Delete", "PayEdit Close", "Create Tournament 2", "Match Primary",
      "Match Bracket", "Match Open Game", "Match Reopen",
      // inputs nothing reads
      "Purchase Last4", "Friends Query", "Friends Add Query", "Friends Search Query", "Friends Add Query Ph",
      "Friends Search Query Ph", "Rect 125", "Chat Input",
      // older chat objects, older detail arrows
      "Chat", "Chat 3", "Chat Space 1", "Rect 119", "Rect 120", "Rect 121", "Rect 122", "Rect 129", "Rect 130",
      "Tri 15", "Tri 16", "Tri 17", "Tri 18", "Tri 19", "Tri 20", "Bracket Limit",
      // launch buttons that would skip the confirmation
      "Play Game 3", "Play Game 4", "Play Game (Tavlo)", "Play Game (Stakkor)"};
  for (const char* name : names) {
    const std::string_view n = name;
    // The kind follows from the name: "Rect 70" becomes a rectangle, "Tri 15" a triangle, and a
    // name that matches no test stays a textbox. "Pay Method Box" and "Bracket Limit" are tested
    // in full because no prefix gives their kind away.
    std::string_view kind = model::KIND_TEXTBOX;
    if (n.starts_with("Rect ") || n == "Pay Method Box") kind = model::KIND_RECTANGLE;
    if (n.starts_with("Tri ")) kind = model::KIND_TRIANGLE;
    if (n == "Bracket Limit") kind = model::KIND_GENERIC;
    // A parked textbox shows its own name as text; other kinds get the plain word "Text".
    out.plain({.name = name, .x = 750, .y = 1400, .text = kind == model::KIND_TEXTBOX ? name : "Text",
               .transparency = 0},
              kind);
  }
}

}  // namespace morlo::client_ui::detail
