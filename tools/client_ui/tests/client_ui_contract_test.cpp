// tools/client_ui/tests/client_ui_contract_test.cpp — the name contract between the played project
// and the client: one case per check of the layout document, each run on the generated project
// (no complaint) and on a small broken copy of it (the complaint the check exists for).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "designer/model/hitbox_actions.h"
#include "designer/scene/object_geometry.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/client_ui/client_ui.h"
#include "tools/client_ui/tests/bound_names.h"
#include "tools/client_ui/tests/layout_view.h"

namespace morlo::client_ui::testing {
namespace {

namespace fs = std::filesystem;
using model::EditorObject;
using Problems = std::vector<std::string>;

// One case's input. The checks take it by mutable reference because they look up objects through
// non-const pointers, and the card list check even switches conditions in it. Each test builds its
// own, so what a breaker changes ends with that test.
struct Fixture {
  model::ProjectContent project;
  fs::path covers;  // the folder the cover images stand in
};

// (x0, y0) is the upper left corner and (x1, y1) the lower right one. Y grows downward, so "below"
// means a larger y.
scene::Aabb box(EditorObject& o) { return scene::object_aabb(o); }

// One decimal per coordinate, as in "(74.0, 256.0)-(174.0, 280.0)". snprintf cuts the text at 95
// characters, so an absurdly large coordinate shortens the message instead of running past the
// buffer.
std::string describe(const scene::Aabb& b) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f)-(%.1f, %.1f)", b.x0, b.y0, b.x1, b.y1);
  return text;
}

// The limit itself still counts as near. The default of one unit absorbs rounding in the layout; a
// tolerance of 0 demands equal values, which the twin check uses.
bool near(double a, double b, double tolerance = 1.0) { return std::abs(a - b) <= tolerance; }

// Comparing tags as sets ignores their order and repeated entries; a missing or an extra tag still
// shows.
std::set<std::string> tag_set(const std::vector<std::string>& tags) { return {tags.begin(), tags.end()}; }

// The actions a hit column entry stands for.
model::ActionList expected_actions(const std::string& hit) {
  // The result is compared whole with the object's stored actions, so each key and value here has
  // to match what the generator writes.
  auto condition = [](const std::string& id, const char* mode) {
    Json a = Json::object();
    a["type"] = "condition";
    a["condition_id"] = id;
    a["mode"] = mode;
    a["event"] = "click";
    return a;
  };
  // Cutting after the first colon keeps a colon inside the page name: "GO:Events: Bracket 16"
  // opens "Events: Bracket 16". The current page is switched off before the new one goes on, and
  // since lists are compared in order, the reverse order would be reported.
  if (hit.starts_with("NAV:") || hit.starts_with("GO:")) {
    return {model::disable_current_condition_action(), condition(hit.substr(hit.find(':') + 1), "on")};
  }
  if (hit.starts_with("TGL:")) {
    // "TGL:" is four characters long, so "TGL:A|B" leaves "A|B" with the bar at 1, which gives A
    // on and then B off. The entry must contain the bar, since both names are cut out around it.
    const std::string body = hit.substr(4);
    const auto bar = body.find('|');
    return {condition(body.substr(0, bar), "on"), condition(body.substr(bar + 1), "off")};
  }
  // "H" ends here and so demands a hitbox with an empty action list. "-" gives the same empty
  // list; whether a hitbox may exist at all is decided by the caller.
  return {};
}

// These are object names, not the words shown on the tabs: the object "Free Games Nav" belongs to
// the label "Free Games".
const std::vector<std::string>& light_tabs() {
  static const std::vector<std::string> tabs = {"Home", "Events", "Store", "Free Games Nav", "Library", "Profile",
                                                "Settings"};
  return tabs;
}

// Twin name to light tab name, with each light tab the target of one twin. The keys also serve as
// the list of page-tagged objects that may stand in the top band.
const std::map<std::string, std::string>& dark_twins() {
  static const std::map<std::string, std::string> twins = {{"Home 3", "Home"},
                                                           {"Events 4", "Events"},
                                                           {"Store Dark", "Store"},
                                                           {"Library 2", "Library"},
                                                           {"Settings 2", "Settings"},
                                                           {"Free Games Tab On", "Free Games Nav"},
                                                           {"Profile Tab On", "Profile"}};
  return twins;
}

// The whole name has to match; a condition that merely begins with a page's name is a page only if
// it is listed itself.
bool is_page(const std::string& c) {
  const auto& pages = page_conditions();
  return std::find(pages.begin(), pages.end(), c) != pages.end();
}

// False for an object without tags, so untagged objects such as the light tabs fall outside the
// rules for page objects.
bool tagged_with_page(const EditorObject& o) {
  return std::any_of(o.condition_tags.begin(), o.condition_tags.end(), is_page);
}

// ---- the checks ---------------------------------------------------------------------------------

// 1. Names once each with their kinds; the conditions; no variables; click actions only.
Problems names_conditions_and_actions(Fixture& f) {
  Problems out;
  // A lookup by name hands back a single object, so with a duplicate the other checks would
  // examine one of the two and say nothing of the other.
  std::map<std::string, int> count;
  for (auto& o : root(f.project).objects) ++count[o->name];
  for (const auto& [name, n] : count) {
    if (n != 1) out.push_back("\"" + name + "\" exists " + std::to_string(n) + " times");
  }
  // A missing name is reported here, which is why several later checks just skip a null lookup
  // instead of repeating the complaint.
  auto expect_kinds = [&](const std::vector<BoundName>& table) {
    for (const BoundName& b : table) {
      EditorObject* o = find(f.project, b.name);
      if (o == nullptr) {
        out.push_back("\"" + b.name + "\" is missing");
      } else if (o->kind != b.kind) {
        out.push_back("\"" + b.name + "\" is a " + o->kind + ", not a " + b.kind);
      }
    }
  };
  expect_kinds(bound_names());
  expect_kinds(parked_names());
  // Compared as a list, so two swapped conditions fail just as a missing one does.
  std::vector<std::string> conditions;
  for (const auto& c : root(f.project).conditions) conditions.push_back(c.name);
  if (conditions != all_conditions()) out.push_back("the conditions differ from the 41 and \"Parked\"");
  if (!root(f.project).variables.empty() || !f.project.model.global_variables.empty()) out.push_back("variables");
  for (auto& o : root(f.project).objects) {
    // Pages are changed through condition actions, as expected_actions builds them, so a navigate
    // action is a complaint even when it is bound to a click.
    for (const auto& a : o->hitbox_actions) {
      const std::string type = model::action_type(a);
      if (model::action_event(a) != "click") out.push_back("\"" + o->name + "\" has a non-click action");
      if (type == "navigate" || type == "variable") out.push_back("\"" + o->name + "\" has a " + type + " action");
    }
  }
  return out;
}

// 2. The view object.
Problems client_frame(Fixture& f) {
  Problems out;
  // Being first in the object list is part of the contract, so the view is taken by position and
  // its name is checked afterwards. With x and y as the centre, 1400 x 1000 at (750, 560) spans x
  // 50 to 1450 and y 60 to 1060, the same edges the payment menu check uses for "covers the view".
  EditorObject& c = *root(f.project).objects.front();
  if (c.name != "Client") out.push_back("the first object is \"" + c.name + "\"");
  if (c.kind != model::KIND_RECTANGLE || c.rect_layers != 1 || c.rect_w != 1400 || c.rect_h != 1000 || c.x != 750 ||
      c.y != 560 || c.corner_radius != 24 || !c.condition_tags.empty()) {
    out.push_back("the first object is not the 1400 x 1000 view at (750, 560), corner 24, one layer, untagged");
  }
  return out;
}

// 3. Light tabs, dark twins and the top band.
Problems tabs_and_twins(Fixture& f) {
  Problems out;
  for (const std::string& name : light_tabs()) {
    EditorObject* tab = find(f.project, name);
    if (tab == nullptr) continue;
    // y is the tab's centre. The hide-when list is compared in order, so "Register" before "Login"
    // is a complaint too.
    if (!tab->condition_tags.empty() || tab->y >= 130 || !tab->border ||
        tab->hide_when_conditions != std::vector<std::string>{"Login", "Register"}) {
      out.push_back("light tab \"" + name + "\" is not an untagged bordered textbox of the top band hidden on sign-in");
    }
  }
  for (const auto& [twin_name, light_name] : dark_twins()) {
    EditorObject* twin = find(f.project, twin_name);
    EditorObject* light = find(f.project, light_name);
    if (twin == nullptr || light == nullptr) continue;
    if (twin->condition_tags.empty()) out.push_back("twin \"" + twin_name + "\" is untagged");
    // A twin stands in the exact place of its light tab, so even a shift of half a unit is
    // reported.
    if (!near(twin->x, light->x, 0) || !near(twin->y, light->y, 0) || !near(twin->rect_w, light->rect_w, 0) ||
        !near(twin->rect_h, light->rect_h, 0)) {
      out.push_back("twin \"" + twin_name + "\" does not share the geometry of \"" + light_name + "\"");
    }
  }
  // The texts on the tabs, compared below with an object's text rather than its name.
  static const std::set<std::string> labels = {"Home", "Events", "Store", "Free Games", "Library", "Settings", "Profile"};
  for (auto& o : root(f.project).objects) {
    // The centre decides, not the edges: a tall page object may reach above y 130 as long as its
    // middle lies at 130 or lower.
    const double cy = scene::object_center_xy(*o).y;
    if (tagged_with_page(*o) && cy < 130 && !dark_twins().contains(o->name)) {
      out.push_back("page object \"" + o->name + "\" is centred in the top band");
    }
    const bool light = std::find(light_tabs().begin(), light_tabs().end(), o->name) != light_tabs().end();
    // All of these traits must meet in one object. An untagged, bordered textbox reading "Store"
    // and centred at y 100 is reported unless it is a listed light tab; with a tag, without a
    // border or centred at y 130 it passes.
    if (!light && o->kind == model::KIND_TEXTBOX && o->border && o->condition_tags.empty() && cy < 130 &&
        labels.contains(o->text)) {
      out.push_back("\"" + o->name + "\" is another untagged bordered textbox with a page label in the top band");
    }
  }
  return out;
}

// 4. Hitboxes: hide-when objects have one, every one is seeded, and the hit column's actions.
Problems hitboxes(Fixture& f) {
  Problems out;
  for (auto& o : root(f.project).objects) {
    // This pair of rules covers every object of the project, parked and unnamed in the tables
    // alike; the loop after it looks only at the bound names.
    if (!o->hide_when_conditions.empty() && !o->has_hitbox) out.push_back("\"" + o->name + "\" hides without a hitbox");
    if (o->has_hitbox && !o->hitbox_defaults_seeded) out.push_back("\"" + o->name + "\" is not seeded");
  }
  for (const BoundName& b : bound_names()) {
    EditorObject* o = find(f.project, b.name);
    if (o == nullptr) continue;
    // "-" expects no hitbox, and any other entry expects one. Actions are compared only where a
    // hitbox exists, so an object that lost its hitbox gets one complaint from this loop, not two.
    if (o->has_hitbox != (b.hit != "-")) out.push_back("\"" + b.name + "\": hitbox " + (o->has_hitbox ? "on" : "off"));
    if (o->has_hitbox && o->hitbox_actions != expected_actions(b.hit)) {
      out.push_back("\"" + b.name + "\" does not carry the actions " + b.hit);
    }
  }
  return out;
}

// 5. The purchase prefixes, and the tags the tables give.
Problems purchase_prefixes_and_tags(Fixture& f) {
  Problems out;
  static const std::set<std::string> purchase = {
      "Payment Methods: no payment exists", "Payment Methods: payment exists", "Purchase Complete",
      "Purchase: Are you Sure",             "Add Payment Method: Purchase",    "Add Payment Method: Profile",
      "Edit Payment Method: Default",       "Edit Payment Method: Secondary"};
  // The prefixes carry no colon, so "Purchase Banner" is caught as well: it begins with "Purchase"
  // but is not in the set above. The match is case-sensitive.
  auto prefixed = [](const std::string& s) {
    return s.starts_with("Payment Methods") || s.starts_with("Purchase") || s.starts_with("Add Payment Method") ||
           s.starts_with("Edit Payment Method");
  };
  for (const auto& c : root(f.project).conditions) {
    if (prefixed(c.name) && !purchase.contains(c.name)) out.push_back("condition \"" + c.name + "\"");
  }
  // Tags are searched apart from the conditions because an object can carry a tag that no
  // condition declares. The breaker for this check adds just such a tag.
  for (auto& o : root(f.project).objects) {
    for (const auto& t : o->condition_tags) {
      if (prefixed(t) && !purchase.contains(t)) out.push_back("\"" + o->name + "\" has the tag \"" + t + "\"");
    }
  }
  for (const BoundName& b : bound_names()) {
    EditorObject* o = find(f.project, b.name);
    if (o != nullptr && tag_set(o->condition_tags) != tag_set(b.tags)) {
      out.push_back("\"" + b.name + "\" does not carry its table's tags");
    }
  }
  // Friends/Chat objects carry only mode tags.
  for (auto& o : root(f.project).objects) {
    if (has_any_tag(*o, friends_chat_modes()) && tagged_with_page(*o)) {
      out.push_back("Friends/Chat object \"" + o->name + "\" has a page tag");
    }
  }
  return out;
}

// 6. Description candidates on the game pages.
Problems description_candidates(Fixture& f) {
  Problems out;
  std::set<std::string> found;
  for (auto& o : root(f.project).objects) {
    // Being tagged for either of the two game pages is enough.
    if (!has_any_tag(*o, {"Game: 3D Tavlo", "Game: 3D Stakkor"})) continue;
    const scene::Aabb b = box(*o);
    // A candidate is an object at least 400 wide whose text is not exactly "Text". Wide cards stay
    // out through that text alone: the breaker gives "Tavlo Info Card" the text "Info", and the
    // card becomes a candidate.
    if (b.x1 - b.x0 >= 400 && o->text != "Text") found.insert(o->name);
  }
  // Both descriptions must be found and nothing else. When one is absent, the messages list what
  // was found, so the missing one is the name that does not appear.
  if (found != std::set<std::string>{"Tavlo Description", "Stakkor Description"}) {
    for (const auto& n : found) out.push_back("description candidate \"" + n + "\"");
    if (found.empty()) out.push_back("no description candidate");
  }
  return out;
}

// 7. Price labels only where meant.
Problems price_labels(Fixture& f) {
  Problems out;
  std::set<std::string> found;
  for (auto& o : root(f.project).objects) {
    const std::string& n = o->name;
    const std::string& t = o->text;
    // A name counts by its beginning, a text only as a whole: "$5 Tavlo" is priced through its
    // name, while "100" can be priced only through its text. The Entry Fee objects are left out by
    // name, even when their text reads like a price.
    const bool priced = n.starts_with("$5") || n.starts_with("$ 5") || t == "Free" || t == "$5" || t == "$ 5" ||
                        t == "$5.00";
    if (priced && !n.starts_with("Entry Fee")) found.insert(n);
  }
  // The sets are compared both ways: a stray label is reported, and so is a meant one that no
  // longer looks like a price.
  const std::set<std::string> meant = {"$5 Tavlo", "$5 Stakkor", "$ 5", "$ 5 2", "100"};
  if (found != meant) {
    for (const auto& n : found) {
      if (!meant.contains(n)) out.push_back("stray price label \"" + n + "\"");
    }
    for (const auto& n : meant) {
      if (!found.contains(n)) out.push_back("\"" + n + "\" is no price label");
    }
  }
  return out;
}

// 8. The friends list before its buttons; the chat layouts' large rectangles and stray names.
Problems friends_list_and_chat(Fixture& f) {
  Problems out;
  EditorObject* list = find(f.project, "Friends Search");
  // Without the list the order has nothing to be measured against, so the check stops here with
  // this single complaint.
  if (list == nullptr) return {"no friends list"};
  if (list->has_hitbox) out.push_back("the friends list has a hitbox");
  for (const char* after : {"Chat 4", "Rect 132", "Tri 8"}) {
    // A smaller index means earlier in the object list. The breaker swaps the list with "Chat 4",
    // which puts the button first.
    if (index_of(f.project, after) < index_of(f.project, "Friends Search")) {
      out.push_back(std::string("\"") + after + "\" comes before the friends list");
    }
  }
  // The permitted rectangles of both chat layouts. Both sides must reach 40 to count, so a 300 x
  // 30 bar is not expected here.
  const std::set<std::string> large = {"Rect 114", "Rect 115", "Rect 113", "Chat Space 2",
                                       "Rect 126", "Rect 149", "Rect 159", "Chat Space"};
  std::set<std::string> bound;
  for (const BoundName& b : bound_names()) {
    // Only names whose tags are exactly one of the two layouts are collected; a name tagged with
    // both would not be.
    if (tag_set(b.tags) == tag_set({"Chat: Friends Off"}) || tag_set(b.tags) == tag_set({"Chat: Friends On"})) {
      bound.insert(b.name);
    }
  }
  std::set<std::string> found;
  for (auto& o : root(f.project).objects) {
    if (!has_any_tag(*o, {"Chat: Friends Off", "Chat: Friends On"}) || o->name == "Friends Search") continue;
    if (o->kind == model::KIND_RECTANGLE && o->rect_w >= 40 && o->rect_h >= 40) found.insert(o->name);
    // Names of these two patterns must come from the tables, whatever the object's size or kind,
    // so a leftover small "Rect" in a chat layout is reported.
    if ((o->name.starts_with("Rect ") || o->name.starts_with("[username] ")) && !bound.contains(o->name)) {
      out.push_back("stray chat object \"" + o->name + "\"");
    }
  }
  if (found != large) out.push_back("the chat rectangles of 40 x 40 or more are not the panels and guides");
  return out;
}

// 9. Covers at 16:9.
Problems covers_at_16_9(Fixture& f) {
  Problems out;
  for (const char* name : {"Tavlo 3D Img", "Stakkor 3D Img", "Tavlo 3D Img Home", "Stakkor 3D Img Home", "Rect 187",
                           "Rect 56", "Rect 55"}) {
    EditorObject* o = find(f.project, name);
    if (o == nullptr) continue;
    // The deviation is relative, up to one percent. A cover 400 wide fits exactly at a height of
    // 225; at 227 it is 0.9 percent off and passes, at 228 it is 1.3 percent off and fails.
    const double ratio = o->rect_w / o->rect_h;
    if (std::abs(ratio / (16.0 / 9.0) - 1) > 0.01) out.push_back(std::string("cover \"") + name + "\" is not 16:9");
  }
  return out;
}

// 10. Bracket slots and keys.
Problems bracket_slots(Fixture& f) {
  Problems out;
  for (int n : {16, 32, 64, 128}) {
    // The blank after the number keeps the sizes apart: "B16 M " cannot match a slot of another
    // bracket.
    const std::string prefix = "B" + std::to_string(n) + " M ";
    const std::string tag = "Events: Bracket " + std::to_string(n);
    int slots = 0;
    for (auto& o : root(f.project).objects) {
      if (!o->name.starts_with(prefix)) continue;
      ++slots;
      if (!has_tag(*o, tag)) out.push_back("\"" + o->name + "\" lacks its tag");
      const scene::Aabb b = box(*o);
      // The slots must stay within x 74 to 1426 and y 256 to 976, with one unit of slack on each
      // side.
      if (b.x0 < 74 - 1 || b.x1 > 1426 + 1 || b.y0 < 256 - 1 || b.y1 > 976 + 1) {
        out.push_back("\"" + o->name + "\" leaves the bracket area: " + describe(b));
      }
    }
    // A knockout of n players has n - 1 matches with two slots each: 30 slots for 16 players. The
    // count finds surplus slots, and the key list below finds misnamed ones; neither would find
    // both.
    if (slots != 2 * (n - 1)) out.push_back(prefix + "has " + std::to_string(slots) + " slots");
    // Rounds per side before the final. lround keeps a logarithm that comes out slightly below a
    // whole number from losing a round.
    const int rounds = static_cast<int>(std::lround(std::log2(n))) - 1;
    std::vector<std::string> keys = {"F"};
    for (int r = 0; r < rounds; ++r) {
      // For n = 16 there are three rounds with 4, 2 and 1 matches per side. That makes 7 on the
      // left, 7 on the right and the final "F": 15 keys, and 30 slots once " A" and " B" are
      // added.
      for (int i = 0; i < (n >> (r + 2)); ++i) {
        keys.push_back("L" + std::to_string(r) + "-" + std::to_string(i));
        keys.push_back("R" + std::to_string(r) + "-" + std::to_string(i));
      }
    }
    for (const auto& k : keys) {
      for (const char* side : {" A", " B"}) {
        if (find(f.project, prefix + k + side) == nullptr) out.push_back("missing \"" + prefix + k + side + "\"");
      }
    }
  }
  return out;
}

// 11. The card lists of Home and Events.
Problems card_lists(Fixture& f) {
  // One card list: the condition that shows its page, the window around it, two neighbouring cards
  // and the objects that belong on each card.
  struct CardList {
    const char* page;
    const char* window;
    const char* card1;
    const char* card2;
    std::vector<const char*> texts1, texts2;
  };
  // The last two columns hold object names, not displayed texts, hence endings such as the 3 in
  // "Entry Fee: $5 3".
  const CardList lists[] = {
      {"Home", "Events Rect", "Rect 188", "Rect 189",
       {"Tournament: 3D Tavlo", "8/9/2026 12:00 pm", "Entry Fee: $5 3"},
       {"Tournament: 3D Stakkor", "8/9/2026 11:15 pm", "Entry Fee: $10"}},
      {"Events Base", "Events Rect 2", "Rect 174", "Rect 177",
       {"3D Tavlo 5", "9/8/2026", "12 pm - 1 pm", "Entry Fee: $5"},
       {"3D Tavlo 6", "9/8/2026 2", "12 pm - 1 pm 2", "Entry Fee: $5 2"}}};
  Problems out;
  for (const CardList& l : lists) {
    EditorObject* window = find(f.project, l.window);
    EditorObject* c1 = find(f.project, l.card1);
    EditorObject* c2 = find(f.project, l.card2);
    if (window == nullptr || c1 == nullptr || c2 == nullptr) {
      out.push_back(std::string(l.page) + ": a list card or window is missing");
      continue;
    }
    // x is a centre, so this is the gap between two cards of equal width: centres at 300 and 724
    // with a width of 400 put the edges at 500 and 524, a gap of 24.
    if (!near(c2->x - c1->x - c1->rect_w, 24)) out.push_back(std::string(l.page) + ": column gap is not 24");
    // A text may stick out by one unit on any side. A text that does not exist is skipped, as the
    // name check is where that belongs.
    auto inside = [&](EditorObject& card, const std::vector<const char*>& texts) {
      const scene::Aabb cb = box(card);
      for (const char* name : texts) {
        EditorObject* t = find(f.project, name);
        if (t == nullptr) continue;
        const scene::Aabb tb = box(*t);
        if (tb.x0 < cb.x0 - 1 || tb.x1 > cb.x1 + 1 || tb.y0 < cb.y0 - 1 || tb.y1 > cb.y1 + 1) {
          out.push_back(std::string("\"") + name + "\" leaves its card: " + describe(tb));
        }
      }
    };
    inside(*c1, l.texts1);
    inside(*c2, l.texts2);
    const scene::Aabb wb = box(*window);
    // Which objects are visible depends on the conditions that are on, so the page has to be
    // switched on before the loop asks for them. The setting stays in the fixture afterwards.
    switch_on(f.project, {l.page, "Friends, Chat closed"});
    for (EditorObject* o : f.project.model.visible_objects()) {
      if (o->name == "Client" || has_any_tag(*o, friends_chat_modes())) continue;
      const scene::Aabb b = box(*o);
      // Reported is what starts at or under the window's lower edge, within one unit, and shares
      // some width with it. An object that merely crosses that edge, or stands beside the window,
      // is not.
      if (b.y0 >= wb.y1 - 1 && b.x1 > wb.x0 && b.x0 < wb.x1) {
        out.push_back("\"" + o->name + "\" lies below the " + l.page + " list: " + describe(b));
      }
    }
  }
  return out;
}

// 12. The Profile banner column.
Problems profile_banner_column(Fixture& f) {
  Problems out;
  EditorObject* panel = find(f.project, "Profile Panel");
  // The panel's right edge at 742 leaves 14 units before the banner column begins at 756.
  if (panel == nullptr || !near(box(*panel).x1, 742)) out.push_back("\"Profile Panel\" does not end at x 742");
  for (auto& o : root(f.project).objects) {
    if (!has_tag(*o, "Profile")) continue;
    const scene::Aabb b = box(*o);
    // An object reaches the column when it extends past x 757 and overlaps the heights between 320
    // and 540. Ending exactly at 320 or starting at 540 does not count.
    if (b.x1 > 756 + 1 && b.y1 > 320 && b.y0 < 540) out.push_back("\"" + o->name + "\" reaches the banner column");
  }
  return out;
}

// 13. Both payment-menu variants centre on their outer panel.
Problems payment_menu_centring(Fixture& f) {
  Problems out;
  const std::pair<const char*, const char*> variants[] = {{"Payment Methods: payment exists", "Rect 87"},
                                                          {"Payment Methods: no payment exists", "Rect 84"}};
  for (const auto& [tag, panel_name] : variants) {
    EditorObject* panel = find(f.project, panel_name);
    if (panel == nullptr) continue;
    // The panel is kept out of its own content; counted in, it would pull the group's centre
    // toward itself and hide a shift.
    std::vector<EditorObject*> content;
    for (auto& o : root(f.project).objects) {
      if (has_tag(*o, tag) && o.get() != panel) content.push_back(o.get());
    }
    const auto centre = scene::group_aabb_center(content);
    const scene::Aabb pb = box(*panel);
    // A group without a centre is a complaint too. The four units apply to the centre, so content
    // that grows by 8 on one side moves it by 4 and passes, while growth by 10 moves it by 5 and
    // fails.
    if (!centre || !near(centre->x, (pb.x0 + pb.x1) / 2, 4) || !near(centre->y, (pb.y0 + pb.y1) / 2, 4)) {
      out.push_back(std::string(tag) + ": the content is not centred on \"" + panel_name + "\"");
    }
    for (EditorObject* o : content) {
      const scene::Aabb b = box(*o);
      // These are the edges of the view. An object this large would centre the group on the view,
      // whatever the rest of the menu did.
      if (b.x0 <= 50 && b.y0 <= 60 && b.x1 >= 1450 && b.y1 >= 1060) out.push_back("\"" + o->name + "\" covers the view");
    }
  }
  return out;
}

// 14. The launcher zone stays free of page objects.
Problems launcher_zone(Fixture& f) {
  Problems out;
  for (auto& o : root(f.project).objects) {
    // A confirmation's dim lies over the whole window, the launcher included, while its dialog is up.
    if (!tagged_with_page(*o) || o->name == "Events Sure Dim") continue;
    const scene::Aabb b = box(*o);
    // The zone spans x 1218 to 1426 and y 984 to 1036. Touching its border is allowed; any overlap
    // is reported.
    if (b.x1 > 1218 && b.x0 < 1426 && b.y1 > 984 && b.y0 < 1036) {
      out.push_back("\"" + o->name + "\" reaches the launcher zone: " + describe(b));
    }
  }
  return out;
}

// The size a PNG file states in its header, or (0, 0).
std::pair<int, int> png_size(const fs::path& file) {
  // Binary mode matters: text mode on Windows would translate line ends and stop early at a
  // control byte, both of which occur in the PNG signature.
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  if (in == nullptr) return {0, 0};
  // 24 bytes reach just far enough: 8 of signature, 8 of length and type of the first chunk, then
  // 4 each for width and height. A shorter file yields (0, 0).
  unsigned char head[24] = {};
  const size_t got = std::fread(head, 1, sizeof head, in);
  std::fclose(in);
  if (got != sizeof head || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  // PNG stores numbers with the highest byte first: 0, 0, 5, 0 gives 5 x 256 = 1280. The buffer is
  // unsigned so that bytes of 128 and above do not turn negative when widened.
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  return {be(16), be(20)};
}

// 15. The four cover images with their sizes.
Problems cover_images(Fixture& f) {
  Problems out;
  const std::tuple<const char*, int, int> files[] = {{"tavlo_3d.png", 1280, 720},
                                                     {"stakkor_3d.png", 1280, 720},
                                                     {"tavlo_3d_detail.png", 1488, 838},
                                                     {"stakkor_3d_detail.png", 1488, 838}};
  for (const auto& [file, w, h] : files) {
    // A file that cannot be read has the size (0, 0), which matches no entry, so one test covers
    // both complaints.
    if (png_size(f.covers / file) != std::pair{w, h}) out.push_back(std::string(file) + " is missing or mis-sized");
  }
  return out;
}

// ---- the table ----------------------------------------------------------------------------------

void move_to(EditorObject& o, double x, double y) {
  // x and y are the centre, and the sync call works from them, so it has to come after both
  // assignments.
  o.x = x;
  o.y = y;
  model::rectangle_sync_from_center(o);
}

// A check together with a change that must make it complain. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct ContractCase {
  const char* name;
  std::function<Problems(Fixture&)> check;
  // Breaks the project (or its covers) in the way the check is there to catch.
  std::function<void(Fixture&)> breaker;
};

// Used by the breakers, where a missing object means the case itself no longer fits the project.
// The exception fails the test and names the object; a check treats the same situation as a
// finding and uses find instead.
EditorObject& must(Fixture& f, const char* name) {
  EditorObject* o = find(f.project, name);
  if (o == nullptr) throw std::runtime_error(std::string("fixture lacks ") + name);
  return *o;
}

// One row per check, in the order of the checks. Each row runs through both parameterised tests
// below, so a new check needs a breaker that pushes a value clearly past its limit, as moving
// "Home" to y 180 does with the limit of 130.
const ContractCase CASES[] = {
    {"NamesOnceWithKindsAndClickActionsOnly", names_conditions_and_actions,
     [](Fixture& f) { must(f, "Rect 66").name = "Rect 68"; }},  // one name missing, another twice
    {"ClientFirstWithItsFrame", client_frame,
     [](Fixture& f) { std::swap(root(f.project).objects[0], root(f.project).objects[1]); }},
    {"TabsInTheTopBandAndTwinsOnThem", tabs_and_twins, [](Fixture& f) { move_to(must(f, "Home"), 244, 180); }},
    {"HideWhenObjectsHaveHitboxes", hitboxes, [](Fixture& f) { must(f, "Back 2 Plate").has_hitbox = false; }},
    {"PurchasePrefixesOnlyWhereMeant", purchase_prefixes_and_tags,
     [](Fixture& f) { must(f, "Store Sub").condition_tags.push_back("Purchase Banner"); }},
    {"OnlyTheDescriptionsAreCandidates", description_candidates,
     [](Fixture& f) { must(f, "Tavlo Info Card").text = "Info"; }},
    {"PriceLabelsOnlyWhereMeant", price_labels, [](Fixture& f) { must(f, "Home Sub").text = "Free"; }},
    {"FriendsListBeforeItsButtons", friends_list_and_chat,
     [](Fixture& f) {
       auto& objects = root(f.project).objects;
       // Both positions are taken before the swap, because afterwards the names would lead to the
       // exchanged places.
       const int list = index_of(f.project, "Friends Search"), chat4 = index_of(f.project, "Chat 4");
       std::swap(objects[list], objects[chat4]);
     }},
    {"CoversAt16By9", covers_at_16_9, [](Fixture& f) { must(f, "Rect 187").rect_h = 300; }},
    {"BracketSlotsAndKeys", bracket_slots,
     [](Fixture& f) {
       // For 64 players, round 1 has 8 matches per side, so R1-3 exists. Erasing one slot leaves
       // 125 of 126 and is noticed both by the count and by the key list.
       auto& objects = root(f.project).objects;
       objects.erase(objects.begin() + index_of(f.project, "B64 M R1-3 B"));
     }},
    {"CardListsEndAtTheirWindow", card_lists, [](Fixture& f) { move_to(must(f, "Home Sub"), 400, 1000); }},
    {"ProfileBannerColumnStaysFree", profile_banner_column, [](Fixture& f) { move_to(must(f, "Rect 47"), 900, 400); }},
    {"PaymentVariantsCentredOnTheirPanels", payment_menu_centring,
     [](Fixture& f) { move_to(must(f, "Back Plate"), 408, 1040); }},
    {"LauncherZoneStaysFree", launcher_zone, [](Fixture& f) { move_to(must(f, "Settings Log Out"), 1300, 1010); }},
    {"CoverImagesBesideTheProject", cover_images,
     [](Fixture& f) {
       // 16 x 10 pixels of four bytes each. The file stays a readable PNG, so the check has to
       // notice the wrong size rather than a missing file.
       const std::vector<std::uint8_t> pixels(16 * 10 * 4, 255);
       morlo::testing::write_png(f.covers / "stakkor_3d_detail.png", 16, 10, pixels);
     }},
};

// Needs no state of its own: each test body builds its fixture and takes its row from GetParam.
class ClientUiContractTest : public ::testing::TestWithParam<ContractCase> {};

TEST_P(ClientUiContractTest, HoldsForTheGeneratedProject) {
  // Reads the covers from the build's output folder, which therefore has to be filled before the
  // tests run. The checks only read there.
  Fixture f{read_back_project(), fs::path(MORLO_BINARY_DIR) / "shell" / COVERS_DIR};
  EXPECT_THAT(GetParam().check(f), ::testing::IsEmpty());
}

TEST_P(ClientUiContractTest, FailsForABrokenCopy) {
  // A folder of its own, because one breaker overwrites a cover. It is declared before the fixture
  // so that it still exists for as long as the fixture's path is used.
  morlo::testing::TempDir covers;
  write_cover_images(covers.path());
  Fixture f{read_back_project(), covers.path()};
  // The copy has to pass first. Otherwise a complaint after the breaker could come from something
  // that was wrong already and would prove nothing about the check.
  ASSERT_THAT(GetParam().check(f), ::testing::IsEmpty());
  GetParam().breaker(f);
  EXPECT_THAT(GetParam().check(f), ::testing::Not(::testing::IsEmpty()));
}

// Names each instance after its row instead of its index, so a failing test says which rule is
// broken.
INSTANTIATE_TEST_SUITE_P(Checks, ClientUiContractTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The file the build wrote beside the client program is the one the checks read.
TEST(ClientUiContractFileTest, TheBuildWroteTheProjectBesideTheClient) {
  const fs::path file = fs::path(MORLO_BINARY_DIR) / "shell" / PROJECT_FILE;
  ASSERT_TRUE(fs::exists(file));
  // Both sides are dumped from parsed or built documents, so whitespace in the file does not
  // matter, but a file left over from an earlier generator does fail.
  model::ProjectContent built = build_client_ui_project();
  EXPECT_EQ(model::parse_project_text(morlo::testing::read_text(file)).dump(), client_ui_document(built).dump());
}

}  // namespace
}  // namespace morlo::client_ui::testing
