// screens/home_page.cpp — see home_page.h.
#include "screens/home_page.h"

#include <algorithm>
#include <array>
#include <exception>

#include "screens/events_ui.h"
#include "screens/purchase_objects.h"
#include "shell/services/accounts.h"
#include "shell/services/catalog.h"

namespace morlo::screens {

namespace {

// The games whose cards Home shows.
constexpr std::array<const char*, 2> HOME_GAMES = {services::TAVLO_ID, services::STAKKOR_ID};

// The lines are labels anchored at their left edge (the object stands at the text's middle): a new
// text keeps that edge and grows to the right.
void set_line(runtime::PlayProject& project, std::string_view name, const std::string& text) {
  runtime::EditorObject* o = project.find_first(name);
  if (!o || o->text == text) return;
  // Measured from the old x and width before the text changes: x 200 with width 80 gives a left
  // edge of 160.
  const double left = o->x - o->rect_w / 2;
  o->text = text;
  place_text_from_left(*o, left);
}

}  // namespace

HomeLines home_lines(const HomeFacts& facts) {
  HomeLines out;
  out.sub = facts.has_game ? HOME_RESUME_LINE : HOME_EMPTY_LIBRARY_LINE;
  // Zero means no priced game has been seen, which works because prices of 0 or less never reach
  // it. Prices {0, 499, 299} end with lowest 299 and any_free set, giving the "Free games, and
  // more from" line; an empty list gives the free line.
  long long lowest = 0;
  bool any_free = false;
  for (long long cents : facts.prices_cents) {
    if (cents <= 0) any_free = true;
    else if (lowest == 0 || cents < lowest) lowest = cents;
  }
  if (lowest == 0) out.promo = HOME_FREE_PROMO;
  else if (any_free) out.promo = "Free games, and more from " + services::format_price(lowest);
  else out.promo = "Games from " + services::format_price(lowest) + ", made for friends";
  return out;
}

void HomePage::read_facts(HomeFacts& f) {
  f.prices_cents.clear();
  bool free_flag = false;
  try {
    free_flag = deps_.flags && deps_.flags->games_free();
  } catch (const std::exception&) {
  }
  for (const char* id : HOME_GAMES) {
    // Stays 0, which home_lines counts as free, when the free flag is on, the catalog or product
    // is absent, or the lookup throws.
    long long cents = 0;
    try {
      if (!free_flag && deps_.catalog) {
        if (auto p = deps_.catalog->get_product(id)) cents = p->price_cents;
      }
    } catch (const std::exception&) {
    }
    f.prices_cents.push_back(cents);
  }
  try {
    const bool signed_in = deps_.accounts && deps_.accounts->is_logged_in();
    f.has_game = signed_in && deps_.catalog && !deps_.catalog->owned_ids().empty();
  } catch (const std::exception&) {
    // The struct is reused between frames, so without this a failed read would keep the previous
    // frame's answer.
    f.has_game = false;
  }
}

void HomePage::apply(runtime::PlayProject& project) {
  if (!project.model || project.model->at_forest_root() || !purchase_detail::condition_on(project, HOME_CONDITION))
    return;
  read_facts(facts_);
  // last_facts_ is empty on the first pass, which forces the first build. The set_line calls below
  // still run when nothing changed, so a label altered elsewhere gets its line back.
  if (!last_facts_ || *last_facts_ != facts_) {
    lines_ = home_lines(facts_);
    last_facts_ = facts_;
  }
  set_line(project, OBJ_HOME_SUB, lines_.sub);
  set_line(project, OBJ_HOME_PROMO_SUB, lines_.promo);
}

}  // namespace morlo::screens
