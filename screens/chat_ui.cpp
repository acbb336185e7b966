// screens/chat_ui.cpp — the chat panel: layouts, sidebar, badge, presses, wheel, drags and sending.
#include "screens/chat_ui.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "designer/scene/list_layout.h"
#include "screens/friends_util.h"
#include "screens/text_input.h"
#include "shell/services/chat.h"

namespace morlo::screens {
using runtime::PlayProject;
using namespace detail;

namespace {

// The entries of slots and row_rects are paired by index: apply writes the name of thread
// sidebar_scroll_ + i into slots[i] and shows row_rects[i] with it, and handle_click reads the
// same index back from page_. A reordered entry in one list must be moved in the other as well.
const ChatVariant VARIANT_OFF = {
    .condition = COND_CHAT_OFF,
    .header = "[username]",
    .slots = {"[username] 2", "[username] 6", "[username] 7", "[username] 15", "[username] 16", "[username] 17",
              "[username] 3", "[username] 4", "[username] 5"},
    .row_rects = {"Rect 117", "Rect 141", "Rect 142", "Rect 143", "Rect 144", "Rect 145", "Rect 146", "Rect 147",
                  "Rect 148"},
    .side_track = "Rect 111",
    .side_thumb = "Rect 112",
    .msg_panel = "Chat Space 2",
    .fallback_panel = "Rect 114",
    .input = "Rect 113",
    .send = "Send",
    .header_line = "Line 9",
    .opaque_panels = {"Rect 114", "Rect 115", "Rect 111", "Rect 113"},
    .close_rect = "Rect 116",
    .close_tri = "Tri 5",
    .status_x = 1174,
    .status_y = 1024,
};

// Layouts are passed by reference to this one object, because apply recognises it by its address
// when it hides the OBSOLETE_ON names; a copy would miss that step.
const ChatVariant VARIANT_ON = {
    .condition = COND_CHAT_ON,
    .header = "[username] 8",
    .slots = {"[username] 12", "[username] 19", "[username] 20", "[username] 9", "[username] 10", "[username] 11",
              "[username] 13", "[username] 14", "[username] 18"},
    .row_rects = {"Rect 150", "Rect 151", "Rect 152", "Rect 153", "Rect 154", "Rect 155", "Rect 156", "Rect 157",
                  "Rect 158"},
    .side_track = "Rect 123",
    .side_thumb = "Rect 124",
    .msg_panel = "Chat Space",
    .fallback_panel = "Rect 126",
    .input = "Rect 159",
    .send = "Send 2",
    .header_line = "Line 11",
    .opaque_panels = {"Rect 126", "Rect 149", "Rect 123", "Rect 159"},
    .close_rect = "Rect 128",
    .close_tri = "Tri 6",
    .status_x = 758,
    .status_y = 1024,
};

// Two of these are also a layout's msg_panel. They stay invisible, but their position and size
// still give the message area, so they must not be removed or resized as if unused.
constexpr std::array<const char*, 3> GUIDES = {"Chat Space 1", "Chat Space", "Chat Space 2"};
constexpr std::array<const char*, 2> LEFT_TITLES = {"Chat", "Chat 3"};
constexpr std::array<const char*, 6> OBSOLETE_ON = {"Rect 129", "Rect 130", "Rect 119", "Rect 120", "Rect 121",
                                                    "Rect 122"};
// The sweep in apply passes over these names even when their tag and size match a spare partner
// row. Among them are both close rectangles and one opaque panel of each layout.
constexpr std::array<const char*, 5> ALWAYS_KEPT = {"Rect 115", "Rect 149", "Rect 116", "Rect 128", "Rect 131"};
constexpr std::array<const char*, 2> CHAT_BUTTONS = {"Chat 2", "Chat 4"};
constexpr Rgb PANEL_FILL = {80.0 / 255, 81.0 / 255, 80.0 / 255};
constexpr Rgb COMPOSE_FILL = {0.7, 0.7, 0.72};
constexpr Rgb COMPOSE_LINE = {0.08, 0.08, 0.1};
constexpr Rgb SEND_INK = {0.05, 0.05, 0.08};

engine::Color col(const Rgb& c) { return engine::color_from_rgb(c); }
// Zero, a negative number and NaN all give the fallback, since each fails the comparison.
double positive_or(double v, double fallback) { return v > 0 ? v : fallback; }

template <std::size_t N>
bool among(const std::array<const char*, N>& names, std::string_view name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// The object of that name in the first root state: the later one when names repeat.
EditorObject* by_name(PlayProject& project, std::string_view name) {
  EditorObject* found = nullptr;
  each_named(project, name, [&](EditorObject& o) { found = &o; });
  return found;
}

// Transparency works as opacity here: 1 is fully visible and 0 is hidden.
void show(EditorObject& o) { o.transparency = 1; }

// Hiding also wipes a textbox's text and its hitbox, while show restores the opacity alone. Code
// that brings an object back has to set its text and has_hitbox again, as apply does for the
// partner rows.
void hide(EditorObject& o) {
  o.transparency = 0;
  if (o.kind == model::KIND_TEXTBOX) o.text.clear();
  o.has_hitbox = false;
}

struct Box {
  double w, h;
};
// Textboxes prefer their box size and fall back to the rectangle size, then to 40 by 24, so an
// object without a size can still be pressed.
Box box_of(const EditorObject& o) {
  if (o.kind == model::KIND_TEXTBOX)
    return {o.box_width > 0 ? o.box_width : positive_or(o.rect_w, 40),
            o.box_height > 0 ? o.box_height : positive_or(o.rect_h, 24)};
  return {positive_or(o.rect_w, 40), positive_or(o.rect_h, 24)};
}

// An object's x and y are its centre, and its edges count as inside. Visibility plays no part
// here; hit_named adds that test.
bool hit_obj(const EditorObject& o, double sx, double sy) {
  const Box b = box_of(o);
  return sx >= o.x - b.w / 2 && sx <= o.x + b.w / 2 && sy >= o.y - b.h / 2 && sy <= o.y + b.h / 2;
}

// Every object of the name is tried, not just the later one that by_name would return, and hidden
// ones are passed over.
bool hit_named(PlayProject& project, std::string_view name, double sx, double sy) {
  bool hit = false;
  each_named(project, name, [&](EditorObject& o) {
    if (o.transparency > 0.001 && hit_obj(o, sx, sy)) hit = true;
  });
  return hit;
}

bool tagged(const EditorObject& o, std::string_view cond) {
  return std::find(o.condition_tags.begin(), o.condition_tags.end(), cond) != o.condition_tags.end();
}

}  // namespace

const ChatVariant& chat_variant_off() { return VARIANT_OFF; }
const ChatVariant& chat_variant_on() { return VARIANT_ON; }

ChatUi::ChatUi(ChatUiDeps deps) : deps_(std::move(deps)) {}

void ChatUi::print(std::string_view line) {
  print_line(deps_.console, line);
}

// Friends On is asked first, so it wins if both conditions hold. A null result is how the other
// methods learn that the panel is closed.
const ChatVariant* ChatUi::active_variant(PlayProject& project) {
  if (condition_on(project, COND_CHAT_ON)) return &VARIANT_ON;
  if (condition_on(project, COND_CHAT_OFF)) return &VARIANT_OFF;
  return nullptr;
}

bool ChatUi::friends_list_open(PlayProject& project) { return condition_on(project, "Friends List"); }

std::vector<services::ThreadSummary> ChatUi::threads_for_sidebar() {
  std::vector<services::ThreadSummary> out;
  if (!deps_.chat) return out;
  for (services::ThreadSummary& t : deps_.chat->list_threads())
    if (!trim(t.username).empty()) out.push_back(std::move(t));
  return out;
}

void ChatUi::layout_unread_badge(PlayProject& project) {
  EditorObject* badge = by_name(project, BADGE_NAME);
  if (!badge) return;
  if (chat_open(project)) {
    hide(*badge);
    return;
  }
  EditorObject* button = nullptr;
  for (const char* n : CHAT_BUTTONS) {
    EditorObject* o = by_name(project, n);
    if (!o) continue;
    // The button whose condition is on belongs to the screen being shown, so the badge follows it.
    // The inner break leaves only the tag loop, hence the second one below.
    for (const std::string& tag : o->condition_tags) {
      if (condition_on(project, tag)) {
        button = o;
        break;
      }
    }
    if (button) break;
  }
  // With neither button's condition on, the first that exists in list order carries the badge.
  if (!button) {
    for (const char* n : CHAT_BUTTONS)
      if ((button = by_name(project, n))) break;
  }
  if (!button) {
    hide(*badge);
    return;
  }
  long long n = 0;
  try {
    if (deps_.chat) n = deps_.chat->unread_total();
  } catch (const std::exception&) {
    // A failed count is treated as nothing unread, which hides the badge below.
    n = 0;
  }
  if (n <= 0) {
    badge->text.clear();
    hide(*badge);
    return;
  }
  // The number is capped at one digit: 12 unread messages show as 9.
  badge->text = n > BADGE_MAX ? std::to_string(BADGE_MAX) : std::to_string(n);
  const double bw = button->box_width > 0 ? button->box_width : positive_or(button->rect_w, 86);
  const double bh = button->box_height > 0 ? button->box_height : positive_or(button->rect_h, 50);
  // The badge sits over the button's top right corner. With an 86 by 50 button its centre lies
  // 36.5 right of and 18.5 above the button's centre, so the 26 wide badge sticks out by 6.5 on
  // both sides.
  badge->x = button->x + bw / 2 - BADGE_SIZE / 4;
  badge->y = button->y - bh / 2 + BADGE_SIZE / 4;
  badge->box_width = badge->rect_w = badge->box_height = badge->rect_h = BADGE_SIZE;
  badge->border = true;
  badge->rect_fill = true;
  badge->has_hitbox = false;
  badge->rect_layer_colors = {ColorSpec::solid(BADGE_GREEN)};
  badge->color = {1, 1, 1};
  badge->text_layer_colors = {ColorSpec::solid({1, 1, 1})};
  badge->font_type = "arial";
  badge->font_size = 14;
  badge->bold = true;
  badge->corner_radius = 6;
  show(*badge);
}

// Gives the layout's larger rectangles a solid two-layer fill. It also makes tagged partner rows
// visible, so apply must run it before it fills and sweeps the rows; run afterwards, it would
// bring hidden rows back.
void ChatUi::ensure_opaque_panels(PlayProject& project, const ChatVariant& v) {
  if (!project.model || project.model->states.empty()) return;
  for (auto& p : project.model->states.front()->objects) {
    EditorObject& o = *p;
    if (o.kind != model::KIND_RECTANGLE || among(GUIDES, o.name)) continue;
    if (!tagged(o, v.condition) && !among(v.opaque_panels, o.name)) continue;
    // A piece under 40 in either direction keeps its own look, even when it is named in
    // opaque_panels.
    if (o.rect_w < 40 || o.rect_h < 40) continue;
    o.rect_fill = true;
    o.transparency = 1;
    o.rect_layers = 2;
    o.rect_layer_colors = {ColorSpec::solid({0, 0, 0}), ColorSpec::solid(PANEL_FILL)};
    // The gap is set only when the design has none. The width below becomes 2 when missing and is
    // raised to 1 when thinner.
    if (o.rect_layer_gaps.empty()) o.rect_layer_gaps = {2.4};
    o.rect_width = std::max(1.0, o.rect_width > 0 ? o.rect_width : 2.0);
  }
}

void ChatUi::layout_side_scroll(PlayProject& project, const ChatVariant& v, int n_threads) {
  EditorObject* track = by_name(project, v.side_track);
  EditorObject* thumb = by_name(project, v.side_thumb);
  if (!track || !thumb) return;
  // The maximum is the number of threads beyond the nine slots. At 0 there is nothing to scroll,
  // and returning here also keeps n_threads above nine for the division below.
  const int max = max_sidebar(n_threads);
  if (max == 0) {
    hide(*thumb);
    return;
  }
  show(*thumb);
  const double th = positive_or(track->rect_h, 100);
  const double tw = positive_or(track->rect_w, 20);
  // The thumb takes the share of the track that the page takes of the list. For a track 360 high
  // and 12 threads it is 360 * 9 / 12 = 270, leaving 90 of travel over 3 steps, so sidebar_scroll_
  // = 1 puts its top 30 below the track's top. The floor of 40 keeps it large enough to grab in a
  // long list.
  const double h = std::max(40.0, th * CHAT_SLOTS / n_threads);
  const double travel = std::max(1.0, th - h);
  const double frac = static_cast<double>(sidebar_scroll_) / max;
  const double w = std::min(tw, thumb->rect_w > 0 ? thumb->rect_w : tw);
  thumb->rect_w = w;
  thumb->rect_h = h;
  thumb->x = track->x;
  thumb->y = (track->y - th / 2) + h / 2 + frac * travel;
  // The corner fields are derived from the centre and size, so they have to be written again after
  // each move.
  thumb->rect_x0 = thumb->x - w / 2;
  thumb->rect_x1 = thumb->x + w / 2;
  thumb->rect_y0 = thumb->y - h / 2;
  thumb->rect_y1 = thumb->y + h / 2;
}

// Brings the project's objects in line with the chat state. The badge comes first because it is
// needed while the panel is closed, when the rest returns early. After that the order matters:
// panels are made opaque, threads read, the active chat and scroll settled, rows filled, and
// leftovers hidden last.
void ChatUi::apply(PlayProject& project) {
  try {
    layout_unread_badge(project);
  } catch (const std::exception& e) {
    print(std::string("[chat] badge: ") + e.what());
  }
  const ChatVariant* vp = active_variant(project);
  if (!vp) return;
  const ChatVariant& v = *vp;
  // The chat on display counts as read, so its unread mark is cleared on every pass. A failure
  // here must not stop the layout.
  if (!active_code_.empty() && deps_.chat) {
    try {
      deps_.chat->clear_unread(active_code_);
    } catch (const std::exception&) {
    }
  }
  for (const char* n : LEFT_TITLES) each_named(project, n, hide);
  ensure_opaque_panels(project, v);

  std::vector<services::ThreadSummary> threads;
  try {
    threads = threads_for_sidebar();
  } catch (const std::exception&) {
  }
  // The count is kept for presses, drags and the wheel, which work out the scroll range without
  // asking the service again.
  n_threads_ = static_cast<int>(threads.size());
  if (!active_code_.empty()) {
    // Codes are compared in their upper_trim form, the form in which active_code_ is stored here
    // and in open_friend. If the active partner has left the list, the first thread takes its
    // place, or none when the list is empty.
    const bool known = std::any_of(threads.begin(), threads.end(), [&](const services::ThreadSummary& t) {
      return upper_trim(t.friend_code) == active_code_;
    });
    if (!known) active_code_ = threads.empty() ? std::string() : upper_trim(threads.front().friend_code);
  } else if (!threads.empty()) {
    active_code_ = upper_trim(threads.front().friend_code);
    msg_scroll_ = 0;
  }
  // The list may have shrunk since the last pass: going from 12 threads to 10 lowers the maximum
  // from 3 to 1, and an old scroll of 3 would leave empty rows at the bottom. This must come
  // before the rows are filled.
  sidebar_scroll_ = std::clamp(sidebar_scroll_, 0, max_sidebar(n_threads_));

  std::string header = "Chat";
  for (const auto& t : threads)
    if (upper_trim(t.friend_code) == active_code_) header = t.username;
  if (EditorObject* h = by_name(project, v.header)) {
    h->text = header;
    show(*h);
  }

  // Starting from nine empty entries means that a slot without a partner keeps an empty code,
  // which handle_click takes as nothing to open.
  page_.assign(CHAT_SLOTS, {});
  std::vector<const EditorObject*> filled;
  for (int i = 0; i < CHAT_SLOTS; ++i) {
    const int t = sidebar_scroll_ + i;
    EditorObject* slot = by_name(project, v.slots[i]);
    EditorObject* row = by_name(project, v.row_rects[i]);
    if (t < n_threads_ && !trim(threads[t].username).empty()) {
      page_[i] = {upper_trim(threads[t].friend_code), threads[t].username};
      // Either object may be missing from the project; the other is still shown and can be
      // pressed.
      for (EditorObject* o : {slot, row}) {
        if (!o) continue;
        show(*o);
        o->has_hitbox = true;
        filled.push_back(o);
      }
      if (slot) slot->text = threads[t].username;
    } else {
      if (slot) hide(*slot);
      if (row) hide(*row);
    }
  }

  // Sweep the layout's leftovers from the design: spare name slots and spare partner rows.
  EditorObject* track = by_name(project, v.side_track);
  const double track_x = track ? track->x : 0;
  if (project.model && !project.model->states.empty()) {
    for (auto& p : project.model->states.front()->objects) {
      EditorObject& o = *p;
      if (!tagged(o, v.condition)) continue;
      const std::string_view n = o.name;
      if (n == v.header || n == v.side_track || n == v.side_thumb || n == v.msg_panel || n == v.input ||
          among(ALWAYS_KEPT, n))
        continue;
      // The check is by address, not by name, so a second object sharing a filled slot's name is
      // not spared and gets swept.
      if (std::find(filled.begin(), filled.end(), &o) != filled.end()) continue;
      if (n.starts_with("[username]")) {
        hide(o);
      } else if (n.starts_with("Rect ") && o.rect_w >= 140 && o.rect_h >= 40 && o.rect_h <= 90 &&
                 std::abs(o.x - track_x) <= 120) {
        hide(o);
      }
    }
  }
  if (&v == &VARIANT_ON)
    for (const char* n : OBSOLETE_ON) each_named(project, n, hide);
  layout_side_scroll(project, v, n_threads_);
  // Sending is carried out by handle_click, so the object keeps its hitbox but loses its own
  // actions.
  each_named(project, v.send, [](EditorObject& o) {
    o.has_hitbox = true;
    o.hitbox_actions.clear();
    o.hitbox_defaults_seeded = true;
  });
  // Unlike the send button, this one keeps its hitbox actions, since handle_click leaves a press
  // on it unhandled.
  each_named(project, v.close_rect, [](EditorObject& o) {
    show(o);
    o.has_hitbox = true;
    o.hitbox_defaults_seeded = true;
  });
  each_named(project, v.close_tri, [](EditorObject& o) {
    show(o);
    o.has_hitbox = false;
  });
  for (const char* n : GUIDES) each_named(project, n, [](EditorObject& o) {
      o.transparency = 0;
      o.has_hitbox = false;
    });
  each_named(project, v.input, [](EditorObject& o) { o.has_hitbox = true; });
}

// Tells whether a point lies on any visible part of the panel. Presses and wheel turns that no
// control wants are still reported as handled there.
bool ChatUi::on_chrome(PlayProject& project, const ChatVariant& v, double sx, double sy) {
  for (const char* n : v.opaque_panels)
    if (hit_named(project, n, sx, sy)) return true;
  for (const char* n : {v.header, v.input, v.send, v.side_track, v.side_thumb, v.header_line})
    if (hit_named(project, n, sx, sy)) return true;
  for (int i = 0; i < CHAT_SLOTS; ++i)
    if (hit_named(project, v.slots[i], sx, sy) || hit_named(project, v.row_rects[i], sx, sy)) return true;
  return false;
}

bool ChatUi::handle_click(PlayProject& project, double sx, double sy) {
  const ChatVariant* vp = active_variant(project);
  if (!vp) return false;
  const ChatVariant& v = *vp;
  // This test has to come first: a panel under the close button would otherwise make on_chrome
  // claim the press.
  if (hit_named(project, v.close_rect, sx, sy)) return false;
  if (hit_named(project, v.send, sx, sy)) {
    send(project);
    return true;
  }
  // The draft's scrollbar is asked before the box itself, or a press on it inside the box would
  // only set the focus.
  if (deps_.fields && deps_.fields->chat_draft_scrollbar_press(sx, sy)) return true;
  if (hit_named(project, v.input, sx, sy)) {
    if (deps_.fields) deps_.fields->focus_field(FIELD_DRAFT);
    return true;
  }
  // The page is empty until the first apply with the panel open, so its size limits the loop too.
  for (int i = 0; i < CHAT_SLOTS && i < static_cast<int>(page_.size()); ++i) {
    if (page_[i].first.empty()) continue;
    if (hit_named(project, v.row_rects[i], sx, sy) || hit_named(project, v.slots[i], sx, sy)) {
      active_code_ = page_[i].first;
      msg_scroll_ = 0;
      return true;
    }
  }
  EditorObject* track = by_name(project, v.side_track);
  EditorObject* thumb = by_name(project, v.side_thumb);
  // A hidden thumb means that all partners fit, so the track then starts no drag.
  if (track && thumb && thumb->transparency > 0.001) {
    const bool on_thumb = hit_obj(*thumb, sx, sy);
    if (on_thumb || hit_obj(*track, sx, sy)) {
      const int max = max_sidebar(n_threads_);
      const double th = positive_or(track->rect_h, 100);
      const double top = track->y - th / 2;
      if (!on_thumb && max > 0) {
        // A press on the bare track jumps to the matching step. On a track 360 high with a maximum
        // of 3, a press 200 below its top gives 200 / 360 * 3 = 1.67, which rounds to 2.
        const double frac = std::clamp((sy - top) / std::max(1.0, th), 0.0, 1.0);
        sidebar_scroll_ = static_cast<int>(std::nearbyint(frac * max));
        // The thumb is moved at once, because the grab offset below is measured from its new top.
        layout_side_scroll(project, v, n_threads_);
      }
      sidebar_drag_ = true;
      // The offset from the thumb's top is kept for the whole drag, so the thumb doesn't jump to
      // the pointer. After a track press it may lie outside the thumb: with the thumb's top at 60
      // and the press at 200 it is 140.
      sidebar_grab_ = sy - (thumb->y - positive_or(thumb->rect_h, 40) / 2);
      return true;
    }
  }
  // The geometry comes from the last draw. The press may miss the thin track by 10 sideways and by
  // 2 beyond its ends.
  if (msg_geom_) {
    const MsgScrollGeom& g = *msg_geom_;
    if (std::abs(sx - g.track_x) <= 10 && sy >= g.track_y0 - 2 && sy <= g.track_y1 + 2) {
      if (std::abs(sy - g.thumb_cy) <= g.thumb_h / 2 + 2) {
        msg_drag_ = true;
        msg_grab_ = sy - (g.thumb_cy - g.thumb_h / 2);
      } else {
        // Outside the thumb the view jumps but no drag starts, unlike on the sidebar.
        msg_scroll_ = msg_jump(g, sy, msg_scroll_);
      }
      return true;
    }
  }
  return on_chrome(project, v, sx, sy);
}

bool ChatUi::drag(PlayProject& project, double sx, double sy) {
  // A drag in the draft goes first and doesn't depend on the layout; dragging() doesn't report it
  // either.
  if (deps_.fields && deps_.fields->chat_draft_drag()) {
    deps_.fields->chat_draft_scrollbar_drag(sx, sy);
    return true;
  }
  const ChatVariant* vp = active_variant(project);
  if (!vp) return false;
  if (sidebar_drag_) {
    EditorObject* track = by_name(project, vp->side_track);
    if (!track) return false;
    EditorObject* thumb = by_name(project, vp->side_thumb);
    const double th = positive_or(track->rect_h, 100);
    const double h = thumb ? positive_or(thumb->rect_h, 40) : 40;
    const double travel = std::max(1.0, th - h);
    // The inverse of the placement in layout_side_scroll: pointer less grab offset is the thumb's
    // wanted top. With 90 of travel and a maximum of 3, a top 40 below the track's gives 1.33, so
    // step 1. Travel is at least 1, which avoids a division by zero.
    const double frac = std::clamp((sy - sidebar_grab_ - (track->y - th / 2)) / travel, 0.0, 1.0);
    sidebar_scroll_ = static_cast<int>(std::nearbyint(frac * max_sidebar(n_threads_)));
    return true;
  }
  if (msg_drag_) {
    if (!msg_geom_) return false;
    msg_scroll_ = msg_drag(*msg_geom_, sy, msg_grab_);
    return true;
  }
  return false;
}

void ChatUi::handle_release() {
  sidebar_drag_ = false;
  msg_drag_ = false;
  if (deps_.fields) deps_.fields->chat_draft_scrollbar_release();
}

bool ChatUi::handle_wheel(PlayProject& project, double sx, double sy, double yoff) {
  const ChatVariant* vp = active_variant(project);
  if (!vp) return false;
  const ChatVariant& v = *vp;
  // One step per event, whatever the size of yoff; zero counts as downward.
  const int step = yoff > 0 ? -1 : 1;
  if (hit_named(project, v.input, sx, sy) && deps_.fields && deps_.fields->scroll_chat_draft(step)) return true;
  bool over_side = false;
  // The rows and the track count here even when hidden, so the wheel also works over empty slots.
  each_named(project, v.side_track, [&](EditorObject& o) { over_side = over_side || hit_obj(o, sx, sy); });
  for (int i = 0; i < CHAT_SLOTS && !over_side; ++i) {
    for (const char* n : {v.row_rects[i], v.slots[i]})
      each_named(project, n, [&](EditorObject& o) { over_side = over_side || hit_obj(o, sx, sy); });
  }
  if (over_side) {
    sidebar_scroll_ = std::clamp(sidebar_scroll_ + step, 0, max_sidebar(n_threads_));
    return true;
  }
  bool over_msgs = false;
  // The message panel is made invisible by apply, so hit_named would never find it; the plain box
  // test is needed.
  each_named(project, v.msg_panel, [&](EditorObject& o) { over_msgs = over_msgs || hit_obj(o, sx, sy); });
  if (over_msgs) {
    const int max = msg_geom_ ? msg_geom_->max_scroll : 0;
    // The sign is opposite to the sidebar's: turning up raises msg_scroll_. Without geometry the
    // maximum is 0, which brings the scroll back to 0.
    msg_scroll_ = std::clamp(msg_scroll_ - step, 0, max);
    return true;
  }
  return on_chrome(project, v, sx, sy);
}

bool ChatUi::handle_key(std::string_view key, PlayProject& project) {
  if (!chat_open(project)) return false;
  // Enter sends only while the draft has the focus; otherwise the key is left unhandled.
  if (key == "ENTER" && deps_.fields && deps_.fields->focused() == std::optional<std::string>(FIELD_DRAFT)) {
    send(project);
    return true;
  }
  return false;
}

void ChatUi::send(PlayProject& /*project*/) {
  if (active_code_.empty()) {
    status_ = "Pick someone to chat with";
    return;
  }
  std::string draft;
  try {
    if (deps_.fields) draft = deps_.fields->get(FIELD_DRAFT);
  } catch (const std::exception&) {
    draft.clear();
  }
  // This message stays only when there is no chat service. An empty draft is still passed to
  // send_message, whose own answer replaces it.
  OpResult result{.ok = false, .message = "Type a message first"};
  if (deps_.chat) {
    try {
      result = deps_.chat->send_message(active_code_, draft);
    } catch (const std::exception& e) {
      result = {.ok = false, .message = e.what()};
    }
  }
  if (result.ok) {
    // The draft is emptied only after a success, so a refused message stays in the box to be sent
    // again. Focus is renewed only if the draft has it, which avoids taking it from another field.
    if (deps_.fields) {
      deps_.fields->set(FIELD_DRAFT, "");
      if (deps_.fields->focused() == std::optional<std::string>(FIELD_DRAFT)) deps_.fields->focus_field(FIELD_DRAFT);
      deps_.fields->set_chat_draft_scroll(0);
      deps_.fields->set_chat_draft_follow_end(true);
    }
    msg_scroll_ = 0;
    status_.clear();
    return;
  }
  status_ = result.message;
  print("[chat] send: " + result.message);
}

// Makes the friend's thread the active one. On a refusal the chat open before stays active and
// only the status changes.
bool ChatUi::open_friend(std::string_view friend_code, std::string_view username) {
  OpResult result{.ok = false, .message = "Invalid friend code"};
  if (deps_.chat) {
    try {
      result = deps_.chat->open_or_create(friend_code, username);
    } catch (const std::exception& e) {
      result = {.ok = false, .message = e.what()};
    }
  }
  if (!result.ok) {
    status_ = result.message;
    print("[chat] open failed: " + result.message);
    return false;
  }
  active_code_ = upper_trim(friend_code);
  msg_scroll_ = 0;
  status_.clear();
  if (deps_.chat) {
    std::vector<services::ThreadSummary> threads = deps_.chat->list_threads();
    for (std::size_t i = 0; i < threads.size(); ++i) {
      if (upper_trim(threads[i].friend_code) != active_code_) continue;
      // The scroll only moves up: a thread at index 1 with the scroll at 3 sets it to 1, while one
      // further down leaves it as it is.
      if (static_cast<int>(i) < sidebar_scroll_) sidebar_scroll_ = static_cast<int>(i);
      break;
    }
  }
  const std::string shown = trim(username).empty() ? active_code_ : std::string(username);
  print("[chat] open " + shown);
  return true;
}

// ---- drawing ------------------------------------------------------------------------------------

std::optional<MsgArea> ChatUi::msg_area(PlayProject& project, const ChatVariant& v) {
  // The guide's centre and size are turned into a top left corner with width and height. Without
  // either object there is no area, and draw then paints nothing.
  EditorObject* guide = by_name(project, v.msg_panel);
  if (!guide) guide = by_name(project, v.fallback_panel);
  if (!guide) return std::nullopt;
  return MsgArea{guide->x - guide->rect_w / 2, guide->y - guide->rect_h / 2, guide->rect_w, guide->rect_h};
}

// Paints the compose box and the send button, each as a fill followed by an outline over it.
// Sizes, radii and font settings missing from the design get fixed fallbacks.
void ChatUi::draw_compose(engine::DrawApi& r, PlayProject& project, const ChatVariant& v) {
  EditorObject* input = by_name(project, v.input);
  if (input && input->transparency > 0.01 && input->rect_w > 1 && input->rect_h > 1) {
    const double radius = input->corner_radius > 0 ? input->corner_radius : 5;
    const engine::Vec3 c0{input->x - input->rect_w / 2, input->y - input->rect_h / 2, 0};
    const engine::Vec3 c3{input->x + input->rect_w / 2, input->y + input->rect_h / 2, 0};
    r.draw_rectangle({.color = col(COMPOSE_FILL), .fill = true, .corner_0 = c0, .corner_3 = c3,
                      .corner_radius = radius});
    r.draw_rectangle({.color = col(COMPOSE_LINE), .fill = false,
                      .width = std::max(2.0, input->rect_width > 0 ? input->rect_width : 3.0), .corner_0 = c0,
                      .corner_3 = c3, .corner_radius = radius});
  }
  EditorObject* send = by_name(project, v.send);
  if (send && send->transparency > 0.01) {
    const double w = send->box_width > 0 ? send->box_width : positive_or(send->rect_w, 90);
    const double h = send->box_height > 0 ? send->box_height : positive_or(send->rect_h, 40);
    const double radius = send->corner_radius > 0 ? send->corner_radius : 5;
    const engine::Vec3 c0{send->x - w / 2, send->y - h / 2, 0};
    const engine::Vec3 c3{send->x + w / 2, send->y + h / 2, 0};
    r.draw_rectangle({.color = col(COMPOSE_FILL), .fill = true, .corner_0 = c0, .corner_3 = c3,
                      .corner_radius = radius});
    r.draw_rectangle({.color = col(SEND_INK), .fill = false,
                      .width = std::max(2.0, send->border_width > 0 ? send->border_width : 2.5), .corner_0 = c0,
                      .corner_3 = c3, .corner_radius = radius});
    r.draw_textbox(send->text.empty() ? "Send" : send->text,
                   {.font_type = send->font_type.empty() ? "lilitaone" : send->font_type,
                    .font_size = send->font_size > 0 ? send->font_size : 22, .position = {send->x, send->y, 0},
                    .color = col(SEND_INK), .y_down = true, .anchor = std::string("center")});
  }
}

void ChatUi::draw_status(engine::DrawApi& r, PlayProject& project, const ChatVariant& v, const MsgArea* area) {
  if (status_.empty()) return;
  double x = v.status_x;
  double y = v.status_y;
  double max_w = area ? area->w : 396;
  if (EditorObject* input = by_name(project, v.input); input && input->rect_h > 1) {
    x = input->x;
    y = input->y + input->rect_h / 2 + 12;
    // Below the compose box the panel's edge cuts the line: it goes in the free band between the
    // last bubble's place and the compose box, as wide as the box.
    const double input_top = input->y - input->rect_h / 2;
    // The band runs from 14 above the area's bottom to the top of the box and must be at least 17
    // high. With an area from 100 to 900 and a box top at 910 it spans 886 to 910, so the line is
    // centred at 898. In a narrower band it stays 12 below the box.
    if (area && input->rect_w > 1 && input_top - (area->y0 + area->h - 14) >= CHAT_STATUS_FONT + 4) {
      y = (area->y0 + area->h - 14 + input_top) / 2;
      max_w = input->rect_w;
    }
  }
  r.draw_textbox(scene::ellipsize_text(status_, max_w, "arial", CHAT_STATUS_FONT),
                 {.font_type = "arial", .font_size = CHAT_STATUS_FONT, .position = {x, y, 0},
                  .color = col(CHAT_STATUS_RED), .y_down = true, .anchor = std::string("center")});
}

std::string_view ChatUi::empty_line() {
  if (!active_code_.empty()) return CHAT_NO_MESSAGES_LINE;
  bool friends = false;
  try {
    // Friends are asked about only while no chat is active, and a failed question counts as having
    // none.
    friends = deps_.chat && deps_.chat->has_friends();
  } catch (const std::exception&) {
    friends = false;
  }
  return friends ? CHAT_PICK_FRIEND_LINE : CHAT_NO_PARTNER_LINE;
}

void ChatUi::draw_empty_line(engine::DrawApi& r, const MsgArea& area) {
  // The line is cut to the inner width of the message area and centred in it, so a narrow panel
  // shows a shortened text.
  const std::string_view line = empty_line();
  const MsgWidths widths = msg_widths(area);
  r.draw_textbox(scene::ellipsize_text(line, widths.inner_w, "arial", CHAT_EMPTY_FONT),
                 {.font_type = "arial", .font_size = CHAT_EMPTY_FONT,
                  .position = {(widths.inner_left + widths.inner_right) / 2, area.y0 + area.h / 2, 0},
                  .color = col(CHAT_EMPTY_INK), .y_down = true, .anchor = std::string("center")});
}

void ChatUi::draw(engine::DrawApi& r, PlayProject& project) {
  const ChatVariant* vp = active_variant(project);
  if (!vp) return;
  const std::optional<MsgArea> area = msg_area(project, *vp);
  if (!area) return;
  // The history is read again only when its key changes, so a steady frame copies nothing.
  services::ThreadKey key;
  if (!active_code_.empty() && deps_.chat) {
    try {
      key = deps_.chat->thread_key(active_code_);
    } catch (const std::exception&) {
      key = {};
    }
  }
  // The revision test forces the first read: before it, an empty code and a default key would
  // match the stored ones.
  if (active_code_ != shown_code_ || !(key == shown_key_) || messages_revision_ == 0) {
    messages_.clear();
    if (!active_code_.empty() && deps_.chat) {
      try {
        messages_ = deps_.chat->get_messages(active_code_);
      } catch (const std::exception&) {
        messages_.clear();
      }
    }
    shown_code_ = active_code_;
    shown_key_ = std::move(key);
    // The view receives this number with the messages, so it has to rise whenever they are read
    // again.
    ++messages_revision_;
  }
  // The geometry returned here serves presses, drags and the wheel until the next draw. The
  // compose box and the status line are painted afterwards so that they end up on top of the
  // messages.
  msg_geom_ = view_.draw(r, *area, messages_, msg_scroll_, messages_revision_);
  if (messages_.empty()) draw_empty_line(r, *area);
  draw_compose(r, project, *vp);
  draw_status(r, project, *vp, &*area);
}

}  // namespace morlo::screens
