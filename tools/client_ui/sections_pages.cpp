// tools/client_ui/sections_pages.cpp — the conditions, the window chrome and the top bar, and the
// pages reached from the tabs: sign-in and registration, Home, Store and Free Games, the two game
// pages, Library, Profile and Settings.
#include <string>

#include "tools/client_ui/sections.h"

namespace morlo::client_ui::detail {

namespace {

// Used in two opposite ways: as tags for what belongs to the signed-out pages, and as .hide for
// the parts of the top bar that must not show there.
const TextList AUTH = {"Login", "Register"};

// The description's box on a game page's About card (x 74-850, y 736-976): 24 in from the card's
// left edge like the heading above it, from 24 under the heading's row to 24 above the card's end.
constexpr double ABOUT_LEFT = 98, ABOUT_TOP = 796, ABOUT_W = 728, ABOUT_H = 156;

}  // namespace

// Adds every condition name to the state, where the sections' tags refer to them. A tag must
// repeat the name exactly, and the spellings are uneven: "Events: Are you Sure?" has a question
// mark and "Purchase: Are you Sure" has none. A second call would append the whole list again.
void add_conditions(model::EditorState& state) {
  const char* names[] = {
      // pages
      "Home", "Store", "Library", "Profile", "Settings", "Free Games", "Game: 3D Tavlo", "Game: 3D Stakkor",
      "Events Base", "Events: Create", "Events: Are you Sure?", "Events: Detail", "Events: Match",
      "Events: Results", "Events: Bracket 16", "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128",
      // signed-out pages
      "Login", "Register",
      // Friends/Chat modes
      "Friends List", "Chat: Friends On", "Chat: Friends Off", "Friends, Chat closed",
      // friends dialogs
      "Friends: Delete Confirm", "Friends: Incoming Request",
      // password change
      "Change Password", "Wrong password", "Passwords Dont Match",
      // purchase and payment
      "Payment Methods: no payment exists", "Payment Methods: payment exists", "Purchase Complete",
      "Purchase: Are you Sure", "Add Payment Method: Purchase", "Add Payment Method: Profile",
      "Edit Payment Method: Default", "Edit Payment Method: Secondary",
      // update banner
      "New Update", "Update Available", "Hover Update Now", "Hover Update",
      // never switched
      "Parked"};
  for (const char* name : names) {
    // The client starts on the sign-in page: only "Login" is active. "Friends, Chat closed" starts
    // off as well, so the dock's launchers stay away until it is switched on. The string_view
    // makes this a comparison of characters, where two const char* would compare addresses.
    state.conditions.push_back({.name = name, .active = std::string_view(name) == "Login"});
  }
}

// Adds what lies behind and above the pages. The window plate comes first because later objects
// are drawn over it, then the bar, the window buttons, the tabs, their highlighted twins and the
// update banner.
void chrome_and_top_bar(Layout& out) {
  out.section({});
  // The window covers x 50 to 1450 and y 60 to 1060. Positions elsewhere are given in the same
  // coordinates, so page content starts at 74 and ends at 1426, 24 inside each side.
  out.rect({.name = "Client", .x = 750, .y = 560, .w = 1400, .h = 1000, .r = 24}, plate(BG));
  // The bar covers y 60 to 140, and the rule after it is drawn along its lower edge.
  out.rect({.name = "Rect 65", .x = 750, .y = 100, .w = 1400, .h = 80}, plate(S1));
  out.line({.name = "Top Bar Rule"}, 50, 140, 1450, 140, K, 1);
  // The three window buttons are 32 wide and 36 apart. Their hitboxes are on these plates; the
  // dash, square and cross added afterwards are drawn around the same centres, 1338, 1374 and
  // 1410, and must move with them.
  out.rect({.name = "Rect 61", .x = 1338, .y = 100, .w = 32, .h = 32, .r = 8, .hit = H()}, plate(S2));
  out.rect({.name = "Rect 60", .x = 1374, .y = 100, .w = 32, .h = 32, .r = 8, .hit = H()}, plate(S2));
  out.rect({.name = "Rect 59", .x = 1410, .y = 100, .w = 32, .h = 32, .r = 8, .hit = H()}, plate(S2));
  out.rect({.name = "Rect 64", .x = 1374, .y = 100, .w = 12, .h = 12, .r = 2}, ring(TX, 2));
  out.line({.name = "Line 7"}, 1332, 100, 1344, 100, TX, 2);
  out.line({.name = "Line 5"}, 1404, 94, 1416, 106, TX, 2);
  out.line({.name = "Line 6"}, 1404, 106, 1416, 94, TX, 2);
  // The brand exists twice at one place. This one leads to Profile and is hidden on the signed-out
  // pages, where "Auth Brand" takes over without a link, since there is no profile to open yet.
  out.text({.name = "Client Name", .x = 74, .y = 100, .left = true, .hide = AUTH, .hit = NAV("Profile"),
            .text = "Morlo"},
           lbl(Face::L, 32, ACC));
  out.text({.name = "Auth Brand", .x = 74, .y = 100, .left = true, .tags = AUTH, .text = "Morlo"},
           lbl(Face::L, 32, ACC));

  struct Tab {
    const char* name;
    double x, w;
    const char* text;
    const char* page;
  };
  // Name, caption and page can differ: the "Events" tab opens "Events Base", and "Free Games Nav"
  // leaves the name "Free Games" to a button on Home. Neighbouring tabs are 8 units apart; Home,
  // for example, ends at x 292 and Store begins at 300.
  const Tab tabs[] = {{"Home", 244, 96, "Home", "Home"},
                      {"Store", 348, 96, "Store", "Store"},
                      {"Free Games Nav", 472, 136, "Free Games", "Free Games"},
                      {"Library", 600, 104, "Library", "Library"},
                      {"Events", 710, 100, "Events", "Events Base"},
                      {"Profile", 1140, 100, "Profile", "Profile"},
                      {"Settings", 1254, 112, "Settings", "Settings"}};
  for (const Tab& t : tabs) {
    out.text({.name = t.name, .x = t.x, .y = 100, .w = t.w, .h = 40, .r = 10, .hide = AUTH, .hit = NAV(t.page),
              .text = t.text},
             tab());
  }
  struct Twin {
    const char* name;
    double x, w;
    const char* text;
    TextList tags;
    const char* page;  // null: no hitbox
  };
  // A twin is the highlighted form of a tab and covers it while one of its tags is active, so its
  // x and w must equal the tab's. Store's twin also lights on both game pages, which are reached
  // from the store and have no tab of their own.
  const Twin twins[] = {
      {"Home 3", 244, 96, "Home", {"Home"}, "Home"},
      {"Store Dark", 348, 96, "Store", {"Store", "Game: 3D Tavlo", "Game: 3D Stakkor"}, "Store"},
      {"Library 2", 600, 104, "Library", {"Library"}, "Library"},
      {"Events 4", 710, 100, "Events", EVENT_PAGES, "Events Base"},
      {"Settings 2", 1254, 112, "Settings", {"Settings"}, "Settings"},
      {"Free Games Tab On", 472, 136, "Free Games", {"Free Games"}, nullptr},
      {"Profile Tab On", 1140, 100, "Profile", {"Profile"}, nullptr}};
  // Runs after the loop over tabs so that the twins lie on top. A null page gives the twin no
  // hitbox; testing it first also keeps a null pointer from reaching NAV.
  for (const Twin& t : twins) {
    out.text({.name = t.name, .x = t.x, .y = 100, .w = t.w, .h = 40, .r = 10, .tags = t.tags,
              .hit = t.page ? NAV(t.page) : no_hit(), .text = t.text},
             twin());
  }

  // The banner covers x 780 to 1070, which leaves 20 units to the Events tab on its left and to
  // the Profile tab on its right. A wider tab or a longer text uses up that room.
  const TextList banner = {"New Update"};
  RectLook banner_look = card(S2);
  banner_look.layers = {solid(AMB), solid(S2)};
  out.rect({.name = "Update Banner Bg", .x = 925, .y = 100, .w = 290, .h = 40, .r = 20, .tags = banner}, banner_look);
  out.text({.name = "Update Available!", .x = 852, .y = 100, .tags = banner, .text = "Update available"},
           lbl(Face::Ab, 14, AMB));
  out.text({.name = "Update Now", .x = 1006, .y = 100, .w = 112, .h = 30, .r = 15, .tags = banner, .hit = H(),
            .text = "Update now"},
           with_face(btn(AMB, DK), Face::L, 16));
  // The hover form of the button above: the same box in AMB2 under a condition of its own, added
  // later so that it covers the normal one. It has no hitbox, so the press still belongs to
  // "Update Now".
  out.text({.name = "Update Now 2", .x = 1006, .y = 100, .w = 112, .h = 30, .r = 15, .tags = TextList{"Hover Update Now"},
            .text = "Update now"},
           with_face(btn(AMB2, DK), Face::L, 16));
}

// The hero on the right is added once for both signed-out pages. The section then changes to
// "Login" and to "Register" for the two cards, so each out.section call has to stay ahead of the
// rows it tags.
void sign_in_and_registration(Layout& out) {
  // Shared hero.
  out.section(AUTH);
  out.rect({.name = "Auth Hero Panel", .x = 1113, .y = 606, .w = 626, .h = 860, .r = 24},
           plate(fade(TAV, STK, FadeDirection::D)));
  // The tiles are turned in opposite directions and overlap slightly: unturned, A ends at x 1130
  // and B begins at 1118. B is added second and so lies in front.
  out.rect({.name = "Auth Tile A", .x = 1010, .y = 700, .w = 240, .h = 320, .r = 18, .rotation = 6}, card(TAV));
  out.rect({.name = "Auth Tile B", .x = 1228, .y = 740, .w = 220, .h = 300, .r = 18, .rotation = -8}, card(STK));
  out.text({.name = "Auth Hero Title", .x = 840, .y = 288, .left = true, .text = "Play together."},
           lbl(Face::L, 44, TX));
  out.text({.name = "Auth Hero Sub", .x = 840, .y = 340, .left = true,
            .text = "Two 3D classics, friends, chat and tournaments."},
           lbl(Face::A, 16, TX));
  // The labels repeat the centre and rotation of their tiles, so they turn with them. They follow
  // both tiles in the order, so neither tile can cover a label.
  out.text({.name = "Auth Tile A Label", .x = 1010, .y = 700, .text = "3D Tavlo", .rotation = 6}, lbl(Face::L, 24, TX));
  out.text({.name = "Auth Tile B Label", .x = 1228, .y = 740, .text = "3D Stakkor", .rotation = -8},
           lbl(Face::L, 24, TX));

  // Sign-in (card x 280-760, y 288-772). The client shows a refused sign-in centred at y 610, so that
  // line is the gap between the password field and the button: 17 above and 19 below its text.
  out.section({"Login"});
  out.rect({.name = "Login Card", .x = 520, .y = 530, .w = 480, .h = 484, .r = 16}, card(S1));
  out.text({.name = "Login Title", .x = 520, .y = 344, .text = "Sign in"}, lbl(Face::L, 32, TX));
  out.text({.name = "Login Sub", .x = 520, .y = 382, .text = "Welcome back to Morlo"}, lbl(Face::A, 16, TX2));
  out.text({.name = "Login User Label", .x = 304, .y = 434, .left = true, .text = "Username"},
           lbl(Face::Ab, 14, TX2));
  // Field and label are separate objects. The label is centred 34 above the field and starts at x
  // 304, the field's left edge (520 - 216), because .left makes x the left end of a text instead
  // of its centre.
  out.rect({.name = "Rect 66", .x = 520, .y = 468, .w = 432, .h = 44, .r = 8, .hit = H()}, in_box());
  out.text({.name = "Login Pass Label", .x = 304, .y = 526, .left = true, .text = "Password"},
           lbl(Face::Ab, 14, TX2));
  out.rect({.name = "Rect 68", .x = 520, .y = 560, .w = 432, .h = 44, .r = 8, .hit = H()}, in_box());
  // Named "Login 4" but captioned "Sign in"; the name is what look-ups use. It covers y 640 to
  // 688, below the gap kept for the refusal line.
  out.text({.name = "Login 4", .x = 520, .y = 664, .w = 432, .h = 48, .r = 10, .hit = H(), .text = "Sign in"},
           with_face(btn(ACC, DK), Face::L, 20));
  // In these sections GO is given pages that have no tab, such as "Register" or a game page, and
  // NAV is given the pages of the tabs.
  out.text({.name = "Go Register", .x = 520, .y = 728, .w = 320, .h = 32, .hit = GO("Register"),
            .text = "New here? Create an account"},
           underlined(lbl(Face::A, 16, ACC)));

  // Registration (card x 280-760, y 176-896): field k at y 324 + 84k, its label 34 above it; the
  // title stands 56 under the card's top like "Sign in", 40 clear of the first label. A refused
  // registration shows centred at y 800, between the button and the link.
  out.section({"Register"});
  out.rect({.name = "Register Card", .x = 520, .y = 536, .w = 480, .h = 720, .r = 16}, card(S1));
  // boxes, labels and label_texts are parallel: entry k of each describes the same field. Both
  // loops use the literal 5, so a sixth field means changing the three arrays, both loops and the
  // button below, which starts 30 units under the last box.
  const char* boxes[] = {"Reg Email Box", "Reg User Box", "Reg Name Box", "Reg Pass Box", "Reg Referral Box"};
  const char* labels[] = {"Reg Label Email", "Reg Label User", "Reg Label Name", "Reg Label Pass",
                          "Reg Label Referral"};
  const char* label_texts[] = {"Email", "Username", "Display name", "Password", "Referral code (optional)"};
  for (int k = 0; k < 5; ++k) {
    out.rect({.name = boxes[k], .x = 520, .y = 324.0 + 84 * k, .w = 432, .h = 44, .r = 8, .hit = H()}, in_box());
  }
  out.text({.name = "Register Title", .x = 520, .y = 232, .text = "Create account"}, lbl(Face::L, 32, TX));
  // A second loop, so that every box precedes the title and the labels in object order. For k = 4
  // the label comes to 324 + 336 - 34 = 626, above the box centred at 660.
  for (int k = 0; k < 5; ++k) {
    out.text({.name = labels[k], .x = 304, .y = 324.0 + 84 * k - 34, .left = true, .text = label_texts[k]},
             lbl(Face::Ab, 14, TX2));
  }
  out.text({.name = "Register 5", .x = 520, .y = 736, .w = 432, .h = 48, .r = 10, .hit = H(), .text = "Create account"},
           with_face(btn(ACC, DK), Face::L, 20));
  out.text({.name = "Go Login", .x = 520, .y = 852, .w = 340, .h = 32, .hit = GO("Login"),
            .text = "Already have an account? Sign in"},
           underlined(lbl(Face::A, 16, ACC)));
}

// Adds the promo, the two game cards and the tournament strip, plates first and texts after. The
// two columns mirror each other: each object of the right-hand game card stands 688 units from its
// partner.
void home(Layout& out) {
  out.section({"Home"});
  RectLook promo = card(S1);
  promo.layers = {solid(K), fade(TAV, STK, FadeDirection::D)};
  out.rect({.name = "Home Promo", .x = 750, .y = 364, .w = 1352, .h = 192, .r = 16}, promo);
  out.rect({.name = "Home Card Tavlo", .x = 406, .y = 624, .w = 664, .h = 280, .r = 16}, card(S1));
  out.rect({.name = "Home Card Stakkor", .x = 1094, .y = 624, .w = 664, .h = 280, .r = 16}, card(S1));
  // The picture is 400 x 225, a 16:9 shape, and starts at x 90, 16 inside the card. The card's
  // texts start at 510, 20 units after the picture ends.
  out.rect({.name = "Tavlo 3D Img Home", .x = 290, .y = 624, .w = 400, .h = 225, .hit = GO("Game: 3D Tavlo")},
           plate(S2));
  out.rect({.name = "Stakkor 3D Img Home", .x = 978, .y = 624, .w = 400, .h = 225, .hit = GO("Game: 3D Stakkor")},
           plate(S2));
  // The strip's outline and both scroll rectangles are drawn in BG, the colour of the window plate
  // behind them, so they hold their places without being seen against the page.
  out.rect({.name = "Events Rect", .x = 750, .y = 904, .w = 1352, .h = 144, .r = 12}, ring(BG, 1));
  out.rect({.name = "Scroll Rect", .x = 1410, .y = 904, .w = 8, .h = 128, .r = 4}, plate(BG));
  out.rect({.name = "Rect 190", .x = 1410, .y = 904, .w = 8, .h = 128, .r = 4}, plate(BG));
  // The tournament cards are 640 wide and 664 apart, which leaves a gap of 24. Their texts further
  // down use the same step: 290 becomes 954 and 630 becomes 1294.
  out.rect({.name = "Rect 188", .x = 410, .y = 890, .w = 640, .h = 88, .r = 12}, card(S1));
  out.rect({.name = "Rect 189", .x = 1074, .y = 890, .w = 640, .h = 88, .r = 12}, card(S1));
  out.text({.name = "Home 2", .x = 74, .y = 208, .left = true, .hit = NAV("Home"), .text = "Home"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Home Sub", .x = 74, .y = 244, .left = true, .text = "Pick up where you left off"},
           lbl(Face::A, 16, TX2));
  out.text({.name = "Home Promo Title", .x = 106, .y = 336, .left = true, .text = "Discover new games"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Home Promo Sub", .x = 106, .y = 380, .left = true, .text = "Free to play, made for friends"},
           lbl(Face::A, 16, TX));
  out.text({.name = "Store 2", .x = 1262, .y = 334, .w = 260, .h = 48, .r = 10, .hit = NAV("Store"),
            .text = "Browse Store"},
           btn(ACC, DK));
  // This button owns the plain name "Free Games", which is also the name of the condition it leads
  // to. The object name and the condition are separate things here, although they are spelled
  // alike.
  out.text({.name = "Free Games", .x = 1262, .y = 398, .w = 260, .h = 40, .r = 10, .hit = NAV("Free Games"),
            .text = "Free Games"},
           ghost(TX));
  struct Game {
    const char* cap;
    const char* meta;
    const char* line;
    const char* view;
    double x, view_x;
    const char* title;
    const char* meta_text;
    const char* line_text;
    const char* page;
  };
  // view_x is the centre of a 160 wide button, while x is the left edge of the texts. 590 - 80 =
  // 510 and 1278 - 80 = 1198, so the button lines up with the text above it, and the two values
  // must move together.
  const Game games[] = {{"Home Cap Tavlo", "Home Meta Tavlo", "Home Line Tavlo", "Home View Tavlo", 510, 590,
                         "3D Tavlo", "Board game · 1–2 players", "Tutorial, solo and online",
                         "Game: 3D Tavlo"},
                        {"Home Cap Stakkor", "Home Meta Stakkor", "Home Line Stakkor", "Home View Stakkor", 1198,
                         1278, "3D Stakkor", "Puzzle · solo and online", "Clear layers and score",
                         "Game: 3D Stakkor"}};
  for (const Game& g : games) {
    out.text({.name = g.cap, .x = g.x, .y = 552, .left = true, .text = g.title}, lbl(Face::L, 24, TX));
    out.text({.name = g.meta, .x = g.x, .y = 586, .left = true, .text = g.meta_text}, lbl(Face::A, 14, TX2));
    out.text({.name = g.line, .x = g.x, .y = 614, .left = true, .text = g.line_text}, lbl(Face::A, 14, TX2));
    out.text({.name = g.view, .x = g.view_x, .y = 712, .w = 160, .h = 40, .r = 10, .hit = GO(g.page),
              .text = "View game"},
             ghost(TX));
  }
  out.text({.name = "Events 3", .x = 74, .y = 804, .left = true, .hit = NAV("Events Base"),
            .text = "Upcoming tournaments ›"},
           lbl(Face::L, 24, TX));
  // The template card and the second card that marks column 2.
  out.text({.name = "Tournament: 3D Tavlo", .x = 290, .y = 876, .text = "Tournament: 3D Tavlo"}, lbl(Face::L, 20, TX));
  out.text({.name = "8/9/2026 12:00 pm", .x = 290, .y = 906, .text = "8/9/2026    12:00 pm"}, lbl(Face::A, 14, TX2));
  out.text({.name = "Entry Fee: $5 3", .x = 630, .y = 890, .w = 150, .h = 34, .r = 6, .text = "Entry:  Free"},
           chip(S2, ACC));
  out.text({.name = "Tournament: 3D Stakkor", .x = 954, .y = 876, .text = "Tournament: 3D Stakkor"},
           lbl(Face::L, 20, TX));
  out.text({.name = "8/9/2026 11:15 pm", .x = 954, .y = 906, .text = "8/9/2026    11:15 pm"}, lbl(Face::A, 14, TX2));
  out.text({.name = "Entry Fee: $10", .x = 1294, .y = 890, .w = 150, .h = 34, .r = 6, .text = "Entry:  $10"},
           chip(S2, ACC));
}

// The cards are tagged for both pages, so one set of objects serves Store and Free Games. Only the
// heads differ, and those rows carry the tag of their own page in place of the section's two.
void store_and_free_games(Layout& out) {
  // Game cards of both pages: the Tavlo object, then the Stakkor one 700 units further right.
  out.section({"Store", "Free Games"});
  const char* game_pages[] = {"Game: 3D Tavlo", "Game: 3D Stakkor"};
  // Each kind of object has its own loop over the two games, so both cards come before both
  // pictures, and the pictures before the texts. With g = 1 the card is centred at 1100 and covers
  // x 774 to 1426, ending on the page's right margin.
  for (int g = 0; g < 2; ++g) {
    out.rect({.name = g == 0 ? "Store Card Tavlo" : "Store Card Stakkor", .x = 400.0 + 700 * g, .y = 516, .w = 652,
              .h = 496, .r = 16},
             card(S1));
  }
  for (int g = 0; g < 2; ++g) {
    // The picture is 15 or 16 units inside the card on three sides and ends near y 632, which
    // leaves the lower part of the card to the name, the genre and the price.
    out.rect({.name = g == 0 ? "Tavlo 3D Img" : "Stakkor 3D Img", .x = 400.0 + 700 * g, .y = 458, .w = 620, .h = 349,
              .hit = GO(game_pages[g])},
             plate(S2));
  }
  for (int g = 0; g < 2; ++g) {
    out.text({.name = g == 0 ? "Store Name Tavlo" : "Store Name Stakkor", .x = 90.0 + 700 * g, .y = 676,
              .left = true, .text = g == 0 ? "3D Tavlo" : "3D Stakkor"},
             lbl(Face::L, 26, TX));
  }
  for (int g = 0; g < 2; ++g) {
    out.text({.name = g == 0 ? "Store Genre Tavlo" : "Store Genre Stakkor", .x = 90.0 + 700 * g, .y = 712,
              .left = true,
              .text = g == 0 ? "Board game · 3D · solo and online" : "Puzzle · 3D · solo and online"},
             lbl(Face::A, 14, TX2));
  }
  for (int g = 0; g < 2; ++g) {
    out.text({.name = g == 0 ? "$5 Tavlo" : "$5 Stakkor", .x = 646.0 + 700 * g, .y = 694, .w = 112, .h = 40, .r = 6,
              .text = "$5"},
             with_face(chip(S2, ACC), Face::Ab, 18));
  }

  // Page heads.
  const TextList store = {"Store"}, free = {"Free Games"};
  out.text({.name = "Store 3", .x = 74, .y = 208, .left = true, .tags = store, .hit = NAV("Store"), .text = "Store"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Store Sub", .x = 74, .y = 244, .left = true, .tags = store, .text = "Browse the catalog"},
           lbl(Face::A, 16, TX2));
  // Centred at 1226 with a width of 400, it ends at x 1426, in line with the right edge of the
  // second card. "Store 8" on the Free Games page ends at the same edge.
  out.rect({.name = "Store Search Box", .x = 1226, .y = 208, .w = 400, .h = 44, .r = 22, .tags = store, .hit = H()},
           in_box());
  out.text({.name = "Free Games Title", .x = 74, .y = 208, .left = true, .tags = free, .text = "Free Games"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Free Games Sub", .x = 74, .y = 244, .left = true, .tags = free,
            .text = "Games you can play at no cost"},
           lbl(Face::A, 16, TX2));
  out.text({.name = "Store 8", .x = 1296, .y = 208, .w = 260, .h = 44, .r = 10, .tags = free, .hit = NAV("Store"),
            .text = "Browse the Store"},
           ghost(TX));
}

// Builds both game pages at the same coordinates and lets the tags decide which one shows. The
// section is opened empty because each row names its game.
void game_pages(Layout& out) {
  // Two columns of S1 cards, like every other page's cards: the cover over "About this game" on the
  // left (x 74-850), the price panel on the right (x 874-1426). Both end at y 976, so the dock's
  // launchers below them (y 992-1032) sit on the page, as on Home and Events, not on a card's edge.
  out.section({});
  const TextList tags[] = {{"Game: 3D Tavlo"}, {"Game: 3D Stakkor"}};
  // Calls the given function for g = 0 and then g = 1 with that game's tags. Each call below adds
  // one kind of object for both games, which fixes the object order: a later call is drawn over an
  // earlier one, as the picture is over its cover card.
  auto pair = [&](auto&& each) {
    for (int g = 0; g < 2; ++g) each(g, tags[g]);
  };
  pair([&](int g, const TextList& t) {
    out.rect({.name = g == 0 ? "Tavlo Video [Cont]" : "Stakkor Video [Cont]", .x = 462, .y = 490, .w = 776, .h = 444,
              .r = 16, .tags = t},
             card(S1));
  });
  // The picture is 744 x 419 in a card of 776 x 444 with the same centre, so the card shows as a
  // frame of 16 units at the sides and 12.5 above and below.
  pair([&](int g, const TextList& t) {
    out.rect({.name = g == 0 ? "Rect 56" : "Rect 55", .x = 462, .y = 490, .w = 744, .h = 419, .tags = t}, plate(S2));
  });
  pair([&](int g, const TextList& t) {
    out.rect({.name = g == 0 ? "Tavlo About Card" : "Stakkor About Card", .x = 462, .y = 856, .w = 776, .h = 240,
              .r = 16, .tags = t},
             card(S1));
  });
  pair([&](int g, const TextList& t) {
    out.rect({.name = g == 0 ? "Tavlo Info Card" : "Stakkor Info Card", .x = 1150, .y = 622, .w = 552, .h = 708,
              .r = 16, .tags = t},
             card(S1));
  });
  pair([&](int g, const TextList& t) {
    out.text({.name = g == 0 ? "Store 6" : "Store 7", .x = 74, .y = 176, .left = true, .tags = t, .hit = NAV("Store"),
              .text = "‹ Store"},
             lbl(Face::A, 16, TX2));
  });
  pair([&](int g, const TextList& t) {
    out.text({.name = g == 0 ? "Game 3" : "Game 4", .x = 74, .y = 212, .left = true, .tags = t,
              .text = g == 0 ? "3D Tavlo" : "3D Stakkor"},
             lbl(Face::L, 32, TX));
  });
  pair([&](int g, const TextList& t) {
    out.text({.name = g == 0 ? "Tavlo About Head" : "Stakkor About Head", .x = ABOUT_LEFT, .y = 772, .left = true,
              .tags = t, .text = "About this game"},
             lbl(Face::L, 22, TX));
  });
  // A row with a width is placed by its centre, so the left and top edges are turned into one: 98
  // + 364 = 462 and 796 + 78 = 874. Change the ABOUT_ constants, not this sum, to move or resize
  // the text.
  pair([&](int g, const TextList& t) {
    // The client writes the description into this box at load, wrapped to its width and set from its
    // top-left corner: the paragraph starts under the heading, on the heading's left edge.
    out.text({.name = g == 0 ? "Tavlo Description" : "Stakkor Description", .x = ABOUT_LEFT + ABOUT_W / 2,
              .y = ABOUT_TOP + ABOUT_H / 2, .w = ABOUT_W, .h = ABOUT_H, .tags = t,
              .text = g == 0 ? "About 3D Tavlo" : "About 3D Stakkor"},
             lbl(Face::A, 16, TX));
  });
  pair([&](int g, const TextList& t) {
    out.text({.name = g == 0 ? "$ 5" : "$ 5 2", .x = 1150, .y = 330, .w = 240, .h = 48, .tags = t, .text = "$5"},
             lbl(Face::L, 32, TX));
  });
  pair([&](int g, const TextList& t) {
    // An outlined button, built by hand with fill off and a 3 unit border, so a change to btn or
    // ghost does not alter it.
    TextLook buy{.face = Face::L,
                 .size = 22,
                 .color = ACC,
                 .border = true,
                 .fill = false,
                 .rect_layers = {solid(K)},
                 .rect_width = 3,
                 .pads = {16, 16, 8, 8},
                 .pads_given = true};
    out.text({.name = g == 0 ? "Purchase" : "Purchase 2", .x = 1150, .y = 404, .w = 360, .h = 56, .r = 12, .tags = t,
              .hit = H(), .text = "Download"},
             buy);
  });
  const char* features[2][3] = {{"• Tutorial to learn the rules", "• Solo practice", "• Online multiplayer"},
                                {"• Clear layers to score", "• Solo play", "• Online multiplayer"}};
  pair([&](int g, const TextList& t) {
    for (int k = 0; k < 3; ++k) {
      // The std::string around the first part is needed, since + cannot join two plain character
      // pointers. The names run from "Tavlo Feature 1" to "Tavlo Feature 3", because k counts from
      // 0.
      out.text({.name = std::string(g == 0 ? "Tavlo Feature " : "Stakkor Feature ") + std::to_string(k + 1), .x = 898,
                .y = 488.0 + 36 * k, .left = true, .tags = t, .text = features[g][k]},
               lbl(Face::A, 16, TX));
    }
  });
  pair([&](int g, const TextList& t) {
    out.text({.name = g == 0 ? "Tavlo Meta" : "Stakkor Meta", .x = 898, .y = 620, .left = true, .tags = t,
              .text = g == 0 ? "1–2 players · board game" : "1–2 players · puzzle"},
             lbl(Face::A, 14, TX2));
  });
}

void library(Layout& out) {
  out.section({"Library"});
  RectLook tavlo = card(S1), stakkor = card(S1);
  // The layers replace those card(S1) gave, so each game gets its own colour fading into S1, while
  // the rest of the card look stays as on other pages.
  tavlo.layers = {solid(K), fade(TAV, S1, FadeDirection::V)};
  stakkor.layers = {solid(K), fade(STK, S1, FadeDirection::V)};
  out.rect({.name = "Game: 3D Tavlo [Cont]", .x = 217, .y = 393, .w = 286, .h = 184, .r = 16}, tavlo);
  out.rect({.name = "Game: Stakkor [Cont]", .x = 529, .y = 393, .w = 286, .h = 184, .r = 16}, stakkor);
  out.text({.name = "Library 3", .x = 74, .y = 208, .left = true, .hit = NAV("Library"), .text = "Library"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Library Sub", .x = 74, .y = 248, .left = true, .text = "Your games"}, lbl(Face::A, 16, TX2));
  out.text({.name = "Store 9", .x = 1296, .y = 208, .w = 260, .h = 44, .r = 10, .hit = NAV("Store"),
            .text = "Find more games"},
           ghost(TX));
  struct Card {
    const char* title;
    const char* play;
    const char* elo;
    double x;
    const char* text;
  };
  // x is the centre of the game's card, 217 or 529, and the title, button and rating are all
  // centred on it. The cards above have the same numbers written out, so moving a game means
  // changing both.
  const Card cards[] = {{"3D Tavlo 3", "Play Game", "3D Tavlo Elo", 217, "3D Tavlo"},
                        {"3D Stakkor 3", "Play Game 2", "3D Stakkor Elo", 529, "3D Stakkor"}};
  for (const Card& c : cards) {
    out.text({.name = c.title, .x = c.x, .y = 331, .text = c.text}, lbl(Face::L, 24, TX));
    out.text({.name = c.play, .x = c.x, .y = 393, .w = 180, .h = 44, .r = 10, .hit = H(), .text = "Play"},
             btn(ACC, DK));
    // "Elo: 1000" is the text as authored, the same for both games; the names "3D Tavlo Elo" and
    // "3D Stakkor Elo" tell the two apart.
    out.text({.name = c.elo, .x = c.x, .y = 437, .text = "Elo: 1000"}, lbl(Face::A, 16, TX2));
  }
}

// The account rows stand on a step of 56, from y 344 to 624. Boxes and labels are added separately
// with the same y values, so a row that moves has to be changed in both places.
void profile(Layout& out) {
  out.section({"Profile"});
  const TextLook row_label = lbl(Face::A, 16, TX2);
  out.rect({.name = "Profile Panel", .x = 408, .y = 458, .w = 668, .h = 404, .r = 16}, card(S1));
  // Has the same centre and size as the two panels of payment_methods_menu, 408, 876 and 668 x
  // 320, so the menu fits exactly over this card. Resize them together.
  out.rect({.name = "Profile Pay Card", .x = 408, .y = 876, .w = 668, .h = 320, .r = 16}, card(S1));
  // The password and friend code boxes are plain plates without a hitbox, as their values are only
  // shown here. The four in_box fields below take a press.
  out.rect({.name = "Rect 49", .x = 430, .y = 624, .w = 200, .h = 40, .r = 8}, plate(S2));
  out.rect({.name = "Friend Code Box", .x = 526, .y = 568, .w = 392, .h = 40, .r = 8}, plate(S2));
  out.rect({.name = "Prof Display Box", .x = 526, .y = 344, .w = 392, .h = 40, .r = 8, .hit = H()}, in_box());
  out.rect({.name = "Rect 47", .x = 526, .y = 400, .w = 392, .h = 40, .r = 8, .hit = H()}, in_box());
  out.rect({.name = "Rect 48", .x = 526, .y = 456, .w = 392, .h = 40, .r = 8, .hit = H()}, in_box());
  out.rect({.name = "Prof Referral Box", .x = 526, .y = 512, .w = 392, .h = 40, .r = 8, .hit = H()}, in_box());
  out.text({.name = "Profile Title", .x = 74, .y = 208, .left = true, .text = "Profile"}, lbl(Face::L, 32, TX));
  out.text({.name = "Account Head", .x = 98, .y = 292, .left = true, .text = "Account"}, lbl(Face::L, 22, TX));
  out.text({.name = "Log Out", .x = 662, .y = 292, .w = 112, .h = 36, .r = 10, .hit = H(), .text = "Log out"},
           with_face(ghost(ERR_TX), Face::Ab, 14));
  const std::pair<const char*, double> rows[] = {
      {"Display Name:", 344}, {"Username:", 400}, {"Email:", 456}, {"Referral Code:", 512}};
  // The name of each row is also its caption, colon included, so rewording a label here renames
  // the object.
  for (const auto& [name, y] : rows) {
    out.text({.name = name, .x = 98, .y = y, .left = true, .text = name}, row_label);
  }
  out.text({.name = "Friend Code Label", .x = 98, .y = 568, .left = true, .text = "Friend code:"}, row_label);
  out.text({.name = "XXXX-XXXX", .x = 526, .y = 568, .text = "XXXX-XXXX"}, lbl(Face::L, 20, ACC));
  out.text({.name = "Password Label", .x = 98, .y = 624, .left = true, .text = "Password:"}, row_label);
  out.text({.name = "********", .x = 430, .y = 624, .text = "********"}, lbl(Face::L, 20, TX));
  out.text({.name = "Change Password", .x = 626, .y = 624, .w = 184, .h = 40, .r = 10, .hit = H(),
            .text = "Change password"},
           with_face(btn(S3, TX), Face::L, 16));
  // The payment menu hides its own heading on Profile, and this title stands at the same y, 748,
  // in its place.
  out.text({.name = "Payments Title", .x = 98, .y = 748, .left = true, .text = "Payment methods"},
           lbl(Face::L, 22, TX));
}

// Three cards: display and updates on the left, account on the right. The dropdown is added before
// the texts, and the hover form of the update button after the button it covers.
void settings_page(Layout& out) {
  out.section({"Settings"});
  out.rect({.name = "Display Card", .x = 408, .y = 408, .w = 668, .h = 304, .r = 16}, card(S1));
  out.rect({.name = "Updates Card", .x = 408, .y = 700, .w = 668, .h = 232, .r = 16}, card(S1));
  out.rect({.name = "Settings Account Card", .x = 1100, .y = 408, .w = 652, .h = 304, .r = 16}, card(S1));
  // As with the friends list, contents, size and colours go into the object and its place into the
  // row. It is moved into out.list, so nothing may be set on it after that.
  EditorObject dropdown{.name = "Resolution Dropdown", .kind = std::string(model::KIND_LIST)};
  dropdown.list_type = "dropdown";
  dropdown.list_title = "Resolution";
  // With the header off, the column name below is not drawn; the list still needs the column
  // itself.
  dropdown.list_show_header = false;
  // One column: the record's default two would split every row of sizes in half.
  dropdown.list_columns = {"Resolution"};
  // Each size has the 7:5 shape promised by the note on this card, for example 1120 / 800 = 1.4. A
  // new entry should keep that ratio.
  dropdown.list_items = {{"1120 x 800"}, {"1400 x 1000"}, {"1680 x 1200"}, {"1960 x 1400"}};
  // Counted from 0 this is "1400 x 1000", the size of the "Client" plate, so reordering the items
  // means changing this number.
  dropdown.list_selected_row = 1;
  dropdown.font_type = std::string(FONT_A);
  dropdown.font_size = 16;
  dropdown.list_w = 376;
  dropdown.list_h = 56;
  dropdown.list_bg_title = S2;
  dropdown.list_bg_row_a = S3;
  dropdown.list_bg_row_b = S3;
  dropdown.list_fg_row = TX;
  dropdown.list_border_color = K;
  dropdown.list_border_width = 1.5;
  out.list({.name = "Resolution Dropdown", .x = 534, .y = 440, .r = 8}, std::move(dropdown));
  out.text({.name = "Settings 3", .x = 74, .y = 208, .left = true, .hit = NAV("Settings"), .text = "Settings"},
           lbl(Face::L, 32, TX));
  out.text({.name = "Display Head", .x = 98, .y = 292, .left = true, .text = "Display"}, lbl(Face::L, 22, TX));
  out.text({.name = "Mode Label", .x = 98, .y = 352, .left = true, .text = "Window mode"}, lbl(Face::A, 16, TX2));
  // Both mode buttons use the tab look and neither is marked as the current mode here. They are
  // 160 wide with centres 176 apart, so 16 units stay between them.
  out.text({.name = "Full Screen", .x = 446, .y = 352, .w = 160, .h = 40, .r = 10, .hit = H(), .text = "Full screen"},
           tab());
  out.text({.name = "Windowed", .x = 622, .y = 352, .w = 160, .h = 40, .r = 10, .hit = H(), .text = "Windowed"}, tab());
  out.text({.name = "Size Label", .x = 98, .y = 440, .left = true, .text = "Window size"}, lbl(Face::A, 16, TX2));
  out.text({.name = "Display Note", .x = 98, .y = 520, .left = true, .text = "The window keeps a 7:5 shape."},
           lbl(Face::A, 14, TX2));
  out.text({.name = "Updates Head", .x = 98, .y = 620, .left = true, .text = "Updates"}, lbl(Face::L, 22, TX));
  out.text({.name = "Version Label", .x = 98, .y = 672, .left = true, .text = "Morlo client · checks on launch"},
           lbl(Face::A, 16, TX2));
  out.text({.name = "Update", .x = 602, .y = 672, .w = 200, .h = 44, .r = 10, .hit = H(), .text = "Check for updates"},
           with_face(btn(S3, TX), Face::L, 16));
  // The hover form of "Update": the same box and caption in S4, shown by its own condition and
  // drawn on top. It has no hitbox, and a change of wording or size has to be made in both rows.
  out.text({.name = "Update 2", .x = 602, .y = 672, .w = 200, .h = 44, .r = 10, .tags = TextList{"Hover Update"},
            .text = "Check for updates"},
           with_face(btn(S4, TX), Face::L, 16));
  // Shows under its own condition, apart from the banner's "New Update", so the message here and
  // the banner in the top bar can be switched separately.
  out.text({.name = "Update Available! 2", .x = 98, .y = 740, .left = true, .tags = TextList{"Update Available"},
            .text = "A new version is ready: press the button to update."},
           lbl(Face::Ab, 14, AMB));
  out.text({.name = "Settings Account Head", .x = 798, .y = 292, .left = true, .text = "Account"},
           lbl(Face::L, 22, TX));
  out.text({.name = "Account Hint", .x = 798, .y = 336, .left = true, .text = "Your Morlo account and sign-in"},
           lbl(Face::A, 14, TX2));
  out.text({.name = "Profile 2", .x = 918, .y = 404, .w = 240, .h = 44, .r = 10, .hit = NAV("Profile"),
            .text = "Edit profile"},
           with_face(btn(S3, TX), Face::L, 16));
  out.text({.name = "Settings Log Out", .x = 918, .y = 468, .w = 240, .h = 44, .r = 10, .hit = H(), .text = "Log out"},
           ghost(ERR_TX));
}

}  // namespace morlo::client_ui::detail
