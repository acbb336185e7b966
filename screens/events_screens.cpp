// screens/events_screens.cpp — the Events card lists on Home and on the list screen, and the
// screens of one tournament: detail (with the game purchase prompt), match and the brackets.
#include "screens/events_ui.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>

#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/textbox_draw.h"
#include "shell/runtime/classify.h"

namespace morlo::screens {
using runtime::EditorObject;
using runtime::PlayProject;

namespace {

constexpr std::array<const char*, 4> EVENTS_PANEL_NAMES = {"Events Rect", "Rect 41", "Events Rect 2", "Rect 173"};
// These strings are object names and must match exactly, even where they look like dates or
// prices. The named objects are hidden before the list lays out its own cards.
const std::vector<std::string> LIST_CARDS = {"Rect 174",  "3D Tavlo 5", "9/8/2026",       "12 pm - 1 pm",
                                             "Entry Fee: $5", "Rect 177", "3D Tavlo 6",   "9/8/2026 2",
                                             "12 pm - 1 pm 2", "Entry Fee: $5 2"};
const std::vector<std::string> HOME_CARDS = {"Rect 188", "Tournament: 3D Tavlo", "8/9/2026 12:00 pm",
                                             "Entry Fee: $5 3", "Rect 189", "Tournament: 3D Stakkor",
                                             "8/9/2026 11:15 pm", "Entry Fee: $10"};
// Grey is for ordinary messages and hints, red for statuses flagged as invalid.
constexpr engine::Color STATUS_GREY{0.72, 0.74, 0.78, 1};
constexpr engine::Color STATUS_RED{0.86, 0.12, 0.12, 1};
// The inset of the match card's buttons from its edges, kept by its status line too.
constexpr double MATCH_CARD_MARGIN = 24;
// Under the list frame's top edge when the list has no cards.
constexpr double EMPTY_LINE_DY = 60;

// Seconds are rounded down and read in the local time zone, so every date and time shown here is
// the viewer's own.
std::tm local_tm(double t) {
  const std::time_t s = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

// Setting the text also restores transparency to 1, so an object hidden earlier shows again. A
// missing object is skipped, which lets callers name objects that only some layouts contain.
void set_text(PlayProject& project, std::string_view name, std::string text) {
  if (EditorObject* o = project.find(name)) {
    o->text = std::move(text);
    o->transparency = 1;
  }
}

void hide(PlayProject& project, std::string_view name) {
  if (EditorObject* o = project.find(name)) hide_object(*o);
}

// Makes an object visible and pressable and removes its authored actions. hitbox_only is the
// variant for objects whose visibility must not change.
void hit_on(PlayProject& project, std::string_view name) {
  if (EditorObject* o = project.find(name)) {
    o->has_hitbox = true;
    o->hitbox_actions.clear();
    o->transparency = 1;
  }
}

// A page title grows to the right from the left edge every page title shares, whatever its text.
void set_title(PlayProject& project, std::string_view name, std::string text) {
  // The text has to be set first, because the placement below measures the new text's width.
  set_text(project, name, std::move(text));
  EditorObject* title = project.find(name);
  const EditorObject* events = project.find("Events Title");
  if (title && events) place_text_from_left(*title, events->x - events->rect_w / 2);
}

// Switching off keeps the actions, since they are cleared only when the hitbox is switched on.
void hitbox_only(PlayProject& project, std::string_view name, bool on) {
  if (EditorObject* o = project.find(name)) {
    o->has_hitbox = on;
    if (on) o->hitbox_actions.clear();
  }
}

std::string title_or(const services::TournamentRecord& t, const char* fallback) {
  return t.title.empty() ? fallback : t.title;
}

// Pads for clock texts: 7 gives "07". Meant for values of 0 and above.
std::string two_digits(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The remembered fields of the borrowed purchase button, put back however its drawing ends.
class BorrowGuard {
 public:
  // Must be constructed before the first change to the object, since it saves the values found at
  // that moment.
  explicit BorrowGuard(EditorObject& o)
      : o_(o), x_(o.x), y_(o.y), text_(o.text), transparency_(o.transparency), has_hitbox_(o.has_hitbox),
        box_w_(o.box_width), box_h_(o.box_height), rect_w_(o.rect_w), rect_h_(o.rect_h) {}
  // Copying is ruled out because a second guard would write the old values back once more, at a
  // time of its own.
  BorrowGuard(const BorrowGuard&) = delete;
  BorrowGuard& operator=(const BorrowGuard&) = delete;
  // Runs on a normal exit and during an exception alike. Only the fields listed here are put back,
  // so borrowing code that changes another field must add it to the guard.
  ~BorrowGuard() {
    o_.x = x_;
    o_.y = y_;
    o_.text = text_;
    o_.transparency = transparency_;
    o_.has_hitbox = has_hitbox_;
    o_.box_width = box_w_;
    o_.box_height = box_h_;
    o_.rect_w = rect_w_;
    o_.rect_h = rect_h_;
  }

 private:
  // Held by reference, so the object has to outlive the guard.
  EditorObject& o_;
  double x_, y_;
  std::string text_;
  double transparency_;
  bool has_hitbox_;
  double box_w_, box_h_, rect_w_, rect_h_;
};

}  // namespace

// ---- texts -------------------------------------------------------------------------------------

std::string card_date(double t) {
  const std::tm tm = local_tm(t);
  // struct tm counts months from 0 and years from 1900, hence the two offsets.
  return std::to_string(tm.tm_mon + 1) + "/" + std::to_string(tm.tm_mday) + "/" + std::to_string(tm.tm_year + 1900);
}

std::string card_time(double t) {
  const std::tm tm = local_tm(t);
  // Midnight and noon both read 12; the am or pm is taken from the 24-hour value.
  const int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  return std::to_string(h12) + ":" + two_digits(tm.tm_min) + (tm.tm_hour < 12 ? " am" : " pm");
}

// Gives the text for one role of a card. An unknown role yields an empty text rather than an
// error.
std::string card_text(const services::TournamentRecord& t, std::string_view role, double now) {
  // A record without a start time is shown as starting now instead of at the epoch.
  const double start = t.start_at > 0 ? t.start_at : now;
  const std::string title = title_or(t, "Game");
  if (role == "game") return title;
  if (role == "title") return "Tournament: " + title;
  if (role == "date") return card_date(start);
  if (role == "time") return card_time(start);
  if (role == "when") return card_date(start) + "    " + card_time(start);
  if (role == "fee") return "Entry: " + services::format_entry(t.entry_cents);
  if (role == "home_fee") return "Entry:  " + services::format_entry(t.entry_cents);
  return {};
}

// Builds the question so that it fits max_width by shortening only the title; the wording and the
// price stay whole. A width of 0 or less switches the shortening off.
std::string join_confirm_line(const services::TournamentRecord& t, double max_width) {
  const std::string before = "Join the ";
  const std::string after = " tournament? " + (t.entry_cents > 0 ? "Entry: " + services::format_entry(t.entry_cents) + "."
                                                                  : std::string("Entry is free."));
  std::string title = title_or(t, "Game");
  if (max_width > 0) {
    // The title gets what the fixed words leave: with a width of 300 and 180 taken by the rest,
    // 120 remain. The measuring font and size have to match those the line is drawn in.
    const double room = max_width - scene::measure_text_width(before + after, "arial", 14);
    // The floor keeps the width positive even when the fixed words alone fill the line.
    title = scene::ellipsize_text(title, std::max(4.0, room), "arial", 14);
  }
  return before + title + after;
}

std::string create_confirm_line(std::string_view game, double start) {
  return "New " + std::string(game) + " tournament on " + card_date(start) + ", " + card_time(start) + "?";
}

// Rounds up to 2, 4 or 8: a cap of 3 gives 4, 5 gives 8, and anything larger stays at 8.
int small_bracket_size(long long cap) {
  int n = 2;
  while (n < cap && n < 8) n *= 2;
  return n;
}

// Chooses the smallest bracket page that holds the cap, so 16 uses the 16 page and 17 the 32 page.
// apply_bracket picks its object names by the same limits, and the two must change together.
const char* bracket_condition(long long cap) {
  if (cap <= 8) return COND_RESULTS;
  if (cap <= 16) return COND_B16;
  if (cap <= 32) return COND_B32;
  if (cap <= 64) return COND_B64;
  return COND_B128;
}

// Assigns each match to the key of the place it is drawn in. Small brackets use pair numbers 1 to
// 7; larger ones use side, round and index, as in "L0-3", with "F" for the final. Rounds not yet
// present produce no slots.
std::vector<BracketSlot> bracket_slots(long long cap, const std::vector<std::vector<services::BracketMatch>>& rounds) {
  std::vector<BracketSlot> out;
  if (rounds.empty()) return out;
  // The round count follows from the first round: each next round has half as many matches, rounded up.
  int total = 1;
  // Five first-round matches lead to 3, 2 and 1, which makes four rounds. Counting this way gives
  // the full depth even while later rounds are still missing.
  for (std::size_t k = rounds.front().size(); k > 1; k = (k + 1) / 2) ++total;
  // A first round without matches has no depth at all, so neither loop below runs.
  if (rounds.front().empty()) total = 0;
  if (cap <= 8) {
    // Stage 0 is pairs 1-4, stage 1 pairs 5-6, stage 2 pair 7: the final always lands in pair 7.
    constexpr int STAGE_FIRST[] = {1, 5, 7};
    constexpr int STAGE_SIZE[] = {4, 2, 1};
    for (int r = 0; r < total && r < static_cast<int>(rounds.size()); ++r) {
      // Aligns the rounds to the end of the drawing: a bracket of two rounds uses stages 1 and 2,
      // so its semi-finals go to pairs 5 and 6 and its final to pair 7.
      const int stage = 3 - total + r;
      // A bracket deeper than three rounds would start before the first stage; those rounds have
      // no pair to go to.
      if (stage < 0 || stage > 2) continue;
      for (int i = 0; i < static_cast<int>(rounds[r].size()) && i < STAGE_SIZE[stage]; ++i)
        out.push_back({std::to_string(STAGE_FIRST[stage] + i), rounds[r][i]});
    }
    return out;
  }
  for (int r = 0; r < total && r < static_cast<int>(rounds.size()); ++r) {
    const auto& round = rounds[r];
    if (round.empty()) continue;
    // The last round becomes the final only when there are at least two rounds; a lone first-round
    // match is keyed "L0-0" instead.
    if (r == total - 1 && total >= 2) {
      out.push_back({"F", round.front()});
      continue;
    }
    const int k = static_cast<int>(round.size());
    // With an odd count the left side takes the extra match: five matches give L0-0 to L0-2 and
    // R0-0 to R0-1.
    const int left = std::max(1, (k + 1) / 2);
    for (int i = 0; i < k; ++i) {
      const bool is_left = i < left;
      // The index starts again at 0 on the right side, hence the subtraction.
      out.push_back({(is_left ? "L" : "R") + std::to_string(r) + "-" + std::to_string(is_left ? i : i - left), round[i]});
    }
  }
  return out;
}

// Objects are positioned by their centre, so a fixed left edge needs the measured width: an edge
// at 40 and a text 100 wide put the centre at 90. The vertical position is not touched.
void place_text_from_left(EditorObject& o, double left) {
  double w = 0;
  try {
    w = scene::textbox_ink_size(o).w;
  } catch (const std::exception&) {
    // Without a measured width the object stays exactly where it was.
    return;
  }
  o.rect_w = w;
  o.x = left + w / 2;
  o.rect_x0 = left;
  o.rect_x1 = left + w;
}

// ---- lists -------------------------------------------------------------------------------------

void EventsUi::unfill_panels(PlayProject& project) {
  for (const char* n : EVENTS_PANEL_NAMES)
    if (EditorObject* o = project.find(n)) o->rect_fill = false;
}

// Prepares the list page for n cards. The frame is first stretched to the outline's height, then
// the authored cards are hidden, and the layout comes last so that it works with the final frame.
void EventsUi::apply_list_cards(PlayProject& project, int n) {
  EditorObject* frame = project.find("Events Rect 2");
  EditorObject* outline = project.find("Rect 173");
  if (frame) frame->rect_fill = false;
  if (outline) outline->rect_fill = false;
  // Both rectangles need a real size, otherwise an unset one would distort the combined height.
  if (frame && outline && frame->rect_w >= 1 && frame->rect_h >= 1 && outline->rect_w >= 1 && outline->rect_h >= 1) {
    // The span runs from the higher of the two tops to the lower of the two bottoms.
    const double top = std::min(frame->y - frame->rect_h / 2, outline->y - outline->rect_h / 2);
    const double bottom = std::max(frame->y + frame->rect_h / 2, outline->y + outline->rect_h / 2);
    // Once stretched, the frame equals the span and this test fails, so repeated calls leave it
    // alone. The tolerance absorbs rounding.
    if (std::abs((bottom - top) - frame->rect_h) >= 0.5) {
      frame->y = (top + bottom) / 2;
      frame->rect_h = bottom - top;
      frame->rect_y0 = top;
      frame->rect_y1 = bottom;
      frame->transparency = 1;
    }
  }
  events_list_.hide_chrome(project);
  events_list_.hide_named(project, LIST_CARDS);
  events_list_.layout(project, n);
}

// The same sequence as for the list page, without the stretching of a frame.
void EventsUi::apply_home_cards(PlayProject& project, int n) {
  unfill_panels(project);
  home_list_.hide_chrome(project);
  home_list_.hide_named(project, HOME_CARDS);
  home_list_.layout(project, n);
}

// Draws whichever of the two card lists is showing. When neither page is active it returns before
// fetching any tournaments.
void EventsUi::draw_clip_lists(engine::DrawApi& renderer, PlayProject& project) {
  const bool home = [&] {
    // A condition that cannot be evaluated counts as not being on Home, here and in list_press.
    try {
      return runtime::cond_on(*project.model, "Home");
    } catch (const std::exception&) {
      return false;
    }
  }();
  const bool events = events_page_active(project) && screen_ == Screen::List;
  if (!home && !events) return;
  // One copy serves the whole draw, so the card count and the texts looked up by index come from
  // the same list. When the feature is disabled the copy is empty.
  frame_list_ = enabled() ? list() : std::vector<services::TournamentRecord>{};
  const double t_now = now();
  const ClipList::TextFn text = [&](int i, std::string_view role) {
    // The list may ask for a row that does not exist or for an object without a role; both get an
    // empty text.
    if (i < 0 || i >= static_cast<int>(frame_list_.size()) || role.empty()) return std::string();
    return card_text(frame_list_[i], role, t_now);
  };
  const int n = static_cast<int>(frame_list_.size());
  if (home) home_list_.draw(renderer, project, n, text);
  if (events) events_list_.draw(renderer, project, n, text);
  if (events && n == 0) draw_empty_list_line(renderer, project);
}

void EventsUi::draw_empty_list_line(engine::DrawApi& renderer, PlayProject& project) {
  // The lines are placed relative to the clip box, so without one there is nowhere to put them.
  const auto clip = events_list_.clip_box(project);
  if (!clip) return;
  const double x = (clip->x0 + clip->x1) / 2;
  const double y = clip->y0 + EMPTY_LINE_DY;
  renderer.draw_overlay_textbox(std::string(NO_TOURNAMENTS), {.font_type = "lilitaone", .font_size = 24,
                                                              .position = {x, y, 0}, .color = {1, 1, 1, 1},
                                                              .y_down = true, .anchor = "center"});
  renderer.draw_overlay_textbox(std::string(NO_TOURNAMENTS_HINT), {.font_type = "arial", .font_size = 16,
                                                                   .position = {x, y + 34, 0}, .color = STATUS_GREY,
                                                                   .y_down = true, .anchor = "center"});
}

// Returns true when one of the lists used the press, so the caller can stop there. A point covered
// by the friends chat is refused first, which keeps cards underneath it from opening.
bool EventsUi::list_press(PlayProject& project, double sx, double sy) {
  if (runtime::friends_chat_covers_point(project, sx, sy)) return false;
  const int n = static_cast<int>(list().size());
  auto use = [&](ClipList& l) -> bool {
    // A press can be taken without choosing a row, so the index and the taken state are looked at
    // separately.
    const ListPress p = l.press(project, sx, sy, n);
    if (p.index) open_row(*p.index);
    return p.taken();
  };
  bool home = false;
  try {
    home = runtime::cond_on(*project.model, "Home");
  } catch (const std::exception&) {
  }
  // Home is tried first, and a press it takes never reaches the list page.
  if (home && use(home_list_)) return true;
  if (events_page_active(project) && screen_ == Screen::List && use(events_list_)) return true;
  return false;
}

// Fetches the list again, so the index is checked against its present length; an index that no
// longer exists does nothing.
void EventsUi::open_row(int index) {
  const auto l = list();
  if (index < 0 || index >= static_cast<int>(l.size())) return;
  go_to(Screen::Detail, l[index].id);
}

// ---- detail ------------------------------------------------------------------------------------

void EventsUi::apply_detail(PlayProject& project) {
  for (const char* n : {"Tri 15", "Tri 16", "Tri 17", "Tri 18", "Tri 19", "Tri 20"}) hide(project, n);
  const auto t = selected_tournament();
  // Cleared when nothing is selected, so the previous tournament's product is not kept.
  cover_product_ = t ? t->product_id : std::string();
  set_text(project, "Join Tournament", "Join Tournament");
  // The action button can go by either of two names; "Sign Up" wins when it exists.
  const std::string_view button = project.find("Sign Up") ? "Sign Up" : "Create Tournament 2";
  set_text(project, "9999 4", std::to_string(t ? t->roster.size() : 0));
  set_text(project, "9999 3", std::to_string(t ? t->cap : 0));
  if (t) {
    set_text(project, "3D Tavlo 8", title_or(*t, "3D Tavlo"));
    set_text(project, "8/9/2026", card_date(t->start_at));
    // Without an end time the tournament is shown as lasting one hour.
    const double end = t->end_at > 0 ? t->end_at : t->start_at + 3600;
    set_text(project, "12:00 pm - 12:00 am", card_time(t->start_at) + " - " + card_time(end));
    // The row's own label already reads "Entry": the value is the entry alone.
    set_text(project, "Entry Fee: $100", services::format_entry(t->entry_cents));
    std::string label = "Sign Up";
    // The order settles overlaps: a finished tournament always offers its bracket, and a player
    // already on the roster sees "Check In" even when the tournament is full. A cap of 0 or less
    // never counts as full.
    if (t->status == "done") label = "Bracket";
    else if (on_roster(*t)) label = "Check In";
    else if (t->cap > 0 && static_cast<long long>(t->roster.size()) >= t->cap) label = "Full";
    set_text(project, button, label);
  } else {
    set_text(project, button, "Sign Up");
  }
  hit_on(project, button);
  hit_on(project, "Events 6");
  // Here the object serves as text only, so it must not take presses.
  hitbox_only(project, "Join Tournament", false);
}

// Gives the centre x and the bottom edge of the action button, from which the lines below it are
// placed. Missing or non-finite coordinates fall back to the fixed position.
EventsUi::ActionFoot EventsUi::below_join_button(PlayProject& project) {
  EditorObject* button = project.find("Sign Up");
  if (!button) button = project.find("Create Tournament 2");
  if (!button) return {.x = DETAIL_ACTION_X, .y = DETAIL_ACTION_BOTTOM};
  const double x = std::isfinite(button->x) ? button->x : DETAIL_ACTION_X;
  // The 20 is half the default height of 40, so a button of that height still ends at
  // DETAIL_ACTION_BOTTOM.
  const double y = std::isfinite(button->y) ? button->y : DETAIL_ACTION_BOTTOM - 20;
  const double h = button->box_height > 0 ? button->box_height : button->rect_h > 0 ? button->rect_h : 40;
  return {.x = x, .y = y + h / 2};
}

// Draws the purchase line and its button under the action button, records the button's press area
// and returns its bottom edge. With the action button ending at 700 and a height of 50, the line
// sits at 718, the button is centred at 759 and the result is 784.
double EventsUi::draw_need_purchase(engine::DrawApi& renderer, PlayProject& project) {
  const ActionFoot under = below_join_button(project);
  const double x = under.x;
  const double line = under.y + 18;
  renderer.draw_textbox(NEED_PURCHASE_LINE, {.font_type = "lilitaone", .font_size = 16,
                                                .position = {x, line, 0}, .color = {1, 1, 1, 1},
                                                .y_down = true, .anchor = "center"});
  double bw = 144, bh = 50, by = line + 40;
  EditorObject* buy = project.find("Purchase");
  if (!buy) buy = project.find("Purchase 2");
  if (buy) {
    // The button is an object of the project that is only borrowed for this drawing, so the guard
    // has to exist before the first assignment below.
    BorrowGuard guard(*buy);
    buy->x = x;
    buy->text = "Download Game";
    buy->transparency = 1;
    buy->has_hitbox = false;
    try {
      // Comes after the new text is set, because the box is sized to it; the height read next
      // feeds the vertical position.
      scene::apply_textbox_border_padding(*buy);
    } catch (const std::exception&) {
    }
    bw = buy->box_width > 0 ? buy->box_width : buy->rect_w > 0 ? buy->rect_w : 144;
    bh = buy->box_height > 0 ? buy->box_height : buy->rect_h > 0 ? buy->rect_h : 50;
    by = line + 16 + bh / 2;
    buy->y = by;
    try {
      scene::draw_textbox(renderer, *buy);
    } catch (const std::exception&) {
      // If the object cannot be drawn, its label is still drawn in the same place, so the press
      // area below is not left blank.
      renderer.draw_textbox("Download Game",
                            {.font_type = buy->font_type.empty() ? "lilitaone" : buy->font_type,
                             .font_size = buy->font_size > 0 ? buy->font_size : 28, .position = {x, by, 0},
                             .color = {0, 0, 0, 1}, .y_down = true, .anchor = "center"});
    }
  } else {
    // Without an object to borrow, a plain outline of the default size takes its place.
    renderer.draw_rectangle({.color = engine::Color{0, 0, 0, 1}, .fill = false, .width = 3.5,
                             .center = engine::Vec3{x, by, 0}, .lengths = engine::RectLengths{bw, bh},
                             .border_color = engine::Color{0, 0, 0, 1}, .corner_radius = 3.5});
    renderer.draw_textbox("Download Game", {.font_type = "lilitaone", .font_size = 27.8, .position = {x, by, 0},
                                            .color = {0, 0, 0, 1}, .y_down = true, .anchor = "center"});
  }
  // No press area is recorded while the chat covers the button's centre, although the button
  // itself is still drawn.
  if (!runtime::friends_chat_covers_point(project, x, by))
    hits_.push_back({Box{x - bw / 2, by - bh / 2, x + bw / 2, by + bh / 2}, "buy_game"});
  return by + bh / 2;
}

// Shared by the screens that show a status; each passes its own position. The colour follows the
// invalid flag stored with the message.
void EventsUi::draw_status_at(engine::DrawApi& renderer, double x, double y) {
  if (status_.empty()) return;
  renderer.draw_overlay_textbox(status_, {.font_type = "lilitaone", .font_size = 16, .position = {x, y, 0},
                                          .color = status_invalid_ ? STATUS_RED : STATUS_GREY, .y_down = true,
                                          .anchor = "center"});
}

// ---- match -------------------------------------------------------------------------------------

namespace {
// The status is one more line of the match card, centred like the card's other lines and kept a
// button's margin inside its edges; without the card it ends 30 left of the game art.
void fit_match_status(PlayProject& project) {
  EditorObject* s = project.find("Match Status");
  if (!s) return;
  double w = 0;
  try {
    w = scene::textbox_ink_size(*s).w;
  } catch (const std::exception&) {
    // Estimates the width when the ink cannot be measured, at 0.55 of the font size per byte: 20
    // bytes at size 28 give 308.
    w = static_cast<double>(s->text.size()) * (s->font_size > 0 ? s->font_size : 28) * 0.55;
  }
  w = std::max(80.0, w);
  // The card must be wider than its two margins, or the width left for the text would be zero or
  // negative.
  if (const EditorObject* card = project.find("Match Card"); card && card->rect_w > 2 * MATCH_CARD_MARGIN) {
    s->x = card->x;
    // A card 400 wide leaves at most 352 for the status.
    w = std::min(w, card->rect_w - 2 * MATCH_CARD_MARGIN);
  } else {
    // Used as the right edge when neither the card nor the game art is present.
    double right = 622;
    if (EditorObject* art = project.find("Rect 187")) right = art->x - art->rect_w / 2 - 30;
    s->x = right - w / 2;
  }
  s->box_width = w;
  s->rect_w = w;
  if (!std::isfinite(s->y)) s->y = 520;
  const double h = s->box_height > 0 ? s->box_height : s->rect_h > 0 ? s->rect_h : 50;
  // The corners are rewritten from the centre and size, so they agree with whichever branch placed
  // the status.
  s->rect_x0 = s->x - w / 2;
  s->rect_x1 = s->x + w / 2;
  s->rect_y0 = s->y - h / 2;
  s->rect_y1 = s->y + h / 2;
}
}  // namespace

// Fills the match screen by choosing one state for the player and deriving the label, countdown,
// opponent, message and main button from it. The texts are written once at the end, after the
// state is settled.
void EventsUi::apply_match(PlayProject& project) {
  const auto t = selected_tournament();
  cover_product_ = t ? t->product_id : std::string();
  set_text(project, "Check In", "Check In");
  // With no tournament selected the screen explains what to do; navigation stays pressable while
  // the buttons that open the game are switched off.
  if (!t) {
    set_text(project, "Match Status", "Open a tournament from Events first.");
    fit_match_status(project);
    for (const char* n : {"Check In 2", "Bracket", "Events 7"}) hitbox_only(project, n, true);
    for (const char* n : {"Open Game", "Match Open Game", "Match Reopen"}) hitbox_only(project, n, false);
    return;
  }
  set_text(project, "Match Game", title_or(*t, "3D Tavlo"));
  set_text(project, "Match Date", card_date(t->start_at));
  set_text(project, "Match Time", card_time(t->start_at));
  std::optional<services::MatchEntry> m;
  bool roster = false, checked = false;
  try {
    // The three lookups share one try, so whatever follows a failing one keeps its default: no
    // match, not on the roster, not checked in.
    m = deps_.tournaments->my_match(t->id);
    roster = on_roster(*t);
    checked = deps_.tournaments->is_checked_in(t->id);
  } catch (const std::exception&) {
  }
  const std::string status = t->status.empty() ? "upcoming" : t->status;
  const double t_now = now();
  // Held at 0 once the start has passed, so the countdown never runs negative.
  const std::string starts_in = services::format_starts_in(std::max(0.0, std::floor(t->start_at - t_now)));
  std::string label = "Starts in:", countdown = starts_in, opponent = "Waiting", text, primary = "Waiting";
  // The order of these cases sets their priority. A match still without a result comes first
  // whatever the status says, then a finished tournament, then the missing sign-up, then the
  // missing check-in.
  if (m && m->result.empty()) {
    label = "Connect in:";
    const long long left = std::max(0LL, static_cast<long long>(std::floor(m->deadline - t_now)));
    // 125 seconds left read "2:05".
    countdown = std::to_string(left / 60) + ":" + two_digits(left % 60);
    opponent = m->opp_name.empty() ? "Waiting" : m->opp_name;
    text = "Your match is ready. Open the game before the timer hits 0.";
  } else if (status == "done") {
    countdown = "ended";
    opponent = m ? m->opp_name : "\xE2\x80\x94";
    std::string me;
    // A failed lookup leaves the id empty, and the test below then refuses to name the player as
    // the winner.
    try {
      me = deps_.user_id ? deps_.user_id() : std::string();
    } catch (const std::exception&) {
    }
    // Winning the last match is not enough to be called the winner: the player's id must also be
    // the tournament's first place. Otherwise only the round is credited.
    if (m && m->result == "win" && !me.empty() && t->results.first == me) text = "You won the tournament.";
    else if (m && m->result == "win") text = "You won your last round.";
    else text = "You are out.";
    primary = "View Bracket";
  } else if (!roster) {
    text = "Sign up on Join Tournament first.";
    primary = "Join Tournament";
  } else if (!checked) {
    text = "Check in so you are in the bracket.";
    primary = "Check In";
  } else {
    // A match that already has a result can still be the latest one known, so its opponent's name
    // stays until another match replaces it.
    opponent = m && !m->opp_name.empty() ? m->opp_name : "Waiting";
    text = "You are in. The game will open at start time.";
  }
  set_text(project, "Match Countdown Label", label);
  set_text(project, "Match Countdown", countdown);
  set_text(project, "Match Opponent", opponent);
  set_text(project, "Match Status", text);
  set_text(project, "Check In 2", primary);
  // Has to follow the status text, since the box is sized to it.
  fit_match_status(project);
  for (const char* n : {"Check In 2", "Bracket", "Events 7"}) hitbox_only(project, n, true);
  // The game can be opened only while the tournament is live and only by players on the roster;
  // checking in is not required here.
  const bool playable = status == "live" && roster;
  for (const char* n : {"Open Game", "Match Open Game", "Match Reopen"}) {
    if (playable) hit_on(project, n);
    else hitbox_only(project, n, false);
  }
}

// ---- brackets ----------------------------------------------------------------------------------

void EventsUi::apply_bracket(PlayProject& project) {
  // Navigation is switched on before the selection is tested, so the player can leave a bracket
  // page even with no tournament behind it.
  for (const char* n : {"Events 8", "Bracket Back Match", "B16 Events", "B32 Events", "B64 Events", "B128 Events",
                        "B16 Check In", "B32 Check In", "B64 Check In", "B128 Check In"})
    hitbox_only(project, n, true);
  const auto t = selected_tournament();
  if (!t) return;
  std::map<std::string, std::string, std::less<>> names;
  for (const auto& r : t->roster) names[r.user_id] = r.username;
  // An empty id is a bye, and a player without a known name is shown by id.
  auto side = [&](const std::string& id, const std::string& winner) {
    std::string s;
    if (id.empty()) s = "(bye)";
    else if (auto it = names.find(id); it != names.end() && !it->second.empty()) s = it->second;
    else s = id;
    // The test for an empty id keeps a bye from being marked as won while the winner is still
    // empty too.
    if (!id.empty() && id == winner) s += "  (won)";
    return s;
  };
  std::string prefix;
  if (t->cap <= 8) {
    set_title(project, "Bracket Title", "Bracket: " + std::to_string(small_bracket_size(t->cap)));
  } else {
    // The same limits as bracket_condition, so the names built here belong to the page that
    // condition shows.
    const int n = t->cap <= 16 ? 16 : t->cap <= 32 ? 32 : t->cap <= 64 ? 64 : 128;
    set_title(project, "B" + std::to_string(n) + " Title", "Bracket: " + std::to_string(n));
    prefix = "B" + std::to_string(n) + " M ";
  }
  for (const auto& slot : bracket_slots(t->cap, t->bracket)) {
    // A small bracket gives names such as "Bracket M7 A", a larger one "B32 M L0-3 A".
    const std::string base = t->cap <= 8 ? "Bracket M" + slot.key : prefix + slot.key;
    // Each match has one object per player, told apart by the suffix. A slot without an object in
    // the layout is skipped by set_text.
    set_text(project, base + " A", side(slot.match.a, slot.match.winner));
    set_text(project, base + " B", side(slot.match.b, slot.match.winner));
  }
}

}  // namespace morlo::screens
