// screens/store_library.cpp — see store_library.h.
#include "screens/store_library.h"

#include <algorithm>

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
      if (EditorObject* o = project.find(name)) hide(*o);
    }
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
      if (!o->hitbox_actions.empty()) o->hitbox_actions.clear();
      o->hitbox_defaults_seeded = true;
      o->has_hitbox = false;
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
    if (!o || o->transparency <= 0.01) continue;
    double w = o->box_width != 0 ? o->box_width : (o->rect_w != 0 ? o->rect_w : 146);
    double h = o->box_height != 0 ? o->box_height : (o->rect_h != 0 ? o->rect_h : 40);
    if (w < 8) w = 146;
    if (h < 8) h = 40;
    if (std::abs(sx - o->x) <= w / 2 + 6 && std::abs(sy - o->y) <= h / 2 + 6) return std::string(card.product_id);
  }
  return {};
}

}  // namespace morlo::screens
