// shell/runtime/names.h — the object and condition names by which the client binds the played
// project: pages, navigation, Friends/Chat, dialogs, window chrome, covers and descriptions. The
// project is authored apart from the client, so these names are the contract between the two.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "common/color_spec.h"

namespace morlo::runtime {

using NamePair = std::pair<std::string_view, std::string_view>;

// The conditions of which exactly one stays on after a navigation.
inline constexpr std::array<std::string_view, 18> PAGE_CONDITIONS = {
    "Home", "Store", "Library", "Profile", "Settings", "Free Games", "Events Base", "Events: Match",
    "Events: Create", "Events: Detail", "Game: 3D Tavlo", "Events: Results", "Game: 3D Stakkor",
    "Events: Bracket 16", "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128",
    "Events: Are you Sure?"};

// The tournament gate tests this subset of PAGE_CONDITIONS: with tournaments off, any of these
// being on sends the client to Home. A new Events page belongs in both arrays, here for the gate
// and there so that navigation turns it off.
inline constexpr std::array<std::string_view, 10> EVENT_PAGE_CONDS = {
    "Events Base", "Events: Match", "Events: Create", "Events: Detail", "Events: Results",
    "Events: Bracket 16", "Events: Bracket 32", "Events: Bracket 64", "Events: Bracket 128",
    "Events: Are you Sure?"};

// Kept out of PAGE_CONDITIONS, so is_page_condition is false for both. The persistence code
// restores nothing while one of them is on. Its auth_on spells the same two names itself, so a
// rename has to reach both places.
inline constexpr std::array<std::string_view, 2> AUTH_PAGE_CONDITIONS = {"Login", "Register"};

// Navigation button name -> page condition.
inline constexpr std::array<NamePair, 28> NAV_BUTTON_TO_PAGE = {{
    {"Home", "Home"}, {"Home 2", "Home"}, {"Home 3", "Home"},
    {"Events", "Events Base"}, {"Events 3", "Events Base"}, {"Events 4", "Events Base"},
    {"Events 5", "Events Base"}, {"Events 6", "Events Base"},
    {"Store", "Store"}, {"Store 2", "Store"}, {"Store 3", "Store"}, {"Store Dark", "Store"},
    {"Store 6", "Store"}, {"Store 7", "Store"}, {"Store 8", "Store"}, {"Store 9", "Store"},
    {"Free Games Nav", "Free Games"}, {"Free Games", "Free Games"},
    {"Library", "Library"}, {"Library 2", "Library"}, {"Library 3", "Library"},
    {"Settings", "Settings"}, {"Settings 2", "Settings"}, {"Settings 3", "Settings"},
    {"Profile", "Profile"}, {"Profile 2", "Profile"}, {"Profile Nav", "Profile"}, {"Client Name", "Profile"},
}};

// Keyed by the text a tab shows, not by its object name; tab_page trims the text first and the
// match is case-sensitive. A tab whose label is changed finds no page and loses its styling.
inline constexpr std::array<NamePair, 7> NAV_TEXT_TO_COND = {{
    {"Home", "Home"}, {"Events", "Events Base"}, {"Store", "Store"}, {"Free Games", "Free Games"},
    {"Library", "Library"}, {"Settings", "Settings"}, {"Profile", "Profile"},
}};

// Light tab name to dark twin name. The twin takes over the light tab's place and box each frame,
// and the light one is hidden while its page is on. Free Games and Profile have no twin, so those
// tabs stay visible and take the active fill themselves.
inline constexpr std::array<NamePair, 5> NAV_LIGHT_TO_DARK = {{
    {"Home", "Home 3"}, {"Events", "Events 4"}, {"Store", "Store Dark"}, {"Library", "Library 2"},
    {"Settings", "Settings 2"},
}};

// The light tabs the style pass hides and shows.
inline constexpr std::array<std::string_view, 7> LIGHT_TABS = {"Home",    "Events",  "Store", "Free Games Nav",
                                                               "Library", "Profile", "Settings"};

// Bordered text boxes with these names take the active fill whatever page is on. The style pass
// tests untagged top-band objects first, so a title that is one of those is handled as a tab, or
// skipped when its text names no page.
inline constexpr std::array<std::string_view, 14> PAGE_TITLE_NAMES = {
    "Game 3", "Game 4", "Login Title", "Profile Title", "Payments Title", "Register Title", "Free Games Title",
    "Home 2", "Store 3", "Store 6", "Store 7", "Events 3", "Library 3", "Settings 3"};

// Eight-bit channel values scaled to 0..1, so 80 becomes about 0.314. apply_tab_style compares
// fills with ==, so write and compare through these constants rather than rounded copies.
inline constexpr Rgb NAV_FILL_IDLE = {80.0 / 255.0, 81.0 / 255.0, 80.0 / 255.0};
// Darker than the idle fill: 54 / 255 is about 0.212.
inline constexpr Rgb NAV_FILL_ACTIVE = {54.0 / 255.0, 54.0 / 255.0, 54.0 / 255.0};
// Colour of the first of a tab's two layers; the idle or active fill is the second.
inline constexpr Rgb NAV_OUTER = {0.0, 0.0, 0.0};

// The closed panel is a condition of its own, so finding none of the four on means the mode was
// lost, not that the panel is closed. "Friends, Chat closed" is one name with a comma in it.
inline constexpr std::array<std::string_view, 4> FRIENDS_CHAT_MODE_CONDITIONS = {
    "Friends List", "Chat: Friends On", "Chat: Friends Off", "Friends, Chat closed"};
// Copied from the mode list, so the two cannot drift apart.
inline constexpr std::array<std::string_view, 4> FRIENDS_CHAT_CONDITION_TAGS = FRIENDS_CHAT_MODE_CONDITIONS;
// Dialogs are independent of the mode: they are remembered and restored one by one, beside
// whichever mode is on.
inline constexpr std::array<std::string_view, 2> FRIENDS_DIALOG_CONDITIONS = {"Friends: Delete Confirm",
                                                                              "Friends: Incoming Request"};
// The four modes and the two dialogs written out together. set_mode leaves a change to one of
// these names as it is, so a new mode or dialog missing from this list would have its siblings
// switched back on after a deliberate change.
inline constexpr std::array<std::string_view, 6> FRIENDS_CHAT_PERSIST_CONDITIONS = {
    "Friends List", "Chat: Friends On", "Chat: Friends Off", "Friends, Chat closed",
    "Friends: Delete Confirm", "Friends: Incoming Request"};
// The same eight objects that FRIENDS_CHAT_TOGGLES wires; a toggle added to one needs adding to
// the other. "Friends List" names an object here and a condition in the mode list.
inline constexpr std::array<std::string_view, 8> FRIENDS_CHAT_TOGGLE_NAMES = {
    "Chat 2", "Chat 4", "Rect 116", "Rect 128", "Rect 131", "Rect 132", "Friends List", "Friends List 2"};
inline constexpr std::array<std::string_view, 3> CHAT_SPACE_GUIDE_NAMES = {"Chat Space", "Chat Space 1",
                                                                           "Chat Space 2"};

// Carried over by the persistence wrapper when a new set of conditions is applied, unless that set
// is empty or opens an auth page.
inline constexpr std::array<std::string_view, 3> CHANGE_PASSWORD_CONDITION_TAGS = {
    "Wrong password", "Passwords Dont Match", "Change Password"};

// Also listed as a page and as an Events page, unlike the purchase condition below. That one has
// no question mark, and matching is exact, so the two spellings must stay as they are.
inline constexpr std::string_view EVENTS_SURE_CONDITION = "Events: Are you Sure?";
inline constexpr std::string_view PURCHASE_SURE_CONDITION = "Purchase: Are you Sure";
// The three confirmation lists hold "Are you Sure?", "Are you sure?" and "Are you Sure". They
// differ only in case or punctuation, but name different objects under exact comparison.
inline constexpr std::array<std::string_view, 4> EVENTS_SURE_NAMES = {"No 2", "Yes 2", "Are you Sure?", "Rect 185"};
inline constexpr std::array<std::string_view, 4> PURCHASE_CONFIRM_NAMES = {"Rect 172", "Are you sure?", "Yes", "No"};
inline constexpr std::array<std::string_view, 4> FRIENDS_DELETE_CONFIRM_NAMES = {
    "Friends Delete Panel", "Are you Sure", "Delete Yes", "Delete No"};
inline constexpr std::array<std::string_view, 4> FRIENDS_INCOMING_REQUEST_NAMES = {
    "Friends Incoming Panel", "Friend Request Title", "Request Accept", "Request Decline"};

// The tag prefixes that mark a purchase-window object.
inline constexpr std::array<std::string_view, 4> PURCHASE_TAG_PREFIXES = {"Payment Methods", "Purchase",
                                                                          "Add Payment Method", "Edit Payment Method"};

// This name and the next two are repeated in WINDOW_CHROME_NAMES, so a renamed button has to
// change in both places.
inline constexpr std::string_view WINDOW_BTN_CLOSE = "Rect 59";
inline constexpr std::string_view WINDOW_BTN_MAXIMIZE = "Rect 60";
inline constexpr std::string_view WINDOW_BTN_MINIMIZE = "Rect 61";
inline constexpr std::string_view LEGACY_CLOSE_NAME = "X";
inline constexpr std::array<std::string_view, 8> WINDOW_CHROME_NAMES = {
    "Rect 59", "Rect 60", "Rect 61", "Line 5", "Line 6", "Line 7", "Rect 64", "Rect 65"};

inline constexpr std::string_view CLIENT_OBJECT = "Client";
// The style pass writes BRAND_TEXT into this object and keeps its hitbox on. The same name is a
// key of NAV_BUTTON_TO_PAGE, where it leads to Profile.
inline constexpr std::string_view CLIENT_TITLE_OBJECT = "Client Name";
inline constexpr std::string_view BRAND_TEXT = "Morlo";
inline constexpr std::string_view BRACKET_LIMIT_OBJECT = "Bracket Limit";

// Object name to image file name. Six objects share four files: the plain and the Home cover of a
// game use the same picture, while the two Rect objects use the detail version.
inline constexpr std::array<NamePair, 6> STORE_COVER_FILES = {{
    {"Tavlo 3D Img", "tavlo_3d.png"},
    {"Stakkor 3D Img", "stakkor_3d.png"},
    {"Tavlo 3D Img Home", "tavlo_3d.png"},
    {"Stakkor 3D Img Home", "stakkor_3d.png"},
    {"Rect 56", "tavlo_3d_detail.png"},
    {"Rect 55", "stakkor_3d_detail.png"},
}};
inline constexpr std::string_view EVENTS_COVER_RECT = "Rect 187";
// The values are themselves keys of STORE_COVER_FILES, so a product reaches its picture in two
// look-ups: "com.local.3d-tavlo" gives "Tavlo 3D Img", which gives "tavlo_3d.png".
inline constexpr std::array<NamePair, 2> EVENTS_COVER_BY_PRODUCT = {{
    {"com.local.3d-tavlo", "Tavlo 3D Img"},
    {"com.local.3d-stakkor", "Stakkor 3D Img"},
}};

// The keys are page conditions. The compiler joins neighbouring literals with nothing between
// them, so the space at the end of a piece is what separates the sentences.
inline constexpr std::array<NamePair, 2> STORE_DESCRIPTIONS_BY_TAG = {{
    {"Game: 3D Tavlo",
     "Classic tavlo with an added vertical dimension. Move tavlo pieces up and down on a real 3D Board. "
     "Learn through the tutorial, practice solo, and jump into online multiplayer."},
    {"Game: 3D Stakkor",
     "The classic puzzle game with an added dimension and more Stakkor Pieces. Clear a layer to score points "
     "and stop the stack from reaching the top. Play solo or jump into online multiplayer."},
}};
inline constexpr std::string_view STORE_DESC_FONT = "lilitaone";
inline constexpr double STORE_DESC_FONT_SIZE = 26.0;

// Launch buttons -> product id.
inline constexpr std::array<NamePair, 6> LAUNCH_BUTTON_PRODUCTS = {{
    {"Play Game", "com.local.3d-tavlo"},
    {"Play Game 2", "com.local.3d-stakkor"},
    {"Play Game 3", "com.local.3d-tavlo"},
    {"Play Game 4", "com.local.3d-stakkor"},
    {"Play Game (Tavlo)", "com.local.3d-tavlo"},
    {"Play Game (Stakkor)", "com.local.3d-stakkor"},
}};
inline constexpr std::array<std::string_view, 4> LOGOUT_BUTTONS = {"Log Out", "Log Out 2", "Log Out 3",
                                                                   "Settings Log Out"};
inline constexpr std::string_view LOGIN_BUTTON = "Login 4";
inline constexpr std::string_view REGISTER_BUTTON = "Register 5";
// page_styles.cpp spells these two names out when it handles a press and when it styles the
// labels, so a rename has to be made there as well.
inline constexpr std::array<std::string_view, 2> DISPLAY_MODE_BUTTONS = {"Full Screen", "Windowed"};
inline constexpr std::array<std::string_view, 2> STORE_PURCHASE_BUTTONS = {"Purchase", "Purchase 2"};
inline constexpr std::array<std::string_view, 4> CHAT_SEND_CONTROLS = {"Send", "Send 2", "Rect 113", "Rect 159"};

// Friends/Chat toggles: object, condition turned on, condition turned off.
struct ToggleWiring {
  std::string_view object;
  std::string_view on;
  std::string_view off;
};
// Each row swaps one mode condition for another, so a single mode stays on. The rows form opposite
// pairs: "Chat 2" goes from closed to chat and "Rect 116" goes back, as do "Chat 4" and "Rect
// 128", "Friends List" and "Rect 132", "Friends List 2" and "Rect 131".
inline constexpr std::array<ToggleWiring, 8> FRIENDS_CHAT_TOGGLES = {{
    {"Chat 2", "Chat: Friends Off", "Friends, Chat closed"},
    {"Chat 4", "Chat: Friends On", "Friends List"},
    {"Friends List", "Friends List", "Friends, Chat closed"},
    {"Friends List 2", "Chat: Friends On", "Chat: Friends Off"},
    {"Rect 116", "Friends, Chat closed", "Chat: Friends Off"},
    {"Rect 128", "Friends List", "Chat: Friends On"},
    {"Rect 131", "Chat: Friends Off", "Chat: Friends On"},
    {"Rect 132", "Friends, Chat closed", "Friends List"},
}};

// Payment controls that get a hitbox at load.
inline constexpr std::array<std::string_view, 35> PAYMENT_CONTROL_NAMES = {
    "Back 2", "Visa 2", "Close 2", "Close 3", "Pay Add", "Delete 2", "Default 2", "Make Default",
    "Mastercard 2", "Mastercard 3", "Debit Card: 2", "Go to Library", "PayEdit Close", "Purchase Back",
    "Credit Card: 2", "Credit Card: 3", "PayEdit Delete", "Add payment method", "Add payment method 2",
    "Add payment method 4", "Continue with Stripe", "**** **** **** 1234 3", "**** **** **** 1234 4",
    "**** **** **** 1234 5", "PayAdd Cancel Profile", "PayAdd Cancel Purchase", "Choose a payment method",
    "PayAdd Continue Profile", "PayAdd Continue Purchase", "PayAdd Card Label Profile",
    "PayAdd Card Label Purchase", "Back", "Close", "Delete", "Purchase Game"};
// Held in lower case, so a text has to be lowered before an exact comparison can match. One label
// is listed both with and without its full stop for the same reason.
inline constexpr std::array<std::string_view, 5> PAYMENT_CONTROL_TEXTS = {
    "add payment method", "add payment method.", "go to library", "close", "back"};

// Events objects the tournament gate hides.
inline constexpr std::array<std::string_view, 9> EVENTS_GATED_NAMES = {
    "Events", "Events 3", "Events 4", "Events 5", "Events 6", "Events 7", "Events 8", "Create New Tournament", "+"};

// Update banner and buttons.
inline constexpr std::string_view COND_NEW_UPDATE = "New Update";
inline constexpr std::string_view COND_UPDATE_AVAILABLE = "Update Available";
inline constexpr std::string_view COND_HOVER_UPDATE_NOW = "Hover Update Now";
inline constexpr std::string_view COND_HOVER_UPDATE = "Hover Update";
inline constexpr std::string_view UPDATE_BUTTON = "Update";
inline constexpr std::string_view UPDATE_NOW_BUTTON = "Update Now";
inline constexpr std::array<std::string_view, 4> UPDATE_DECORATION_NAMES = {"Update 2", "Update Now 2",
                                                                            "Update Available!", "Update Available! 2"};

// The top band: objects whose centre lies above this y are tabs or chrome.
inline constexpr double TOP_BAND_Y = 130.0;

// ---- look-ups -----------------------------------------------------------------------------------

template <std::size_t N>
constexpr bool name_in(const std::array<std::string_view, N>& names, std::string_view name) {
  // A linear scan with exact, case-sensitive comparison; nothing is trimmed, so callers trim first
  // where authored text may carry spaces.
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// The value for a key of a pair table; empty when absent.
template <std::size_t N>
constexpr std::string_view lookup(const std::array<NamePair, N>& table, std::string_view key) {
  for (const auto& [k, v] : table) {
    // The first matching key wins. The view returned points at the table's string literals, so it
    // stays valid after the key is gone.
    if (k == key) return v;
  }
  // Empty can stand for "absent" because no pair table here holds an empty value.
  return {};
}

template <std::size_t N>
constexpr bool has_key(const std::array<NamePair, N>& table, std::string_view key) {
  for (const auto& [k, v] : table) {
    if (k == key) return true;
  }
  return false;
}

inline bool is_page_condition(std::string_view name) { return name_in(PAGE_CONDITIONS, name); }
inline bool is_auth_page(std::string_view name) { return name_in(AUTH_PAGE_CONDITIONS, name); }

}  // namespace morlo::runtime
