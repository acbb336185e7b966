// tools/client_ui/tests/bound_names.cpp — the bound-name table, row by row from the layout document.
#include "tools/client_ui/tests/bound_names.h"

namespace morlo::client_ui::testing {

namespace {

using Tags = std::vector<std::string>;

// These strings fill the second column, the kind of each row. They are full words because they are
// stored as they stand in the returned rows, so a changed spelling here changes what a caller
// compares against. G is used by one row only, "Bracket Limit" in parked_names(), and LI by the
// two list rows "Resolution Dropdown" and "Friends Search".
const std::string R = "rectangle", T = "textbox", L = "line", TRI = "triangle", LI = "list", G = "generic";

// An empty tag list marks a row that is tied to no condition, such as "Home" or "Client". That
// differs from a row of parked_names(), which carries the explicit tag "Parked", so code that
// reads the tags has to treat an empty list as a case of its own.
const Tags NONE = {};
// This list serves a single row, "Events 4", which has to hold for nine event conditions at once.
// The dialog condition "Events: Are you Sure?" is not among them. The four bracket tags must match
// character for character the ones built from numbers at the end of make_table().
const Tags EVENTS_ALL = {"Events Base",        "Events: Create",     "Events: Detail",
                         "Events: Match",      "Events: Results",    "Events: Bracket 16",
                         "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128"};
// Each of these lists, and those on the next three lines, holds exactly one tag. Rows that need
// two of them take the strings out by index, as {PE[0], NP[0]} does for "Choose a payment method",
// so element 0 must exist and further elements would be missed there.
const Tags PE = {"Payment Methods: payment exists"}, NP = {"Payment Methods: no payment exists"};
const Tags AP = {"Add Payment Method: Purchase"}, AF = {"Add Payment Method: Profile"};
const Tags ED = {"Edit Payment Method: Default"}, ES = {"Edit Payment Method: Secondary"};
// OFF and ON are two chat layouts with near-parallel sets of controls under different names:
// "Send" belongs to OFF and "Send 2" to ON. A control added to one layout often needs a
// counterpart row in the other.
const Tags OFF = {"Chat: Friends Off"}, ON = {"Chat: Friends On"};
// These have to be std::string and not plain character pointers, since rows build their fourth
// column with "GO:" + GT, giving "GO:Game: 3D Tavlo". The same two texts are written out again in
// all_conditions(), so a change here must be repeated there.
const std::string GT = "Game: 3D Tavlo", GS = "Game: 3D Stakkor";

// Builds the full table by value in two stages: the literal rows first, then the rows whose names
// follow a pattern or come in parallel sets, appended by the loops below. It reads the namespace
// constants above, so it must not run before they have been initialised.
std::vector<BoundName> make_table() {
  // Columns are name, kind, condition tags and an action code. The code is "-", "H", or a prefix
  // with a target: "NAV:" and "GO:" take one condition, "TGL:" takes two separated by a bar, the
  // second being the row's own tag. Conditions may contain colons and commas themselves, so only
  // the first colon ends the prefix: "TGL:Chat: Friends Off|Friends, Chat closed" holds "Chat:
  // Friends Off" and "Friends, Chat closed". Names need exact comparison, because "Are you sure?",
  // "Are you Sure?" and "Are you Sure" are three rows from three different dialogs.
  std::vector<BoundName> t = {
      // Chrome and top bar.
      {"Client", R, NONE, "-"},
      {"Rect 65", R, NONE, "-"},
      {"Rect 61", R, NONE, "H"},
      {"Rect 60", R, NONE, "H"},
      {"Rect 59", R, NONE, "H"},
      {"Rect 64", R, NONE, "-"},
      {"Line 5", L, NONE, "-"},
      {"Line 6", L, NONE, "-"},
      {"Line 7", L, NONE, "-"},
      {"Client Name", T, NONE, "NAV:Profile"},
      {"Home", T, NONE, "NAV:Home"},
      {"Store", T, NONE, "NAV:Store"},
      {"Free Games Nav", T, NONE, "NAV:Free Games"},
      {"Library", T, NONE, "NAV:Library"},
      {"Events", T, NONE, "NAV:Events Base"},
      {"Profile", T, NONE, "NAV:Profile"},
      {"Settings", T, NONE, "NAV:Settings"},
      {"Home 3", T, {"Home"}, "NAV:Home"},
      {"Store Dark", T, {"Store", GT, GS}, "NAV:Store"},
      {"Library 2", T, {"Library"}, "NAV:Library"},
      {"Events 4", T, EVENTS_ALL, "NAV:Events Base"},
      {"Settings 2", T, {"Settings"}, "NAV:Settings"},
      {"Update Available!", T, {"New Update"}, "-"},
      {"Update Now", T, {"New Update"}, "H"},
      {"Update Now 2", T, {"Hover Update Now"}, "-"},
      // Sign-in and registration.
      {"Login Title", T, {"Login"}, "-"},
      {"Rect 66", R, {"Login"}, "H"},
      {"Rect 68", R, {"Login"}, "H"},
      {"Login 4", T, {"Login"}, "H"},
      {"Go Register", T, {"Login"}, "GO:Register"},
      {"Register Title", T, {"Register"}, "-"},
      {"Reg Email Box", R, {"Register"}, "H"},
      {"Reg User Box", R, {"Register"}, "H"},
      {"Reg Name Box", R, {"Register"}, "H"},
      {"Reg Pass Box", R, {"Register"}, "H"},
      {"Reg Referral Box", R, {"Register"}, "H"},
      {"Register 5", T, {"Register"}, "H"},
      {"Go Login", T, {"Register"}, "GO:Login"},
      // Home.
      {"Tavlo 3D Img Home", R, {"Home"}, "GO:" + GT},
      {"Stakkor 3D Img Home", R, {"Home"}, "GO:" + GS},
      {"Events Rect", R, {"Home"}, "-"},
      {"Scroll Rect", R, {"Home"}, "-"},
      {"Rect 190", R, {"Home"}, "-"},
      {"Rect 188", R, {"Home"}, "-"},
      {"Rect 189", R, {"Home"}, "-"},
      {"Home 2", T, {"Home"}, "NAV:Home"},
      {"Store 2", T, {"Home"}, "NAV:Store"},
      {"Free Games", T, {"Home"}, "NAV:Free Games"},
      {"Home View Tavlo", T, {"Home"}, "GO:" + GT},
      {"Home View Stakkor", T, {"Home"}, "GO:" + GS},
      {"Events 3", T, {"Home"}, "NAV:Events Base"},
      {"Tournament: 3D Tavlo", T, {"Home"}, "-"},
      {"8/9/2026 12:00 pm", T, {"Home"}, "-"},
      {"Entry Fee: $5 3", T, {"Home"}, "-"},
      {"Tournament: 3D Stakkor", T, {"Home"}, "-"},
      {"8/9/2026 11:15 pm", T, {"Home"}, "-"},
      {"Entry Fee: $10", T, {"Home"}, "-"},
      // Store and Free Games.
      {"Tavlo 3D Img", R, {"Store", "Free Games"}, "GO:" + GT},
      {"Stakkor 3D Img", R, {"Store", "Free Games"}, "GO:" + GS},
      {"$5 Tavlo", T, {"Store", "Free Games"}, "-"},
      {"$5 Stakkor", T, {"Store", "Free Games"}, "-"},
      {"Store 3", T, {"Store"}, "NAV:Store"},
      {"Store Search Box", R, {"Store"}, "H"},
      {"Free Games Title", T, {"Free Games"}, "-"},
      {"Store 8", T, {"Free Games"}, "NAV:Store"},
      // Game pages.
      {"Tavlo Video [Cont]", R, {GT}, "-"},
      {"Stakkor Video [Cont]", R, {GS}, "-"},
      {"Rect 56", R, {GT}, "-"},
      {"Rect 55", R, {GS}, "-"},
      {"Store 6", T, {GT}, "NAV:Store"},
      {"Store 7", T, {GS}, "NAV:Store"},
      {"Game 3", T, {GT}, "-"},
      {"Game 4", T, {GS}, "-"},
      {"Tavlo Description", T, {GT}, "-"},
      {"Stakkor Description", T, {GS}, "-"},
      {"$ 5", T, {GT}, "-"},
      {"$ 5 2", T, {GS}, "-"},
      {"Purchase", T, {GT}, "H"},
      {"Purchase 2", T, {GS}, "H"},
      // Library.
      {"Game: 3D Tavlo [Cont]", R, {"Library"}, "-"},
      {"Game: Stakkor [Cont]", R, {"Library"}, "-"},
      {"Library 3", T, {"Library"}, "NAV:Library"},
      {"Store 9", T, {"Library"}, "NAV:Store"},
      {"3D Tavlo 3", T, {"Library"}, "-"},
      {"Play Game", T, {"Library"}, "H"},
      {"3D Tavlo Elo", T, {"Library"}, "-"},
      {"3D Stakkor 3", T, {"Library"}, "-"},
      {"Play Game 2", T, {"Library"}, "H"},
      {"3D Stakkor Elo", T, {"Library"}, "-"},
      // Profile.
      {"Profile Panel", R, {"Profile"}, "-"},
      {"Rect 49", R, {"Profile"}, "-"},
      {"Prof Display Box", R, {"Profile"}, "H"},
      {"Rect 47", R, {"Profile"}, "H"},
      {"Rect 48", R, {"Profile"}, "H"},
      {"Prof Referral Box", R, {"Profile"}, "H"},
      {"Profile Title", T, {"Profile"}, "-"},
      {"Log Out", T, {"Profile"}, "H"},
      {"Display Name:", T, {"Profile"}, "-"},
      {"Username:", T, {"Profile"}, "-"},
      {"Email:", T, {"Profile"}, "-"},
      {"Referral Code:", T, {"Profile"}, "-"},
      {"XXXX-XXXX", T, {"Profile"}, "-"},
      {"********", T, {"Profile"}, "-"},
      {"Change Password", T, {"Profile"}, "H"},
      {"Payments Title", T, {"Profile"}, "-"},
      // Settings.
      {"Resolution Dropdown", LI, {"Settings"}, "-"},
      {"Settings 3", T, {"Settings"}, "NAV:Settings"},
      {"Full Screen", T, {"Settings"}, "H"},
      {"Windowed", T, {"Settings"}, "H"},
      {"Update", T, {"Settings"}, "H"},
      {"Update 2", T, {"Hover Update"}, "-"},
      {"Update Available! 2", T, {"Update Available"}, "-"},
      {"Profile 2", T, {"Settings"}, "NAV:Profile"},
      {"Settings Log Out", T, {"Settings"}, "H"},
      // Events list.
      {"Rect 41", R, {"Events Base"}, "-"},
      {"Rect 173", R, {"Events Base"}, "-"},
      {"Events Rect 2", R, {"Events Base"}, "-"},
      {"Scroll Rect 2", R, {"Events Base"}, "-"},
      {"Rect 176", R, {"Events Base"}, "-"},
      {"Rect 174", R, {"Events Base"}, "-"},
      {"Rect 177", R, {"Events Base"}, "-"},
      {"+", T, {"Events Base"}, "H"},
      {"Create New Tournament", T, {"Events Base"}, "H"},
      {"3D Tavlo 5", T, {"Events Base"}, "-"},
      {"9/8/2026", T, {"Events Base"}, "-"},
      {"12 pm - 1 pm", T, {"Events Base"}, "-"},
      {"Entry Fee: $5", T, {"Events Base"}, "-"},
      {"3D Tavlo 6", T, {"Events Base"}, "-"},
      {"9/8/2026 2", T, {"Events Base"}, "-"},
      {"12 pm - 1 pm 2", T, {"Events Base"}, "-"},
      {"Entry Fee: $5 2", T, {"Events Base"}, "-"},
      // Events create.
      {"Tri 9", TRI, {"Events: Create"}, "H"},
      {"Tri 10", TRI, {"Events: Create"}, "H"},
      {"Tri 11", TRI, {"Events: Create"}, "H"},
      {"Tri 12", TRI, {"Events: Create"}, "H"},
      {"Tri 13", TRI, {"Events: Create"}, "H"},
      {"Tri 14", TRI, {"Events: Create"}, "H"},
      {"Events 5", T, {"Events: Create"}, "NAV:Events Base"},
      {"3D Tavlo 7", T, {"Events: Create"}, "H"},
      {"8", T, {"Events: Create"}, "H"},
      {"9", T, {"Events: Create"}, "H"},
      {"2026", T, {"Events: Create"}, "H"},
      {"12", T, {"Events: Create"}, "H"},
      {"am", T, {"Events: Create"}, "H"},
      {"12 2", T, {"Events: Create"}, "H"},
      {"pm", T, {"Events: Create"}, "H"},
      {"9999", T, {"Events: Create"}, "H"},
      {"9999 2", T, {"Events: Create"}, "H"},
      {"Entry Fee:", T, {"Events: Create"}, "-"},
      {"$", T, {"Events: Create"}, "-"},
      {"100", T, {"Events: Create"}, "-"},
      {"Create Tournament", T, {"Events: Create"}, "H"},
      // Events detail and match.
      {"Rect 187", R, {"Events: Detail", "Events: Match"}, "-"},
      {"Events 6", T, {"Events: Detail"}, "NAV:Events Base"},
      {"Join Tournament", T, {"Events: Detail"}, "-"},
      {"3D Tavlo 8", T, {"Events: Detail"}, "-"},
      {"8/9/2026", T, {"Events: Detail"}, "-"},
      {"12:00 pm - 12:00 am", T, {"Events: Detail"}, "-"},
      {"Entry Fee: $100", T, {"Events: Detail"}, "-"},
      {"9999 4", T, {"Events: Detail"}, "-"},
      {"9999 3", T, {"Events: Detail"}, "-"},
      {"Sign Up", T, {"Events: Detail"}, "H"},
      {"Events 7", T, {"Events: Match"}, "H"},
      {"Check In", T, {"Events: Match"}, "-"},
      {"Match Status", T, {"Events: Match"}, "-"},
      {"Check In 2", T, {"Events: Match"}, "H"},
      {"Bracket", T, {"Events: Match"}, "H"},
      {"Open Game", T, {"Events: Match"}, "H"},
      // Results.
      {"Events 8", T, {"Events: Results"}, "H"},
      {"Bracket Title", T, {"Events: Results"}, "-"},
      {"Bracket Back Match", T, {"Events: Results"}, "H"},
      // Friends and Chat.
      {"Friends List", T, {"Friends, Chat closed"}, "TGL:Friends List|Friends, Chat closed"},
      {"Chat 2", T, {"Friends, Chat closed"}, "TGL:Chat: Friends Off|Friends, Chat closed"},
      {"Chat Unread Badge", T, {"Friends, Chat closed", "Friends List"}, "-"},
      {"Friends Search", LI, {"Friends List", "Chat: Friends On"}, "-"},
      {"Chat 4", T, {"Friends List"}, "TGL:Chat: Friends On|Friends List"},
      {"Rect 132", R, {"Friends List"}, "TGL:Friends, Chat closed|Friends List"},
      {"Tri 8", TRI, {"Friends List"}, "-"},
      {"Rect 114", R, OFF, "-"},
      {"Rect 115", R, OFF, "-"},
      {"Rect 111", R, OFF, "-"},
      {"Rect 112", R, OFF, "-"},
      {"Chat Space 2", R, OFF, "-"},
      {"Rect 113", R, OFF, "H"},
      {"Rect 116", R, OFF, "TGL:Friends, Chat closed|Chat: Friends Off"},
      {"Line 9", L, OFF, "-"},
      {"[username]", T, OFF, "-"},
      {"Send", T, OFF, "H"},
      {"Friends List 2", T, OFF, "TGL:Chat: Friends On|Chat: Friends Off"},
      {"Tri 5", TRI, OFF, "-"},
      {"Rect 126", R, ON, "-"},
      {"Rect 149", R, ON, "-"},
      {"Rect 123", R, ON, "-"},
      {"Rect 124", R, ON, "-"},
      {"Chat Space", R, ON, "-"},
      {"Rect 159", R, ON, "H"},
      {"Rect 128", R, ON, "TGL:Friends List|Chat: Friends On"},
      {"Rect 131", R, ON, "TGL:Chat: Friends Off|Chat: Friends On"},
      {"Line 11", L, ON, "-"},
      {"[username] 8", T, ON, "-"},
      {"Send 2", T, ON, "H"},
      {"Tri 6", TRI, ON, "-"},
      {"Tri 7", TRI, ON, "-"},
      // Payment methods menu.
      {"Rect 87", R, PE, "-"},
      {"Rect 84", R, NP, "-"},
      {"Rect 75", R, PE, "H"},
      {"Rect 77", R, PE, "H"},
      {"Rect 88", R, PE, "H"},
      {"Back 2 Plate", R, PE, "H"},
      {"Buy Plate", R, PE, "H"},
      {"Back Plate", R, NP, "H"},
      {"Choose a payment method", T, {PE[0], NP[0]}, "H"},
      {"Visa 2", T, PE, "H"},
      {"Mastercard 2", T, PE, "H"},
      {"Mastercard 3", T, PE, "H"},
      {"Debit Card: 2", T, PE, "H"},
      {"Credit Card: 2", T, PE, "H"},
      {"Credit Card: 3", T, PE, "H"},
      {"**** **** **** 1234 3", T, PE, "H"},
      {"**** **** **** 1234 4", T, PE, "H"},
      {"**** **** **** 1234 5", T, PE, "H"},
      {"Default 2", T, PE, "H"},
      {"Add payment method 2", T, PE, "H"},
      {"Back 2", T, PE, "H"},
      {"Purchase Game", T, PE, "H"},
      {"Add payment method 4", T, NP, "H"},
      {"Back", T, NP, "H"},
      // Purchase complete and the payment form.
      {"Purchase complete", T, {"Purchase Complete"}, "-"},
      {"Find it in Library.", T, {"Purchase Complete"}, "-"},
      {"Go to Library", T, {"Purchase Complete"}, "H"},
      {"Purchase Close", T, {"Purchase Complete"}, "H"},
      {"PayAdd Card Label Purchase", T, AP, "H"},
      {"PayAdd Card Label Profile", T, AF, "H"},
      {"Continue with Stripe", T, {AP[0], AF[0]}, "H"},
      {"PayAdd Cancel Purchase", T, AP, "H"},
      {"PayAdd Cancel Profile", T, AF, "H"},
      {"Visa 3", T, ED, "-"},
      {"Debit Card: 3", T, ED, "-"},
      {"**** **** **** 1234 7", T, ED, "-"},
      {"Default 3", T, ED, "-"},
      {"Visa 4", T, ES, "-"},
      {"Debit Card: 4", T, ES, "-"},
      {"**** **** **** 1234 8", T, ES, "-"},
      {"Delete", T, ED, "H"},
      {"Close 2", T, ED, "H"},
      {"Make Default", T, ES, "H"},
      {"Delete 2", T, ES, "H"},
      {"Close 3", T, ES, "H"},
      // Dialogs.
      {"Rect 172", R, {"Purchase: Are you Sure"}, "H"},
      {"Are you sure?", T, {"Purchase: Are you Sure"}, "-"},
      {"Yes", T, {"Purchase: Are you Sure"}, "H"},
      {"No", T, {"Purchase: Are you Sure"}, "H"},
      {"Rect 168", R, {"Change Password"}, "H"},
      {"Rect 169", R, {"Change Password"}, "H"},
      {"Rect 170", R, {"Change Password"}, "H"},
      {"Rect 171", R, {"Change Password"}, "H"},
      {"Change Password 2", T, {"Change Password"}, "H"},
      {"Rect 185", R, {"Events: Are you Sure?"}, "H"},
      {"Are you Sure?", T, {"Events: Are you Sure?"}, "-"},
      {"Yes 2", T, {"Events: Are you Sure?"}, "H"},
      {"No 2", T, {"Events: Are you Sure?"}, "H"},
      {"Friends Delete Panel", R, {"Friends: Delete Confirm"}, "-"},
      {"Are you Sure", T, {"Friends: Delete Confirm"}, "-"},
      {"Delete Yes", T, {"Friends: Delete Confirm"}, "-"},
      {"Delete No", T, {"Friends: Delete Confirm"}, "-"},
      {"Friends Incoming Panel", R, {"Friends: Incoming Request"}, "-"},
      {"Friend Request Title", T, {"Friends: Incoming Request"}, "-"},
      {"Request Accept", T, {"Friends: Incoming Request"}, "-"},
      {"Request Decline", T, {"Friends: Incoming Request"}, "-"},
  };
  // The chat layouts' sidebar rows and name slots.
  const char* off_rows[] = {"Rect 117", "Rect 141", "Rect 142", "Rect 143", "Rect 144",
                            "Rect 145", "Rect 146", "Rect 147", "Rect 148"};
  // These run without a gap from 150 to 158, whereas the off_rows numbers jump from 117 to 141,
  // which is why names are listed and not computed. The neighbours "Rect 149" and "Rect 159" also
  // carry the ON tag but have literal rows above, the first of them with "-" where the rows here
  // get "H".
  const char* on_rows[] = {"Rect 150", "Rect 151", "Rect 152", "Rect 153", "Rect 154",
                           "Rect 155", "Rect 156", "Rect 157", "Rect 158"};
  // The numbers are deliberately left out of sequence, as they are part of the names and follow no
  // formula. The plain "[username]" of this layout is not a slot; it has its own literal row with
  // "-".
  const char* off_slots[] = {"[username] 2",  "[username] 6", "[username] 7", "[username] 15", "[username] 16",
                             "[username] 17", "[username] 3", "[username] 4", "[username] 5"};
  // Together with off_slots and the literal row "[username] 8", this uses each suffix from 2 to 20
  // once. Moving a name from one array to the other changes its tag, and both arrays must still
  // hold nine entries afterwards.
  const char* on_slots[] = {"[username] 12", "[username] 19", "[username] 20", "[username] 9", "[username] 10",
                            "[username] 11", "[username] 13", "[username] 14", "[username] 18"};
  // The bound 9 is the length of all four arrays above and is not derived from them. A shorter
  // array would be read past its end, and extra entries in a longer one would be dropped silently,
  // so change the arrays and this number together. The loop adds 36 rows.
  for (int k = 0; k < 9; ++k) {
    // One pass appends an OFF row, an ON row, an OFF slot and an ON slot; for k = 0 these are
    // "Rect 117", "Rect 150", "[username] 2" and "[username] 12". The index only saves writing
    // four loops: nothing in the stored rows links a sidebar row to a slot.
    t.push_back({off_rows[k], R, OFF, "H"});
    t.push_back({on_rows[k], R, ON, "H"});
    t.push_back({off_slots[k], T, OFF, "H"});
    t.push_back({on_slots[k], T, ON, "H"});
  }
  // Results slots and the bracket controls.
  for (int k = 1; k <= 7; ++k) {
    // Two names per number, from "Bracket M1 A" and "Bracket M1 B" up to "Bracket M7 B", make 14
    // rows. The space belongs to the side strings, so it must stay there or the names become
    // "Bracket M1A".
    for (const char* side : {" A", " B"}) t.push_back({"Bracket M" + std::to_string(k) + side, T, {"Events: Results"}, "-"});
  }
  // Every size adds three rows, 12 in all. A new size also needs its "Events: Bracket" tag in
  // EVENTS_ALL and in all_conditions(), because neither of those lists is generated from these
  // numbers.
  for (int n : {16, 32, 64, 128}) {
    // The short prefix goes into the name only, while the tag spells the word out: for 16 the rows
    // are "B16 Events", "B16 Title" and "B16 Check In", all tagged "Events: Bracket 16".
    const std::string b = "B" + std::to_string(n);
    const Tags tags = {"Events: Bracket " + std::to_string(n)};
    // The action here is "H" and not "NAV:Events Base", unlike "Events 5" and "Events 6" on the
    // create and detail pages. "Events 7" and "Events 8", for match and results, use "H" in the
    // same way.
    t.push_back({b + " Events", T, tags, "H"});
    t.push_back({b + " Title", T, tags, "-"});
    t.push_back({b + " Check In", T, tags, "H"});
  }
  return t;
}

}  // namespace

// Gives every caller the same read-only table. The reference stays valid until static objects are
// destroyed at exit, and the rows never move, so pointers into them may be kept for the length of
// a test run.
const std::vector<BoundName>& bound_names() {
  // Built on the first call, and the language guarantees that this happens once even if several
  // threads arrive together. That first call should come from main() or later: a static
  // initialiser in another source file could run before the string constants above exist.
  static const std::vector<BoundName> table = make_table();
  return table;
}

// Rows for names that are set apart under the single tag "Parked". None of them also appears in
// make_table(), though some come close: "[Username]" is parked while "[username]" is a chat row,
// so a lookup that ignored case would mix them up.
const std::vector<BoundName>& parked_names() {
  // The lambda is called on the spot, so the list is assembled in a local vector and then becomes
  // the constant table. As in bound_names(), this happens on the first call only and relies on T,
  // R, TRI and G being initialised already.
  static const std::vector<BoundName> table = [] {
    // Only names are listed, since tag and action are the same for all of them and the kind is
    // worked out from the name. The order here is the order of the rows returned.
    const char* names[] = {"Rect 70", "Rect 72", "******** 2", "******** 3", "******** 4", "X", "[Display Name]",
                           "[Username]", "[email address]", "Referral Code Val", "Debit Card:", "Credit Card:",
                           "Mastercard 4", "Credit Card: 4", "Pay Method Box", "Add payment method",
                           "**** **** **** 1234", "Payment Information:", "**** **** **** 1234 2",
                           "**** **** **** 1234 6", "Visa", "Default", "Mastercard", "Rect 50", "Rect 51", "Rect 89",
                           "Log Out 2", "Log Out 3", "Profile Nav", "Purchase Back", "Purchase Cancel", "Close",
                           "Purchase Go Library", "Purchase Add Method", "Pay Add", "Purchase Confirm", "Confirm",
                           "PayAdd Continue Purchase", "PayAdd Continue Profile", "PayEdit Delete", "PayEdit Close",
                           "Create Tournament 2", "Match Primary", "Match Bracket", "Match Open Game", "Match Reopen",
                           "Purchase Last4", "Friends Query", "Friends Add Query", "Friends Search Query",
                           "Friends Add Query Ph", "Friends Search Query Ph", "Rect 125", "Chat Input", "Chat",
                           "Chat 3", "Chat Space 1", "Rect 119", "Rect 120", "Rect 121", "Rect 122", "Rect 129",
                           "Rect 130", "Tri 15", "Tri 16", "Tri 17", "Tri 18", "Tri 19", "Tri 20", "Bracket Limit",
                           "Play Game 3", "Play Game 4", "Play Game (Tavlo)", "Play Game (Stakkor)"};
    std::vector<BoundName> out;
    for (const char* name : names) {
      const std::string n = name;
      // Textbox is the fallback, so a new parked name of another kind is quietly recorded as a
      // textbox unless one of the tests below recognises it. "Chat Input", for example, matches
      // none of them and keeps this value.
      std::string kind = T;
      // The trailing space in the prefix ties the match to numbered names such as "Rect 70", which
      // becomes a rectangle. "Pay Method Box" is a rectangle without that prefix and so has to be
      // named in full.
      if (n.starts_with("Rect ") || n == "Pay Method Box") kind = R;
      // The tests are independent and a later match would overwrite an earlier one, but no name in
      // the list meets more than one. "Tri 15" fails the test above and ends up as a triangle
      // here.
      if (n.starts_with("Tri ")) kind = TRI;
      if (n == "Bracket Limit") kind = G;
      // The action is fixed at "-", so parked rows never carry a navigation or toggle target,
      // whatever their name suggests.
      out.push_back({n, kind, {"Parked"}, "-"});
    }
    return out;
  }();
  return table;
}

// The vocabulary of condition names for both tables: each tag used in a row, and each target after
// "NAV:", "GO:" or "TGL:", is found here. The reverse does not hold, as "Wrong password" and
// "Passwords Dont Match" are listed without any row that carries them, so a check that every
// condition has rows must allow for those two.
const std::vector<std::string>& all_conditions() {
  // Spelling has to agree exactly with the tags, including uneven punctuation: "Events: Are you
  // Sure?" ends in a question mark and "Purchase: Are you Sure" does not. Nothing links these
  // literals to the constants above, so renaming a condition means editing both places.
  static const std::vector<std::string> conditions = {
      "Home", "Store", "Library", "Profile", "Settings", "Free Games", "Game: 3D Tavlo", "Game: 3D Stakkor",
      "Events Base", "Events: Create", "Events: Are you Sure?", "Events: Detail", "Events: Match", "Events: Results",
      "Events: Bracket 16", "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128", "Login", "Register",
      "Friends List", "Chat: Friends On", "Chat: Friends Off", "Friends, Chat closed", "Friends: Delete Confirm",
      "Friends: Incoming Request", "Change Password", "Wrong password", "Passwords Dont Match",
      "Payment Methods: no payment exists", "Payment Methods: payment exists", "Purchase Complete",
      "Purchase: Are you Sure", "Add Payment Method: Purchase", "Add Payment Method: Profile",
      "Edit Payment Method: Default", "Edit Payment Method: Secondary", "New Update", "Update Available",
      "Hover Update Now", "Hover Update", "Parked"};
  return conditions;
}

}  // namespace morlo::client_ui::testing
