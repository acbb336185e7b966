// designer/chrome/chrome_records.cpp — ChromeState's methods, the record makers, the capture flag,
// press resolution and the hand-off of a frame's lists to a renderer.
#include "designer/chrome/chrome_records.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"

namespace morlo::chrome {

namespace {
// Process-wide rather than part of ChromeState, so one switch affects every Create row drawn
// afterwards; the cells read it through detail::shell_empty() while they draw.
bool g_shell_empty = false;
}  // namespace

// Raises all four flags, which is the union of the two narrower marks below.
void ChromeState::mark_dirty() {
  dirty = true;
  chrome_dirty = true;
  scene_dirty = true;
  needs_present = true;
}

// Leaves scene_dirty as it was, so a change to the chrome alone does not ask for the scene to be
// rebuilt.
void ChromeState::mark_chrome_dirty() {
  dirty = true;
  chrome_dirty = true;
  needs_present = true;
}

// Leaves dirty and chrome_dirty as they were; only the scene and the present are asked for.
void ChromeState::mark_scene_dirty() {
  scene_dirty = true;
  needs_present = true;
}

// With keep_rgb the colour selection survives while the other five sets are emptied.
void ChromeState::clear_multi(bool keep_rgb) {
  multi_conditions.clear();
  multi_variables.clear();
  multi_objects.clear();
  multi_hitboxes.clear();
  multi_states.clear();
  if (!keep_rgb) multi_rgb.clear();
}

// The resizes only ever grow a list: entries beyond the first n are kept and not clamped. After
// this call indexes 0 to n - 1 are valid in all three lists.
void ChromeState::clamp_scrolls() {
  const size_t n = model::NUM_BOTTOM_COLS;
  if (section_scroll.size() < n) section_scroll.resize(n, 0.0);
  if (section_can_scroll_up.size() < n) section_can_scroll_up.resize(n, false);
  if (section_can_scroll_down.size() < n) section_can_scroll_down.resize(n, false);
  for (size_t i = 0; i < n; ++i) {
    // Fractions are cut before the floor at zero: 3.7 becomes 3 and -2.5 becomes 0. An infinite
    // value also becomes 0.
    const double v = section_scroll[i];
    // A NaN scroll reads as the top, so a bad value cannot reach a list index.
    section_scroll[i] = std::isfinite(v) ? std::max(0.0, std::trunc(v)) : 0.0;
  }
}

void set_shell_capture_empty(bool on) { g_shell_empty = on; }

// Walks the hits backwards, so of two overlapping targets the one added last wins. The pointer
// leads into lists.hits and is good only until that vector changes or goes away.
const HitTarget* hit_target_at(const ChromeDrawLists& lists, double x, double y) {
  for (auto it = lists.hits.rbegin(); it != lists.hits.rend(); ++it) {
    if (it->rect.contains(x, y)) return &*it;
  }
  return nullptr;
}

void draw_chrome_lists(engine::DrawApi& api, const ChromeDrawLists& lists, ChromePass pass) {
  const bool overlay = pass == ChromePass::Overlay;
  // The background flag beats the pass: a background image is sent with overlay false even in the
  // Overlay pass.
  auto image = [&](const engine::ImageRect& r, bool background) {
    api.draw_image_rect({.corner_0 = engine::Vec3{r.x0, r.y0, 0},
                         .corner_3 = engine::Vec3{r.x1, r.y1, 0},
                         .texture_key = r.key,
                         .rgba_bytes = r.rgba,
                         .tex_w = r.tex_w,
                         .tex_h = r.tex_h,
                         .overlay = overlay && !background,
                         .background = background,
                         .u0 = r.u0,
                         .v0 = r.v0,
                         .u1 = r.u1,
                         .v1 = r.v1});
  };
  for (const auto& r : lists.background_image_rects) image(r, true);
  for (const auto& r : lists.rectangles) overlay ? api.draw_overlay_rectangle(r) : api.draw_rectangle(r);
  for (const auto& l : lists.lines) overlay ? api.draw_overlay_line(l) : api.draw_line(l);
  for (const auto& t : lists.triangles) overlay ? api.draw_overlay_triangle(t) : api.draw_triangle(t);
  for (const auto& t : lists.texts) {
    overlay ? api.draw_overlay_textbox(t.text, t.options) : api.draw_textbox(t.text, t.options);
  }
  for (const auto& r : lists.image_rects) image(r, false);
}

namespace detail {

bool shell_empty() { return g_shell_empty; }

engine::Color to_color(const model::LayoutColor& c) { return {c[0], c[1], c[2], 1.0}; }

namespace {
// The fill is pushed before the outline, and since draw_chrome_lists keeps list order, the border
// is handed over after the fill it surrounds.
void panel_color(ChromeDrawLists& lists, const Rect& r, const engine::Color& color, bool border) {
  const engine::Vec3 c0{double(r.x), double(r.y), 0}, c3{double(r.x1()), double(r.y1()), 0};
  lists.rectangles.push_back({.color = color, .fill = true, .corner_0 = c0, .corner_3 = c3});
  if (border) {
    const engine::Color b = to_color(model::COL_BORDER);
    lists.rectangles.push_back({.color = b, .fill = false, .corner_0 = c0, .corner_3 = c3, .border_color = b});
  }
}
}  // namespace

void panel(ChromeDrawLists& lists, const Rect& r, const model::LayoutColor& color, bool border) {
  panel_color(lists, r, to_color(color), border);
}

namespace {
// The anchor decides which point of the text x and y mean: label passes the top left corner,
// label_in_box the middle of its box.
void text_entry(ChromeDrawLists& lists, std::string text, double x, double y, double size,
                const model::LayoutColor& color, bool bold, const char* anchor) {
  ChromeText& t = lists.texts.emplace_back();
  t.text = std::move(text);
  t.options.font_type = "arial";
  t.options.font_size = size;
  t.options.position = {x, y, 0};
  t.options.color = to_color(color);
  t.options.bold = bold;
  t.options.y_down = true;
  t.options.anchor = anchor;
  t.options.padding = 0.0;
}
}  // namespace

void label(ChromeDrawLists& lists, std::string text, double x, double y, double size, const model::LayoutColor& color,
           bool bold) {
  text_entry(lists, std::move(text), x, y, size, color, bold, "top_left");
}

// Halving by 2.0 keeps the half pixel of an odd size: a box at x 10 with width 25 is centred at
// 22.5.
void label_in_box(ChromeDrawLists& lists, std::string text, const Rect& r, double size,
                  const model::LayoutColor& color, bool bold) {
  text_entry(lists, std::move(text), r.x + r.w / 2.0, r.y + r.h / 2.0, size, color, bold, "center");
}

// Rounds first and clamps after, so 0.5 gives 127.5 and then 128, while 1.2 gives 306 and then
// 255. NaN and both infinities become 0, so the cast to int never sees them.
Rgb255 rgb01_to_255(const Rgb& c) {
  Rgb255 out{};
  for (int i = 0; i < 3; ++i) {
    const double v = std::isfinite(c[i]) ? round_half_even(c[i] * 255.0) : 0.0;
    out[i] = static_cast<int>(std::clamp(v, 0.0, 255.0));
  }
  return out;
}

Rgb rgb255_to_01(const Rgb255& c) { return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}; }

// The order of calls is the stacking order that hit_target_at reads. Kind and name are copied, so
// views of temporaries are fine. The returned reference may dangle after the next add_hit, because
// the vector can reallocate; fill in extra fields at once.
HitTarget& add_hit(ChromeDrawLists& lists, const Rect& r, std::string_view kind, std::string_view name, int index) {
  HitTarget& h = lists.hits.emplace_back();
  h.rect = r;
  h.kind.assign(kind);
  h.name.assign(name);
  h.index = index;
  return h;
}

}  // namespace detail

}  // namespace morlo::chrome
