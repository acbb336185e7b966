// screens/clip_scroll.cpp — the clipped scrolling card grid.
#include "screens/clip_scroll.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "designer/scene/object_geometry.h"
#include "designer/scene/shape_draw.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/overlay_redirect.h"

namespace morlo::screens {
using runtime::EditorObject;

namespace {

// Shows a long list as a grid of cards by moving one authored set of project objects to each
// item's place, drawing it there and restoring it. layout() measures the project's objects anew,
// clamps the scroll position and stores the result in geom_, which item_center, drag and the
// drawing code read. draw() also records the visible part of each card in hits_, so press()
// answers for the cards of the last drawing. Wheel, press and drag only change the scroll
// position; the cards move at the next draw.
constexpr double ROW_GAP = 18;
constexpr Rgb THUMB_COLOR = {0.55, 0.55, 0.55};
constexpr Rgb PLATE_FALLBACK = {80 / 255.0, 81 / 255.0, 80 / 255.0};
constexpr double PLATE_FALLBACK_H = 160;

bool is_textbox(const EditorObject& o) { return o.kind == model::KIND_TEXTBOX; }

// The fields a copy changes, put back when it has been drawn, also when drawing it threw.
class SnapGuard {
 public:
  // Keeps a reference, so the object must outlive the guard. Fields not saved here, such as
  // rect_fill, keep whatever a drawing step sets.
  explicit SnapGuard(EditorObject& o)
      : o_(o), x_(o.x), y_(o.y), text_(o.text), transparency_(o.transparency), rect_w_(o.rect_w), rect_h_(o.rect_h),
        box_w_(o.box_width), box_h_(o.box_height), rx0_(o.rect_x0), ry0_(o.rect_y0), rx1_(o.rect_x1),
        ry1_(o.rect_y1) {}
  SnapGuard(const SnapGuard&) = delete;
  SnapGuard& operator=(const SnapGuard&) = delete;
  ~SnapGuard() {
    o_.x = x_;
    o_.y = y_;
    o_.text.swap(text_);
    o_.transparency = transparency_;
    o_.rect_w = rect_w_;
    o_.rect_h = rect_h_;
    o_.box_width = box_w_;
    o_.box_height = box_h_;
    o_.rect_x0 = rx0_;
    o_.rect_y0 = ry0_;
    o_.rect_x1 = rx1_;
    o_.rect_y1 = ry1_;
    // Comes after the restore on purpose: it overrides the saved transparency, so the template
    // stays invisible between copies and once the list is drawn.
    hide_object(o_);
  }

 private:
  EditorObject& o_;
  double x_, y_;
  std::string text_;
  double transparency_, rect_w_, rect_h_, box_w_, box_h_, rx0_, ry0_, rx1_, ry1_;
};

// Swallows standard exceptions so that one object that fails to draw doesn't stop the rest of the
// list. Kinds other than rectangles and textboxes are ignored.
void draw_object(engine::DrawApi& renderer, EditorObject& o) {
  try {
    if (o.kind == model::KIND_RECTANGLE) scene::draw_rectangle(renderer, o);
    else if (is_textbox(o)) scene::draw_textbox(renderer, o);
  } catch (const std::exception&) {
  }
}

// Drops the fill so the window's rectangle can be drawn over the cards without covering them.
// Nothing here restores the old values.
void outline_only(EditorObject& o) {
  o.transparency = 1;
  o.rect_fill = false;
}

engine::RectangleOptions filled(double cx, double cy, double w, double h, const Rgb& c, double radius) {
  return {.color = engine::color_from_rgb(c), .fill = true, .transparency = 1,
          .center = engine::Vec3{cx, cy, 0}, .lengths = engine::RectLengths{std::max(1.0, w), std::max(1.0, h)},
          .corner_radius = radius};
}

}  // namespace

std::optional<Box> object_box(EditorObject* o) {
  if (!o) return std::nullopt;
  try {
    const scene::Aabb a = scene::object_aabb(*o);
    if (a.x1 - a.x0 >= 1 && a.y1 - a.y0 >= 1) return Box{a.x0, a.y0, a.x1, a.y1};
  } catch (const std::exception&) {
  }
  // A zero rect size counts as unset and falls back to the textbox size. An object at x = 100 with
  // width 60 spans 70 to 130.
  const double w = o->rect_w != 0 ? o->rect_w : o->box_width;
  const double h = o->rect_h != 0 ? o->rect_h : o->box_height;
  // Written as negations so that a NaN size is rejected too.
  if (!(w >= 1) || !(h >= 1)) return std::nullopt;
  return Box{o->x - w / 2, o->y - h / 2, o->x + w / 2, o->y + h / 2};
}

bool box_contains(const Box& b, double x, double y) {
  return x >= std::min(b.x0, b.x1) && x <= std::max(b.x0, b.x1) && y >= std::min(b.y0, b.y1) &&
         y <= std::max(b.y0, b.y1);
}

// Corners may come in any order and the result is always ordered. Boxes that only touch give
// nothing: 0 to 100 with 80 to 150 leaves 80 to 100, but with 100 to 150 is absent.
std::optional<Box> box_intersect(const Box& a, const Box& b) {
  const Box r{std::max(std::min(a.x0, a.x1), std::min(b.x0, b.x1)), std::max(std::min(a.y0, a.y1), std::min(b.y0, b.y1)),
              std::min(std::max(a.x0, a.x1), std::max(b.x0, b.x1)), std::min(std::max(a.y0, a.y1), std::max(b.y0, b.y1))};
  if (r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0) return std::nullopt;
  return r;
}

// Transparency works as opacity here: 0 hides and 1 shows.
void hide_object(EditorObject& o) {
  o.transparency = 0;
  o.has_hitbox = false;
}

ClipList::ClipList(std::string name, std::string clip_name, std::string track_name,
                   std::vector<std::string> hide_names, std::vector<TemplatePart> parts,
                   std::vector<std::string> column_rects)
    : name_(std::move(name)), clip_name_(std::move(clip_name)), track_name_(std::move(track_name)),
      hide_names_(std::move(hide_names)), parts_(std::move(parts)), column_rects_(std::move(column_rects)) {}

std::vector<std::string> ClipList::all_card_names() const {
  std::vector<std::string> out;
  for (const auto& p : parts_) out.push_back(p.name);
  for (const auto& c : column_rects_)
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

void ClipList::hide_named(runtime::PlayProject& project, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (EditorObject* o = project.find(n)) hide_object(*o);
}

// Hides the template and column objects; the window and the track are hidden only if their names
// are among hide_names_.
void ClipList::hide_chrome(runtime::PlayProject& project) {
  hide_named(project, hide_names_);
  for (const auto& p : parts_)
    if (EditorObject* o = project.find(p.name)) hide_object(*o);
  for (const auto& c : column_rects_)
    if (EditorObject* o = project.find(c)) hide_object(*o);
}

std::optional<Box> ClipList::clip_box(runtime::PlayProject& project) { return object_box(project.find(clip_name_)); }

const std::optional<ListGeometry>& ClipList::layout(runtime::PlayProject& project, int n_items) {
  // Cleared first, so after a failed layout item_center, drag and the scrollbar find no stale
  // geometry. The returned reference is to geom_ itself, so another call replaces what it refers
  // to.
  geom_.reset();
  const std::optional<Box> clip = clip_box(project);
  EditorObject* first = parts_.empty() ? nullptr : project.find(parts_.front().name);
  const std::optional<Box> card = object_box(first);
  if (!clip || !card) return geom_;
  ListGeometry g;
  g.clip = *clip;
  g.n_items = std::max(0, n_items);
  g.card_w = card->x1 - card->x0;
  g.card_h = card->y1 - card->y0;
  // The first part anchors the grid: card size and all the copies' offsets are taken from it.
  g.origin_x = first->x;
  g.origin_y = first->y;
  for (const auto& c : column_rects_)
    if (EditorObject* o = project.find(c)) g.col_xs.push_back(o->x);
  // At least one column is guaranteed, so the row arithmetic never divides by zero.
  if (g.col_xs.empty()) g.col_xs.push_back(g.origin_x);
  g.n_cols = static_cast<int>(g.col_xs.size());
  double gap = ROW_GAP;
  // The vertical gap copies the horizontal one between the first two columns. Columns at 100 and
  // 320 with cards 200 wide give 20, so cards 150 high repeat every 170.
  if (g.n_cols >= 2) gap = std::max(8.0, std::abs(g.col_xs[1] - g.col_xs[0]) - g.card_w);
  g.pitch = g.card_h + gap;
  // Rounds up to count a part-filled last row: 7 items in 3 columns make 3 rows.
  const int rows = g.n_items == 0 ? 0 : (g.n_items + g.n_cols - 1) / g.n_cols;
  double top = g.origin_y - g.card_h / 2, bottom = g.origin_y + g.card_h / 2;
  for (const auto& p : parts_) {
    if (auto b = object_box(project.find(p.name))) {
      top = std::min(top, std::min(b->y0, b->y1));
      bottom = std::max(bottom, std::max(b->y0, b->y1));
    }
  }
  top -= 2;
  bottom += 2;
  // The template's extent already covers the first row, so only the further rows are added: 3 rows
  // at a pitch of 170 add 340.
  if (rows >= 1) bottom += (rows - 1) * g.pitch;
  const Box c{std::min(clip->x0, clip->x1), std::min(clip->y0, clip->y1), std::max(clip->x0, clip->x1),
              std::max(clip->y0, clip->y1)};
  g.content = c;
  // Cards are cut at the top of the template when it sits lower than the window's edge, so what
  // lies above the first row stays free of them.
  if (top > g.content.y0) g.content.y0 = top;
  const double view_h = std::max(1.0, g.content.y1 - g.content.y0);
  const double content_h = std::max(0.0, bottom - top);
  g.max_scroll = std::max(0.0, content_h - view_h);
  // Pulls the position back when the list has become shorter or the window larger.
  scroll = std::clamp(scroll, 0.0, g.max_scroll);
  g.track_x = c.x1 - 10;
  if (EditorObject* t = project.find(track_name_)) {
    g.track_x = t->x;
    if (t->rect_w != 0) g.track_w = t->rect_w;
    // The last layer's first colour stop wins. The object's plain colour is used only without
    // layers, and a layer without stops leaves the default.
    const ColorSpec* layer = t->rect_layer_colors.empty() ? nullptr : &t->rect_layer_colors.back();
    if (layer && !layer->stops.empty()) g.track_col = layer->stops.front();
    else if (!layer) g.track_col = t->color;
  }
  g.track_y0 = g.content.y0 + TRACK_INSET;
  g.track_y1 = g.content.y1 - TRACK_INSET;
  g.track_h = std::max(1.0, g.track_y1 - g.track_y0);
  // Half a unit or less counts as nothing to scroll. Wheel, press, drag and the scrollbar drawing
  // use the same threshold, so keep them equal.
  if (g.max_scroll <= 0.5) {
    g.thumb_h = g.track_h;
    g.thumb_y0 = g.track_y0;
  } else {
    // The thumb's share of the track is the visible share of the content. A view of 300 over
    // content of 500 on a track of 284 gives 170.4; at scroll 100 of 200 the thumb then starts
    // 56.8 down.
    g.thumb_h = std::min(g.track_h, std::max(THUMB_MIN, g.track_h * view_h / std::max(1.0, content_h)));
    g.thumb_y0 = g.track_y0 + (scroll / g.max_scroll) * std::max(1.0, g.track_h - g.thumb_h);
  }
  g.thumb_y1 = g.thumb_y0 + g.thumb_h;
  geom_ = std::move(g);
  return geom_;
}

// Needs a successful layout and doesn't check the index against the item count. In 3 columns index
// 7 is column 1, row 2.
std::optional<std::pair<double, double>> ClipList::item_center(int index) const {
  if (!geom_ || index < 0) return std::nullopt;
  const int col = index % geom_->n_cols, row = index / geom_->n_cols;
  return std::make_pair(geom_->col_xs[col], geom_->origin_y + row * geom_->pitch - scroll);
}

bool ClipList::wheel(runtime::PlayProject& project, double sx, double sy, double yoff, int n_items) {
  const auto& g = layout(project, n_items);
  if (!g || !box_contains(g->clip, sx, sy)) return false;
  // The wheel is still reported as handled over a window with nothing to scroll.
  if (g->max_scroll <= 0.5) return true;
  // A positive yoff moves towards the start of the list, 48 units for each whole step.
  scroll = std::clamp(scroll - yoff * WHEEL_PX, 0.0, g->max_scroll);
  return true;
}

ListPress ClipList::press(runtime::PlayProject& project, double sx, double sy, int n_items) {
  const auto& g = layout(project, n_items);
  if (!g) return {};
  // The scrollbar is tested before the cards, with a reach wider than its drawing: a track 14 wide
  // answers up to 17 from its centre.
  if (std::abs(sx - g->track_x) <= g->track_w / 2 + THUMB_HIT_PAD && sy >= g->track_y0 - 2 && sy <= g->track_y1 + 2) {
    if (g->max_scroll > 0.5) {
      if (sy >= g->thumb_y0 && sy <= g->thumb_y1) {
        grab_ = sy - g->thumb_y0;
      } else {
        const double f = (sy - g->track_y0 - g->thumb_h / 2) / std::max(1.0, g->track_h - g->thumb_h);
        scroll = std::clamp(f * g->max_scroll, 0.0, g->max_scroll);
        // After a jump the thumb's centre is under the pointer, so holding it there lets a
        // following drag go on without a leap.
        grab_ = g->thumb_h / 2;
      }
      drag_ = true;
    }
    return {.scroll = true};
  }
  // Goes backwards so that the card drawn last wins where boxes overlap. The boxes are cut to the
  // window, so hidden parts of a card don't respond.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
    if (box_contains(it->box, sx, sy)) return {.index = it->index};
  return {};
}

bool ClipList::drag(double sy) {
  if (!drag_ || !geom_) return false;
  const ListGeometry& g = *geom_;
  if (g.max_scroll <= 0.5) return true;
  const double top = sy - grab_;
  // Inverts the thumb placement in layout(), using the geometry of the latest layout.
  scroll = std::clamp((top - g.track_y0) / std::max(1.0, g.track_h - g.thumb_h) * g.max_scroll, 0.0, g.max_scroll);
  return true;
}

void ClipList::draw_clone(engine::DrawApi& renderer, EditorObject& o, double dx, double dy, const Box& window,
                          const std::string* text) {
  // Every way out, the early returns included, puts the template back, so the next copy starts
  // from the authored position.
  SnapGuard guard(o);
  o.x += dx;
  o.y += dy;
  o.transparency = 1;
  if (text && is_textbox(o)) o.text = *text;
  // The attached rectangle of a bordered textbox moves with it.
  o.rect_x0 += dx;
  o.rect_x1 += dx;
  o.rect_y0 += dy;
  o.rect_y1 += dy;
  const std::optional<Box> b = object_box(&o);
  if (!b) return;
  const std::optional<Box> cut = box_intersect(*b, window);
  if (!cut) return;
  // Rectangles are trimmed to the visible part: one from 280 to 430 in a window ending at 400 is
  // drawn with centre 340 and height 120. A textbox that reaches the window at all is drawn whole.
  if (!is_textbox(o)) {
    o.x = (cut->x0 + cut->x1) / 2;
    o.y = (cut->y0 + cut->y1) / 2;
    o.rect_w = std::max(1.0, cut->x1 - cut->x0);
    o.rect_h = std::max(1.0, cut->y1 - cut->y0);
    model::rectangle_sync_from_center(o);
  }
  draw_object(renderer, o);
}

void ClipList::draw_scrollbar(engine::DrawApi& renderer) {
  if (!geom_) return;
  const ListGeometry& g = *geom_;
  renderer.draw_overlay_rectangle(filled(g.track_x, (g.track_y0 + g.track_y1) / 2, g.track_w, g.track_h, g.track_col, 0));
  if (g.max_scroll > 0.5)
    renderer.draw_overlay_rectangle(filled(g.track_x, (g.thumb_y0 + g.thumb_y1) / 2, std::max(4.0, g.track_w - 4),
                                           g.thumb_h, THUMB_COLOR, 2));
}

// Covers the strip below the window, where textboxes drawn whole can stick out. It runs to the
// bottom of the view in the background colour, or for a fixed height in a fallback colour when the
// view isn't finite.
void ClipList::draw_below_mask(engine::DrawApi& renderer, runtime::PlayProject& project) {
  const std::optional<Box> clip = clip_box(project);
  if (!clip) return;
  const double bottom = std::max(clip->y0, clip->y1);
  double y0 = bottom + 2, y1 = y0 + PLATE_FALLBACK_H;
  Rgb color = PLATE_FALLBACK;
  if (std::isfinite(project.view.y0) && std::isfinite(project.view.h)) {
    y1 = project.view.y0 + project.view.h;
    color = project.client_bg;
  }
  if (y1 - y0 <= 0.5) return;
  // Reaches 6 units past the window on each side.
  const double w = std::max(1.0, std::abs(clip->x1 - clip->x0)) + 12;
  renderer.draw_overlay_rectangle(filled((clip->x0 + clip->x1) / 2, (y0 + y1) / 2, w, y1 - y0, color, 0));
}

void ClipList::draw(engine::DrawApi& renderer, runtime::PlayProject& project, int n_items, const TextFn& text,
                    const std::vector<std::string>& extra_hide) {
  // Emptied before anything can return early, so a list that could not be laid out has no cards to
  // press.
  hits_.clear();
  hide_chrome(project);
  hide_named(project, extra_hide);
  EditorObject* clip = project.find(clip_name_);
  if (clip) outline_only(*clip);
  // Refers to geom_, so nothing in the loop below may call layout() again.
  const auto& g = layout(project, n_items);
  if (!g) return;
  if (g->n_items == 0) {
    draw_scrollbar(renderer);
    return;
  }
  // Only the rows that reach the window are visited, so a long list costs what its visible cards cost.
  const double half_h = g->card_h / 2;
  // Solves for the row whose lower edge reaches the content's top, rounded down. With origin 100,
  // half height 75, pitch 170, top 25 and scroll 400 it is 250 / 170, so row 1; that row is still
  // hidden and is skipped below, and row 2 is the first one drawn.
  const int first_row = std::max(0, static_cast<int>(std::floor((g->content.y0 - half_h + scroll - g->origin_y) / g->pitch)));
  const int first = first_row * g->n_cols;
  for (int i = first; i < g->n_items; ++i) {
    const auto c = item_center(i);
    const Box card{c->first - g->card_w / 2, c->second - half_h, c->first + g->card_w / 2, c->second + half_h};
    // Rows only go down from here, so no later card can be visible.
    if (card.y0 > g->content.y1) break;
    const std::optional<Box> visible = box_intersect(card, g->content);
    if (!visible) continue;
    const double dx = c->first - g->origin_x, dy = c->second - g->origin_y;
    for (const auto& p : parts_) {
      EditorObject* o = project.find(p.name);
      if (!o) continue;
      if (p.role.empty()) {
        draw_clone(renderer, *o, dx, dy, g->content, nullptr);
      } else {
        text_scratch_ = text ? text(i, p.role) : std::string();
        draw_clone(renderer, *o, dx, dy, g->content, &text_scratch_);
      }
    }
    hits_.push_back({*visible, i});
  }
  draw_scrollbar(renderer);
  draw_below_mask(renderer, project);
  if (clip) {
    outline_only(*clip);
    // The window's outline goes last so that it lies over the cut edges of the cards; if the
    // overlay route fails, it is drawn the ordinary way.
    try {
      engine::OverlayRedirect front(renderer);
      scene::draw_rectangle(front, *clip);
    } catch (const std::exception&) {
      draw_object(renderer, *clip);
    }
  }
}

}  // namespace morlo::screens
