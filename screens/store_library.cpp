// screens/store_library.cpp — see store_library.h.
#include "screens/store_library.h"

#include <algorithm>

#include "common/utf8.h"
#include "designer/scene/list_layout.h"
#include "screens/text_input.h"

#include "screens/purchase_objects.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/elo_ratings.h"

namespace morlo::screens {

using namespace purchase_detail;

namespace {

constexpr double LIBRARY_SLOT0_X = 217, LIBRARY_SLOT0_Y = 393;
constexpr int LIBRARY_COLS = 2;
constexpr double LIBRARY_COL_PITCH = 312, LIBRARY_ROW_PITCH = 200;
constexpr const char* LIB_LAYOUT_MARK = "lib_layout_done";
constexpr const char* PAYMENT_NOT_FINISHED = "Payment not finished yet.";
// The Store cards' slots are a row, one card pitch apart; the empty state's two lines sit across
// the middle of the first card.
constexpr double STORE_CARD_PITCH = 700;
constexpr double NO_MATCH_LINE_Y = 500, NO_MATCH_HINT_Y = 538;
constexpr std::size_t NO_MATCH_QUERY_MAX = 18;
constexpr const char* STORE_PAGE = "Store";
constexpr const char* STORE_SEARCH_MARK = "store_search_done";
constexpr const char* HOME_X = "store_home_x";
constexpr const char* HOME_Y = "store_home_y";
constexpr const char* HOME_TEXT = "store_home_text";

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// Where the generated project put the object, remembered on the object the first time it is moved
// (so a reloaded project starts from its own places).
std::pair<double, double> home_of(EditorObject& o) {
  if (!o.extras.contains(HOME_X)) {
    o.extras[HOME_X] = o.x;
    o.extras[HOME_Y] = o.y;
  }
  return {o.extras[HOME_X].get<double>(), o.extras[HOME_Y].get<double>()};
}

// A one-line text of the page is centred on its x with its left edge where the page wants it:
// another text keeps that left edge.
double text_w(const EditorObject& o, std::string_view text) {
  try {
    return scene::measure_text_width(text, o.font_type.empty() ? "arial" : o.font_type,
                                     o.font_size > 0 ? o.font_size : 22, o.bold);
  } catch (const std::exception&) {
    return static_cast<double>(utf8_length(text)) * (o.font_size > 0 ? o.font_size : 22) * 0.55;
  }
}

// The text the generated project gave the object, remembered on it before it is first changed.
const std::string& home_text(EditorObject& o) {
  if (!o.extras.contains(HOME_TEXT)) o.extras[HOME_TEXT] = o.text;
  return o.extras[HOME_TEXT].get_ref<const std::string&>();
}

// Puts the text (absent: the page's own) in the object and answers its centre x for that text.
double set_text_keep_left(EditorObject& o, std::optional<std::string_view> text, double home_x) {
  const std::string& home = home_text(o);
  if (!text) {
    set_text(o, home);
    return home_x;
  }
  const double old_w = text_w(o, home), new_w = text_w(o, *text);
  set_text(o, *text);
  return home_x - old_w / 2 + new_w / 2;
}

// On the Store page or not: the page's tag comes off a card that does not match (the Free Games
// page, which shares the cards, keeps its own tag).
bool set_on_store(EditorObject& o, bool on) {
  auto& tags = o.condition_tags;
  const auto it = std::find(tags.begin(), tags.end(), STORE_PAGE);
  if (on == (it != tags.end())) return false;
  if (on) tags.insert(tags.begin(), STORE_PAGE);
  else tags.erase(it);
  return true;
}

bool blank_free_equals(std::string_view text, std::string_view want) {
  std::size_t j = 0;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (j >= want.size() || want[j] != c) return false;
    ++j;
  }
  return j == want.size();
}

void owned_look(EditorObject& o, bool owned) {
  set_text(o, owned ? "In Library" : "Download");
  o.transparency = 1;
  o.has_hitbox = !owned;
  if (!o.hitbox_actions.empty()) o.hitbox_actions.clear();
  o.hitbox_defaults_seeded = true;
  o.border = true;
  o.rect_fill = owned;
  o.rect_layers = owned ? 2 : 1;
  static const model::ColorList owned_colors{ColorSpec::solid({0, 0, 0}), ColorSpec::solid({54 / 255.0, 54 / 255.0, 54 / 255.0})};
  static const model::ColorList plain_colors{ColorSpec::solid({0, 0, 0})};
  const model::ColorList& colors = owned ? owned_colors : plain_colors;
  if (o.rect_layer_colors != colors) o.rect_layer_colors = colors;
  if (owned) {
    if (o.rect_layer_gaps.size() != 1 || o.rect_layer_gaps.front() != 4) o.rect_layer_gaps = {4};
  } else if (!o.rect_layer_gaps.empty()) {
    o.rect_layer_gaps.clear();
  }
}

void strip_hitbox(EditorObject& o) {
  if (!o.hitbox_actions.empty()) o.hitbox_actions.clear();
  o.hitbox_defaults_seeded = true;
  o.has_hitbox = false;
}

// No game owned: the first card's frame stays in slot 0 and says so, and its button offers the
// Store. The press belongs to the whole card, which runs the page's own Store button's actions as a
// Store tile runs its game page's; the button keeps no hitbox, so a press on it is never a Play.
void lay_out_empty_library(PlayProject& project) {
  const LibraryCard& card = LIBRARY_GROUPS.front();
  EditorObject* frame = project.find(card.container);
  if (!frame) return;
  const EditorObject* store = project.find(LIBRARY_STORE_BUTTON);
  const bool offers_store = store && !store->hitbox_actions.empty();
  // Places as the grid sets them (the centre only), so that a card laid out later starts from them.
  frame->x = card.container_x;
  frame->y = card.container_y;
  show(*frame);
  strip_hitbox(*frame);
  if (offers_store) {
    frame->hitbox_actions = store->hitbox_actions;
    frame->has_hitbox = true;
  }
  struct Line {
    std::string_view name, text;
    double y;
  };
  const Line lines[] = {{card.title, LIBRARY_EMPTY_LINE, LIBRARY_EMPTY_LINE_Y},
                        {card.elo, LIBRARY_EMPTY_HINT, LIBRARY_EMPTY_HINT_Y},
                        {card.play, LIBRARY_EMPTY_BUTTON, LIBRARY_EMPTY_BUTTON_Y}};
  for (const Line& line : lines) {
    EditorObject* o = project.find(line.name);
    if (!o) continue;
    if (line.name == card.play && !offers_store) continue;
    set_text(*o, line.text);
    o->x = card.container_x;
    o->y = line.y;
    show(*o);
    strip_hitbox(*o);
  }
}

}  // namespace

bool is_price_label(const EditorObject& o) {
  const std::string_view name = trim_view(o.name);
  if (name.size() >= 9 && iequals(name.substr(0, 9), "entry fee")) return false;
  const std::string_view text = trim_view(o.text);
  if (text == "Free" || text == "$5" || text == "$ 5" || text == "$5.00") return true;
  if (blank_free_equals(o.text, "$5") || blank_free_equals(o.text, "$5.00")) return true;
  return name.starts_with("$5") || name.starts_with("$ 5");
}

std::string_view price_label_product(const EditorObject& o) {
  const auto names = [&](std::string_view needle) {
    return icontains(o.name, needle) ||
           std::any_of(o.condition_tags.begin(), o.condition_tags.end(),
                       [&](const std::string& t) { return icontains(t, needle); });
  };
  if (names("tavlo")) return services::TAVLO_ID;
  if (names("stakkor")) return services::STAKKOR_ID;
  return {};
}

std::string store_no_match_line(std::string_view query) {
  std::string shown = trimmed(query);
  if (utf8_length(shown) > NO_MATCH_QUERY_MAX) shown = utf8_substr(shown, 0, NO_MATCH_QUERY_MAX - 1) + "...";
  return "No games match \"" + shown + "\"";
}

std::pair<double, double> library_slot_xy(int k) {
  return {LIBRARY_SLOT0_X + LIBRARY_COL_PITCH * (k % LIBRARY_COLS), LIBRARY_SLOT0_Y + LIBRARY_ROW_PITCH * (k / LIBRARY_COLS)};
}

void StoreLibrary::tick_checkout(PlayProject& project) {
  if (!services_.checkout) return;
  services::CheckoutStatus record;
  try {
    record = services_.checkout->checkout_status();
  } catch (...) {
    return;
  }
  if (record.status.empty() || (record.status != "paid" && record.status != "error")) return;
  std::string key = record.status + ":" + record.product_id + ":" + record.session_id;
  if (key == checkout_seen_) return;
  checkout_seen_ = std::move(key);
  const bool waiting = modal_.active && modal_.mode == "waiting";
  if (record.status == "paid") {
    if (waiting) {
      modal_.mode = "success";
      modal_.apply_to_model(project);
    }
    apply_owned_purchase_buttons(project);
  } else if (waiting) {
    services_.set_form_error(record.message.empty() ? std::string(PAYMENT_NOT_FINISHED) : record.message);
  }
}

void StoreLibrary::apply_store_prices(PlayProject& project) {
  model::EditorState* first = first_state(project);
  model::EditorState* current = current_state(project);
  if (!first && !current) return;
  bool free = false;
  try {
    free = services_.flags && services_.flags->games_free();
  } catch (...) {
  }
  // Each game's price is asked for once a frame, however many labels show it.
  std::optional<long long> tavlo, stakkor;
  const auto price_of = [&](std::string_view product) {
    std::optional<long long>& cached = product == services::TAVLO_ID ? tavlo : stakkor;
    if (!cached) {
      cached = 0;
      try {
        if (services_.catalog) {
          if (auto p = services_.catalog->get_product(product)) cached = p->price_cents;
        }
      } catch (...) {
      }
    }
    return *cached;
  };
  const auto one = [&](EditorObject& o) {
    if (!is_price_label(o)) return;
    long long cents = 0;
    if (!free) {
      const std::string_view product = price_label_product(o);
      if (product.empty()) return;
      cents = price_of(product);
    }
    if (cents <= 0) set_text(o, "Free");
    else set_text(o, services::format_price(cents));
  };
  if (current) {
    for (auto& op : current->objects) one(*op);
  }
  if (first && first != current) {
    for (auto& op : first->objects) one(*op);
  }
  apply_store_search(project);
}

void StoreLibrary::apply_store_search(PlayProject& project) {
  model::EditorState* s = first_state(project);
  if (!s || s->objects.empty()) return;
  std::optional<std::string> query;
  if (services_.fields && condition_on(project, STORE_PAGE)) {
    std::string typed = trimmed(services_.fields->get(STORE_SEARCH_FIELD));
    if (!typed.empty()) query = std::move(typed);
  }
  EditorObject& mark_holder = *s->objects.front();
  if (mark_holder.extras.contains(STORE_SEARCH_MARK) && query == search_applied_) return;
  mark_holder.extras[STORE_SEARCH_MARK] = true;
  search_applied_ = query;
  if (query && *query != search_asked_) {
    // The catalog searches its built-in records in memory: nothing here waits on the network.
    search_asked_ = *query;
    search_matches_.clear();
    try {
      if (services_.catalog) {
        for (services::ProductRecord& p : services_.catalog->search(*query)) search_matches_.push_back(std::move(p.id));
      } else {
        for (const StoreCard& c : STORE_CARDS) search_matches_.emplace_back(c.product_id);
      }
    } catch (...) {
      for (const StoreCard& c : STORE_CARDS) search_matches_.emplace_back(c.product_id);
    }
  }
  const auto matches = [&](std::string_view id) {
    return !query || std::find(search_matches_.begin(), search_matches_.end(), id) != search_matches_.end();
  };
  const bool none = query && std::none_of(STORE_CARDS.begin(), STORE_CARDS.end(),
                                          [&](const StoreCard& c) { return matches(c.product_id); });
  bool tags_changed = false;
  int slot = 0;
  for (std::size_t k = 0; k < STORE_CARDS.size(); ++k) {
    const StoreCard& card = STORE_CARDS[k];
    const bool shown = matches(card.product_id);
    // An empty search result keeps the first card's frame for its line.
    const bool empty_state = none && k == 0;
    const double dx = shown ? STORE_CARD_PITCH * (slot - static_cast<int>(k)) : 0;
    for (std::size_t part = 0; part < card.parts.size(); ++part) {
      EditorObject* o = project.find(card.parts[part]);
      if (!o) continue;
      const auto [hx, hy] = home_of(*o);
      const bool keep = shown || (empty_state && part != 1 && part != 4);
      tags_changed = set_on_store(*o, keep) || tags_changed;
      double x = hx, y = hy;
      if (part == 2 || part == 3) {
        std::string text;
        if (empty_state) {
          y = part == 2 ? NO_MATCH_LINE_Y : NO_MATCH_HINT_Y;
          text = part == 2 ? store_no_match_line(*query) : std::string(STORE_NO_MATCH_HINT);
        }
        x = set_text_keep_left(*o, empty_state ? std::optional<std::string_view>(text) : std::nullopt, hx);
      }
      move_to(*o, x + dx, y);
    }
    if (shown) ++slot;
  }
  if (tags_changed) runtime::note_visibility_changed(project);
}

void StoreLibrary::apply_owned_purchase_buttons(PlayProject& project) {
  model::EditorState* s = first_state(project);
  if (!s) return;
  std::set<std::string> owned;
  try {
    if (services_.catalog) owned = services_.catalog->owned_ids();
  } catch (...) {
  }
  std::array<bool, PURCHASE_BUTTONS.size()> is_owned{};
  for (std::size_t i = 0; i < PURCHASE_BUTTONS.size(); ++i)
    is_owned[i] = owned.find(std::string(PURCHASE_BUTTONS[i].product_id)) != owned.end();
  for (auto& op : s->objects) {
    const PurchaseButton* b = purchase_button(op->name);
    if (b) owned_look(*op, is_owned[static_cast<std::size_t>(b - PURCHASE_BUTTONS.data())]);
  }
}

void StoreLibrary::apply_library_owned(PlayProject& project) {
  model::EditorState* s = first_state(project);
  if (!s || s->objects.empty()) return;
  std::vector<std::string> order;
  const auto keep_library = [](std::string_view id) {
    return std::any_of(LIBRARY_GROUPS.begin(), LIBRARY_GROUPS.end(), [&](const LibraryCard& c) { return c.product_id == id; });
  };
  if (services_.catalog) {
    try {
      for (std::string& id : services_.catalog->owned_ids_ordered())
        if (keep_library(id)) order.push_back(std::move(id));
    } catch (...) {
      order.clear();
      try {
        for (const std::string& id : services_.catalog->owned_ids())
          if (keep_library(id)) order.push_back(id);
      } catch (...) {
      }
    }
  }
  // The mark lives on the project's first object, so a reloaded project is laid out afresh.
  EditorObject& mark_holder = *s->objects.front();
  const bool marked = mark_holder.extras.contains(LIB_LAYOUT_MARK);
  if (marked && order == lib_applied_key_) return;
  lib_applied_key_ = order;
  mark_holder.extras[LIB_LAYOUT_MARK] = true;

  for (const LibraryCard& card : LIBRARY_GROUPS) {
    for (std::string_view name : {card.container, card.title, card.play, card.elo}) {
      EditorObject* o = project.find(name);
      if (!o) continue;
      hide(*o);
      strip_hitbox(*o);
      // The empty card borrows the title's and the button's texts (remembered here before it does);
      // an owned card's rating is written below.
      if (name == card.title || name == card.play) set_text(*o, home_text(*o));
    }
  }
  if (order.empty()) {
    lay_out_empty_library(project);
    return;
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto card = std::find_if(LIBRARY_GROUPS.begin(), LIBRARY_GROUPS.end(),
                                   [&](const LibraryCard& c) { return c.product_id == order[k]; });
    const auto [cx, cy] = library_slot_xy(static_cast<int>(k));
    const double dx = cx - card->container_x, dy = cy - card->container_y;
    struct Part {
      std::string_view name;
      double y;
    };
    const Part parts[] = {{card->container, card->container_y}, {card->title, card->title_y},
                          {card->play, card->play_y}, {card->elo, card->elo_y}};
    for (const Part& part : parts) {
      EditorObject* o = project.find(part.name);
      if (!o) continue;
      o->x = card->container_x + dx;
      o->y = part.y + dy;
      show(*o);
      strip_hitbox(*o);
    }
    if (EditorObject* play = project.find(card->play)) {
      play->has_hitbox = true;
      if (EditorObject* container = project.find(card->container)) play->y = container->y;
    }
    if (EditorObject* elo = project.find(card->elo)) {
      long long rating = 1000;
      try {
        if (services_.elo) rating = services_.elo->get_elo(card->product_id);
      } catch (...) {
        rating = 1000;
      }
      set_text(*elo, "Elo: " + std::to_string(rating));
    }
  }
}

std::string StoreLibrary::play_game_at_point(PlayProject& project, double sx, double sy) const {
  if (!condition_on(project, "Library")) return {};
  for (const LibraryCard& card : {LIBRARY_GROUPS[0], LIBRARY_GROUPS[1]}) {
    const EditorObject* o = project.find(card.play);
    // The empty Library's button shows without a hitbox: it offers the Store, not a game.
    if (!o || o->transparency <= 0.01 || !o->has_hitbox) continue;
    double w = o->box_width != 0 ? o->box_width : (o->rect_w != 0 ? o->rect_w : 146);
    double h = o->box_height != 0 ? o->box_height : (o->rect_h != 0 ? o->rect_h : 40);
    if (w < 8) w = 146;
    if (h < 8) h = 40;
    if (std::abs(sx - o->x) <= w / 2 + 6 && std::abs(sy - o->y) <= h / 2 + 6) return std::string(card.product_id);
  }
  return {};
}

}  // namespace morlo::screens
