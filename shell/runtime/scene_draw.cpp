// shell/runtime/scene_draw.cpp — the base pass and the front passes of the played project.
//
// The base pass holds back whatever must stay above the screens' own front content (payment windows,
// password change, confirmations, the Friends/Chat panel, open dropdowns) and leaves those lists on
// the project for the front passes of the same frame. Every list the passes build is a vector kept
// on the project, so a steady frame builds no new storage of its own.
#include <algorithm>
#include <cmath>

#include "designer/model/layer_colors.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/shape_draw.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/overlay_redirect.h"
#include "shell/runtime/classify.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/dropdowns.h"
#include "shell/runtime/page_styles.h"
#include "shell/runtime/scene_draw.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

namespace {

engine::Color col(const Rgb& c, double a = 1.0) { return engine::color_from_rgb(c, a); }

// The purchase confirmation's dim and panel, drawn in that order under the rest of the dialog.
constexpr std::string_view PURCHASE_SURE_DIM = "Purchase Sure Dim";
constexpr std::string_view PURCHASE_SURE_PANEL = "Rect 172";

// An object of the Events confirmation alone: one named for it, or one tagged with its condition
// and no other. The active Events tab carries that condition among every Events page's, and is the
// page's: it is drawn with the page, under the dim.
bool in_events_confirmation(const EditorObject& o) {
  // This test comes first because the condition tag alone does not settle the matter: an object
  // that passes it is kept when its name is listed, and otherwise its tags decide.
  if (!is_events_sure_object(o)) return false;
  if (name_in(EVENTS_SURE_NAMES, o.name)) return true;
  // One foreign tag is enough to refuse the object. An object without tags passes, since all_of
  // over an empty list is true.
  return std::all_of(o.condition_tags.begin(), o.condition_tags.end(),
                     [](const std::string& t) { return t == EVENTS_SURE_CONDITION; });
}

// Working lists that keep their capacity between draws. The shells are refilled for every shape;
// covers serves the payment passes and, later in the frame, the text fields' panel test, so its
// content holds only until the next user fills it.
struct Scratch {
  std::vector<model::ShellScale> rect_shells;
  std::vector<double> tri_shells;
  std::vector<Aabb> covers, sure_boxes;
};

Scratch& scratch() {
  // One set per thread, so drawing on two threads does not share the lists. The reference stays
  // valid while the thread lives.
  static thread_local Scratch s;
  return s;
}

Rgb line_color(const EditorObject& o) {
  // A fade is reduced to its first stop here, which relies on a fade having at least one stop.
  // Callers that can draw the fade pass it on separately; the front passes use this flat color.
  if (o.color_spec && o.color_spec->is_fade()) return o.color_spec->stops.front();
  return o.color;
}

void draw_line_object(engine::DrawApi& r, EditorObject& o, double t) {
  std::optional<ColorSpec> fade;
  // The fade travels beside the flat color; without one the optional stays empty and the line is
  // drawn in that color.
  if (o.color_spec && o.color_spec->is_fade()) fade = o.color_spec;
  draw_thick_line(r, o.x0, o.y0, o.x1, o.y1, o.line_width, line_color(o), t, std::max(0.0, o.corner_radius), fade);
}

// The object is taken by mutable reference because the ensure calls hand back references into its
// own layer colors and gaps. The shell scales are derived from the gaps for every draw and go to
// the scratch list, which the next rectangle overwrites.
void draw_rect_object(engine::DrawApi& r, EditorObject& o, double t) {
  auto& colors = model::ensure_rect_layer_colors(o);
  auto& gaps = model::ensure_rect_layer_gaps(o);
  auto& shells = scratch().rect_shells;
  model::rect_shell_scales_from_gaps(o, gaps, shells);
  // Sizes are raised to at least 1 before the radius is clamped, so the upper bound of the clamp
  // is never below 0.5. A 40 by 20 rectangle with radius 15 is drawn with radius 10.
  const double w = std::max(1.0, o.rect_w), h = std::max(1.0, o.rect_h);
  scene::draw_layered_rectangle(r, {.cx = o.x, .cy = o.y, .w = w, .h = h,
                                    .rotation_z = scene::gpu_rotation_z(o.rotation),
                                    .fill = o.rect_fill,
                                    .stroke = std::max(1.0, o.rect_width),
                                    .corner_radius = std::clamp(o.corner_radius, 0.0, std::min(w, h) / 2),
                                    .transparency = t,
                                    .colors = colors,
                                    .shells = shells});
}

// With with_radius off the corners are drawn sharp whatever the object says; the close arrows of
// the chat use that, the base pass keeps the radius.
void draw_tri_object(engine::DrawApi& r, EditorObject& o, double t, bool with_radius) {
  auto& colors = model::ensure_tri_layer_colors(o);
  auto& gaps = model::ensure_tri_layer_gaps(o);
  const std::array<model::Point2, 3> pts = {model::Point2{o.tx0, o.ty0}, model::Point2{o.tx1, o.ty1},
                                           model::Point2{o.tx2, o.ty2}};
  auto& shells = scratch().tri_shells;
  model::tri_shell_scales_from_gaps(pts, gaps, shells);
  scene::draw_layered_triangle(r, {.points = {engine::Vec3{o.tx0, o.ty0, 0}, engine::Vec3{o.tx1, o.ty1, 0},
                                              engine::Vec3{o.tx2, o.ty2, 0}},
                                   .fill = o.tri_fill,
                                   .stroke = std::max(1.0, o.tri_width),
                                   .corner_radius = with_radius ? std::max(0.0, o.corner_radius) : 0.0,
                                   .transparency = t,
                                   .colors = colors,
                                   .shells = shells});
}

// Draws the same text once per color layer, from the outermost to the innermost, each one shrunk
// into the glyphs by a growing inset so that the earlier color stays visible as a rim.
void draw_text_object(engine::DrawApi& r, EditorObject& o, double t) {
  auto& colors = model::ensure_text_layer_colors(o);
  auto& gaps = model::ensure_text_layer_gaps(o);
  // An object without layer colors still gets one pass, drawn in its plain color.
  const std::size_t n = std::max<std::size_t>(1, colors.size());
  const double fs = std::max(4.0, o.font_size);
  double inset = 0;
  for (std::size_t li = 0; li < n; ++li) {
    // The gap before layer li is entry li - 1, and negative gaps count as 0. Gaps of 2 and 3 give
    // three layers the insets 0, 2 and 5; a missing gap leaves the inset as it was.
    if (li > 0 && li - 1 < gaps.size()) inset += std::max(0.0, gaps[li - 1]);
    // With a single layer both flags are true, so that one draw carries the border as well as the
    // underline and the font effect.
    const bool outer = li == 0, inner = li + 1 == n;
    const Rgb c = colors.empty() ? o.color : color_primary(colors[li]);
    engine::TextboxOptions opt{.font_type = o.font_type.empty() ? std::string("arial") : o.font_type,
                               .font_size = fs,
                               .position = {o.x, o.y, 0},
                               .rotation_z = scene::gpu_rotation_z(o.rotation),
                               .color = col(c),
                               .bold = o.bold,
                               .underlined = inner && o.underlined,
                               .transparency = t,
                               .y_down = true,
                               .anchor = std::string("center"),
                               .font_effect = inner ? o.font_effect : std::string("none"),
                               .glyph_inset_px = inset};
    // The box belongs to the outermost layer alone; repeating it per layer would stack it over the
    // text already drawn. The other layers get zero padding.
    if (outer && o.border) {
      opt.border = true;
      opt.border_color = col(c);
      // A width of 0 stands for unset and becomes 1.
      opt.border_width = o.border_width != 0 ? o.border_width : 1;
      opt.corner_radius = std::max(0.0, o.corner_radius);
      opt.pad_top = o.pad_top;
      opt.pad_bottom = o.pad_bottom;
      opt.pad_left = o.pad_left;
      opt.pad_right = o.pad_right;
      opt.box_width = o.box_width;
      opt.box_height = o.box_height;
    } else {
      opt.padding = 0;
      opt.pad_top = opt.pad_bottom = opt.pad_left = opt.pad_right = 0.0;
    }
    r.draw_textbox(o.text, opt);
  }
}

// Draws one object by kind. Lists and bordered textboxes go through the designer's scene functions
// first and have a plainer fallback when those raise, so a damaged object costs its looks and not
// the frame. A kind without a branch draws nothing.
void draw_base_object(engine::DrawApi& r, EditorObject& o, double t, ClientContext& context) {
  if (o.kind == model::KIND_LIST) {
    try {
      scene::draw_list(r, o, {.caret_on = scene::friends_search_caret_on()});
    } catch (const std::exception& e) {
      context.print(std::string("[client] list draw fallback: ") + e.what());
      draw_client_list(r, o, t);
    }
    return;
  }
  if (o.kind == model::KIND_TEXTBOX && o.border) {
    try {
      scene::draw_textbox(r, o);
      return;
    } catch (const std::exception& e) {
      // There is no return here on purpose: after the message control runs on to the textbox
      // branch below, which draws the text with draw_text_object.
      context.print(std::string("[client] textbox draw fallback: ") + e.what());
    }
  }
  if (o.kind == model::KIND_LINE) {
    draw_line_object(r, o, t);
  } else if (o.kind == model::KIND_TRIANGLE) {
    draw_tri_object(r, o, t, true);
  } else if (o.kind == model::KIND_RECTANGLE) {
    draw_rect_object(r, o, t);
  } else if (o.kind == model::KIND_TEXTBOX) {
    draw_text_object(r, o, t);
  }
}

bool contains(const std::vector<EditorObject*>& v, const EditorObject* o) {
  // Compares addresses, not names, so two objects sharing a name stay distinct. The search is
  // linear, which suits short lists such as an open dialog's.
  return std::find(v.begin(), v.end(), o) != v.end();
}

// The transparency field works as an opacity: 1 is fully opaque. The comparison is strict, so an
// object exactly at MIN_OPACITY is not drawn.
bool draws_in_base(const EditorObject& o) { return o.transparency > MIN_OPACITY; }

void draw_purchase_confirm_overlay(engine::DrawApi& renderer, const std::vector<EditorObject*>& objects,
                                   ClientContext& context) {
  engine::OverlayRedirect front(renderer);
  // The dim at its own opacity, then the panel, then the rest of the dialog opaque whatever its own.
  const auto rank = [](const EditorObject& o) {
    return o.name == PURCHASE_SURE_DIM ? 0 : o.name == PURCHASE_SURE_PANEL ? 1 : 2;
  };
  // Three sweeps over the list give the order without sorting it, and objects of equal rank keep
  // their list order.
  for (int r = 0; r < 3; ++r) {
    for (EditorObject* o : objects) {
      if (rank(*o) != r || o->transparency <= MIN_OPACITY) continue;
      // A dim stored at 0.5 is drawn at 0.5, while a panel stored at 0.9 is drawn at 1. The
      // opacity test above still uses the stored value, so a hidden part of the dialog stays
      // hidden.
      draw_front_modal_object(front, *o, r == 0 ? o->transparency : 1.0, context);
    }
  }
}

void draw_change_password_overlay(engine::DrawApi& renderer, const std::vector<EditorObject*>& objects,
                                  ClientContext& context) {
  for (int pass = 0; pass < 2; ++pass) {
    for (EditorObject* o : objects) {
      // Sweep 0 takes everything but lines and sweep 1 the lines, so the rules of the form lie
      // over its boxes instead of being covered by them.
      if ((o->kind == model::KIND_LINE) != (pass == 1) || o->transparency <= MIN_OPACITY) continue;
      draw_front_modal_object(renderer, *o, o->transparency, context);
    }
  }
}

void draw_events_sure_overlay(engine::DrawApi& renderer, const std::vector<EditorObject*>& objects,
                              ClientContext& context) {
  // Rank 0 is the backing rectangle, rank 1 every other shape and rank 2 the texts, so labels end
  // up on top of the buttons whatever the order in the list.
  auto rank = [](const EditorObject& o) { return o.name == "Rect 185" ? 0 : o.kind != model::KIND_TEXTBOX ? 1 : 2; };
  for (int r = 0; r < 3; ++r) {
    for (EditorObject* o : objects) {
      if (rank(*o) != r || o->transparency <= MIN_OPACITY) continue;
      draw_front_modal_object(renderer, *o, o->transparency, context);
    }
  }
}

// Triangles need this path of their own because draw_front_modal_object has no branch for them.
void draw_chat_triangle(engine::DrawApi& renderer, EditorObject& o, double base_t) {
  engine::OverlayRedirect front(renderer);
  draw_tri_object(front, o, base_t, false);
}

// Draws the panel in two sweeps, everything but triangles and then the triangles. Failures are
// caught per object, so one bad object is reported and the rest of the panel still appears.
void draw_friends_chat_overlay(engine::DrawApi& front, PlayProject& project, const std::vector<EditorObject*>& objects,
                               ClientContext& context) {
  for (EditorObject* o : objects) {
    if (o->transparency <= MIN_OPACITY || o->kind == model::KIND_TRIANGLE) continue;
    if (o->kind == model::KIND_LIST) {
      try {
        scene::draw_list(front, *o, {.caret_on = scene::friends_search_caret_on()});
      } catch (const std::exception& e) {
        // Unlike the base pass there is no second way to draw the list here: after a failure it is
        // left out of this frame's panel.
        context.print(std::string("[client] friends/chat list overlay: ") + e.what());
      }
      continue;
    }
    if (o->kind == model::KIND_TEXTBOX && o->border) {
      try {
        scene::draw_textbox(front, *o);
        continue;
      } catch (const std::exception& e) {
        // As in the base pass, a failed bordered textbox runs on to the general draw below instead
        // of leaving the loop.
        context.print(std::string("[client] friends/chat textbox overlay: ") + e.what());
      }
    }
    if (o->kind == model::KIND_LINE) {
      try {
        // The panel's lines go out as true lines, not as the rotated rectangles of
        // draw_thick_line, so corner radius and fade play no part. A width of 0 becomes 2.
        front.draw_line({.color = col(line_color(*o)), .width = o->line_width != 0 ? o->line_width : 2,
                         .transparency = o->transparency, .p0 = engine::Vec3{o->x0, o->y0, 0},
                         .p1 = engine::Vec3{o->x1, o->y1, 0}});
      } catch (const std::exception& e) {
        context.print("[client] friends/chat line overlay " + o->name + ": " + e.what());
      }
      continue;
    }
    try {
      draw_front_modal_object(front, *o, o->transparency, context);
    } catch (const std::exception& e) {
      context.print("[client] friends/chat overlay " + o->name + ": " + e.what());
    }
  }
  // The close arrows last, so the filled chat rectangles cannot cover them.
  for (EditorObject* o : objects) {
    if (o->transparency <= MIN_OPACITY || o->kind != model::KIND_TRIANGLE) continue;
    try {
      draw_chat_triangle(front, *o, o->transparency);
    } catch (const std::exception& e) {
      context.print("[client] friends/chat tri overlay " + o->name + ": " + e.what());
    }
  }
}

// The text fields drawn with the Friends/Chat panel are the page's own (drawn in front only to lie
// over their boxes) and the chat's draft. A draw inside the open panel stays where it is queued,
// over the chat; every other goes a layer down, under every dialog, panel and dim of the front
// pass, as the page it belongs to.
class PageFieldsBelow : public engine::OverlayRedirect {
 public:
  // The panel boxes are kept by reference, so the caller's list must outlive this object and stay
  // unchanged while the fields are drawn.
  PageFieldsBelow(engine::DrawApi& target, const std::vector<Aabb>& panel) : OverlayRedirect(target), panel_(panel) {}

  void draw_rectangle(const engine::RectangleOptions& o) override {
    // The override picks a point of the shape, sets the layer by it and then calls the base class
    // by its qualified name; an unqualified call would come straight back here and never end. The
    // other overrides work the same way.
    layered(anchor(o), [&] { OverlayRedirect::draw_rectangle(o); });
  }
  void draw_overlay_rectangle(const engine::RectangleOptions& o) override {
    layered(anchor(o), [&] { OverlayRedirect::draw_overlay_rectangle(o); });
  }
  void draw_textbox(std::string_view text, const engine::TextboxOptions& o = {}) override {
    layered(o.position, [&] { OverlayRedirect::draw_textbox(text, o); });
  }
  void draw_overlay_textbox(std::string_view text, const engine::TextboxOptions& o = {}) override {
    layered(o.position, [&] { OverlayRedirect::draw_overlay_textbox(text, o); });
  }
  void draw_line(const engine::LineOptions& o) override {
    layered(anchor(o), [&] { OverlayRedirect::draw_line(o); });
  }
  void draw_overlay_line(const engine::LineOptions& o) override {
    layered(anchor(o), [&] { OverlayRedirect::draw_overlay_line(o); });
  }
  void draw_triangle(const engine::TriangleOptions& o) override {
    layered(anchor(o), [&] { OverlayRedirect::draw_triangle(o); });
  }
  void draw_overlay_triangle(const engine::TriangleOptions& o) override {
    layered(anchor(o), [&] { OverlayRedirect::draw_overlay_triangle(o); });
  }

 private:
  // One draw in its layer, the frame's own layer back after it (a failing draw included).
  template <class Draw>
  void layered(const engine::Vec3& at, Draw&& draw) {
    // The guard is built before the layer is changed, so its destructor runs on a raise as well.
    // It sets layer 0 outright rather than the value found before, so this code takes 0 to be the
    // layer the frame is drawn in.
    struct Restore {
      engine::DrawApi& target;
      ~Restore() { target.set_front_layer(0); }
    } restore{target()};
    // One point decides for the whole shape: a box that straddles the panel's edge goes wholly to
    // the layer of its anchor.
    target().set_front_layer(in_panel(at) ? 0 : -1);
    draw();
  }
  static engine::Vec3 anchor(const engine::RectangleOptions& o) {
    // With both opposite corners given the anchor is their midpoint: (100, 200) and (300, 240)
    // give (200, 220). Otherwise the center is used, then corner_0, then the origin.
    if (o.corner_0 && o.corner_3) return {(o.corner_0->x + o.corner_3->x) / 2, (o.corner_0->y + o.corner_3->y) / 2, 0};
    return o.center.value_or(o.corner_0.value_or(engine::Vec3{}));
  }
  static engine::Vec3 anchor(const engine::TriangleOptions& o) {
    // The first vertex stands for the triangle, not its middle.
    return o.points ? (*o.points)[0] : o.center.value_or(engine::Vec3{});
  }
  static engine::Vec3 anchor(const engine::LineOptions& o) { return o.p0.value_or(o.center.value_or(engine::Vec3{})); }
  bool in_panel(const engine::Vec3& p) const {
    for (const Aabb& b : panel_) {
      // The edges belong to the box. With no boxes at all every draw falls outside, and so goes a
      // layer down.
      if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) return true;
    }
    return false;
  }
  const std::vector<Aabb>& panel_;
};

// The frame's hand-over list, or the visible objects that pass the test when the base pass left none.
template <class Test>
const std::vector<EditorObject*>& handed_or_visible(PlayProject& project, const std::vector<EditorObject*>& handed,
                                                    std::vector<EditorObject*>& fallback, Test test) {
  // An empty list can mean that the base pass found nothing or that it has not run, so the visible
  // objects are tested again. The returned reference lasts until that list is refilled or the next
  // base pass clears the hand-over.
  if (!handed.empty()) return handed;
  fallback.clear();
  for (EditorObject* o : visible(project)) {
    if (test(*o)) fallback.push_back(o);
  }
  return fallback;
}

}  // namespace

void draw_client_background(engine::DrawApi& renderer, PlayProject& p) {
  // The background reaches half a unit past the crop on every side, so it overlaps the edge
  // instead of ending on it. A 1500 wide view at 0 is filled from -0.5 to 1500.5.
  const engine::Vec3 c0{p.view.x0 - 0.5, p.view.y0 - 0.5, 0};
  const engine::Vec3 c3{p.view.x0 + p.view.w + 0.5, p.view.y0 + p.view.h + 0.5, 0};
  // A baked texture counts while its pixels are here or with the renderer; otherwise the flat
  // client color fills the same corners.
  if (p.client_bg_tex && p.client_bg_tex->drawable()) {
    engine::ImageRectOptions& image = p.client_bg_tex->image;
    image.corner_0 = c0;
    image.corner_3 = c3;
    image.background = true;
    renderer.draw_image_rect(image);
  } else {
    renderer.draw_rectangle({.color = col(p.client_bg), .fill = true, .transparency = 1, .corner_0 = c0, .corner_3 = c3});
  }
}

// Draws the line as a filled rectangle centered on its midpoint and turned to its direction, which
// is what allows rounded ends and a fade. From (0, 0) to (30, 40) the rectangle is 50 long,
// centered at (15, 20) and turned by atan2(40, 30), about 0.93 radians.
void draw_thick_line(engine::DrawApi& renderer, double x0, double y0, double x1, double y1, double w, const Rgb& c,
                     double transparency, double corner_radius, const std::optional<ColorSpec>& color_spec) {
  // The width is raised first because the radius is limited by half of it: width 6 with radius 5
  // gives radius 3.
  w = std::max(1.0, w);
  corner_radius = std::clamp(corner_radius, 0.0, w / 2);
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::hypot(dx, dy);
  // Two ends at the same place give no direction and a length of 0, which would leave nothing to
  // see, so a square of the line's width marks the point.
  if (len < 1e-6) {
    renderer.draw_rectangle({.color = col(c), .fill = true, .transparency = transparency,
                             .center = engine::Vec3{x0, y0, 0}, .lengths = engine::RectLengths{w, w},
                             .corner_radius = corner_radius, .color_spec = color_spec});
    return;
  }
  renderer.draw_rectangle({.color = col(c), .fill = true, .transparency = transparency,
                           .center = engine::Vec3{(x0 + x1) / 2, (y0 + y1) / 2, 0},
                           .lengths = engine::RectLengths{len, w}, .rotation_z = std::atan2(dy, dx),
                           .corner_radius = corner_radius, .color_spec = color_spec});
}

// Draws one object into the front at the opacity given in base_t, not at its own, which lets the
// purchase dialog force its parts opaque. Lines, rectangles and textboxes are handled; other kinds
// draw nothing, and callers with triangles or lists treat those themselves.
void draw_front_modal_object(engine::DrawApi& renderer, EditorObject& o, double base_t, ClientContext& context) {
  engine::OverlayRedirect front(renderer);
  if (o.kind == model::KIND_LINE) {
    try {
      // No fade is passed, so a faded line appears in its first stop's color here. A width of 0
      // becomes 2.
      draw_thick_line(front, o.x0, o.y0, o.x1, o.y1, o.line_width != 0 ? o.line_width : 2, line_color(o), base_t,
                      std::max(0.0, o.corner_radius));
    } catch (const std::exception& e) {
      context.print("[client] overlay line " + o.name + ": " + e.what());
    }
  } else if (o.kind == model::KIND_RECTANGLE) {
    try {
      draw_rect_object(front, o, base_t);
    } catch (const std::exception& e) {
      context.print("[client] overlay rect " + o.name + ": " + e.what());
    }
  } else if (o.kind == model::KIND_TEXTBOX) {
    if (o.name == "Purchase Game" && o.border) {
      // A raise here is swallowed because the plate and the text below can be drawn without this
      // step.
      try {
        scene::apply_textbox_border_padding(o);
      } catch (...) {
      }
    }
    // The first nonzero size wins: the textbox's own, then the rectangle size, then 100 by 40. A
    // box width of 0 with a rectangle width of 250 gives 250.
    const double w = std::max(1.0, o.box_width != 0 ? o.box_width : (o.rect_w != 0 ? o.rect_w : 100.0));
    const double h = std::max(1.0, o.box_height != 0 ? o.box_height : (o.rect_h != 0 ? o.rect_h : 40.0));
    // A filled textbox gets a plate of nested rectangles, one per layer, drawn from the outside
    // in. Its border is then not drawn apart, since that is the other branch.
    if (o.rect_fill) {
      auto& colors = model::ensure_rect_layer_colors(o);
      const auto& gaps = o.rect_layer_gaps;
      const int n = std::max(1, o.rect_layers);
      double inset = 0;
      for (int li = 0; li < n; ++li) {
        try {
          // When there are fewer colors than layers the last one repeats: two colors over four
          // layers use entries 0, 1, 1 and 1.
          const Rgb c = colors.empty() ? o.color : color_primary(colors[std::min<std::size_t>(li, colors.size() - 1)]);
          // The plate keeps the textbox's rounded corners, each inner layer rounded the less by its inset.
          front.draw_rectangle({.color = col(c), .fill = true, .transparency = base_t,
                                .center = engine::Vec3{o.x, o.y, 0},
                                .lengths = engine::RectLengths{std::max(1.0, w - 2 * inset), std::max(1.0, h - 2 * inset)},
                                .corner_radius = std::max(0.0, o.corner_radius - inset)});
        } catch (...) {
        }
        // The inset grows after the layer is drawn and outside its guard, so a layer that failed
        // still shifts the next one. A 200 wide plate with gaps 4 and 6 has layers 200, 192 and
        // 180 wide, as the inset counts on both sides.
        if (static_cast<std::size_t>(li) < gaps.size()) inset += std::max(0.0, gaps[static_cast<std::size_t>(li)]);
      }
    } else if (o.border) {
      try {
        front.draw_rectangle({.color = engine::Color{0, 0, 0, 1}, .fill = false,
                              .width = std::max(1.0, o.border_width != 0 ? o.border_width : 2.0),
                              .transparency = base_t, .center = engine::Vec3{o.x, o.y, 0},
                              .lengths = engine::RectLengths{w, h}, .border_color = engine::Color{0, 0, 0, 1}});
      } catch (...) {
      }
    }
    // An empty text ends the draw here, after the plate or border, so a bare box still shows.
    if (o.text.empty()) return;
    try {
      // The front text is one draw in the first layer's color, without the layered insets of
      // draw_text_object.
      const Rgb c = o.text_layer_colors.empty() ? o.color : color_primary(o.text_layer_colors.front());
      front.draw_textbox(o.text, {.font_type = o.font_type.empty() ? std::string("arial") : o.font_type,
                                  .font_size = std::max(4.0, o.font_size != 0 ? o.font_size : 22.0),
                                  .position = {o.x, o.y, 0},
                                  .color = col(c),
                                  .bold = o.bold,
                                  .transparency = base_t,
                                  .y_down = true,
                                  .anchor = std::string("center")});
    } catch (const std::exception& e) {
      context.print("[client] overlay text " + o.name + ": " + e.what());
    }
  }
}

namespace {

// The base pass; with `dialogs` the confirmations and the password change in front of it too. The
// client's frame draws those once, last, over everything else in front: a translucent dim drawn a
// second time would darken the page twice.
void draw_scene_pass(engine::DrawApi& renderer, PlayProject& project, ClientContext& context, bool dialogs) {
  EditorModel& m = *project.model;
  FrontHandOver& front = project.front;
  // Clearing comes before the early return, so a frame that draws nothing does not leave the last
  // frame's object pointers for the front passes.
  front.clear();
  if (m.at_forest_root()) return;
  // The page styles and the screens' apply steps run before the visible objects are gathered, so
  // what they change already counts in this frame.
  apply_active_page_styles(project, context);
  const bool store_like = cond_on(m, "Store") || cond_on(m, "Home") || cond_on(m, "Game: 3D Tavlo") ||
                          cond_on(m, "Game: 3D Stakkor");
  const bool library = cond_on(m, "Library");
  const bool profile = cond_on(m, "Profile");
  // An empty set of slots stands in when the context has none, so the code below tests single
  // slots and not the set as well.
  ScreenSlots none;
  ScreenSlots& slots = context.slots ? *context.slots : none;
  if (slots.purchase) {
    try {
      // The four steps share one guard: when one raises, those after it are skipped for this frame
      // and drawing goes on.
      slots.purchase->apply_store_prices(project);
      if (store_like) slots.purchase->apply_owned_purchase_buttons(project);
      if (library) slots.purchase->apply_library_owned(project);
      slots.purchase->apply_confirm_overlay(project);
    } catch (...) {
    }
  }
  if (profile && slots.profile) {
    try {
      slots.profile->apply_profile_ui(project);
    } catch (...) {
    }
  }
  if (slots.friends) {
    try {
      slots.friends->apply(project);
    } catch (...) {
    }
  }
  if (slots.chat) {
    try {
      slots.chat->apply(project);
    } catch (...) {
    }
  }
  draw_client_background(renderer, project);
  const bool purchase_window = purchase_overlay_active(project);

  auto& sc = project.scratch;
  auto& V = sc.v;
  // A filtered copy of the cached visible list. The crop object and the bracket limit are left out
  // here, so no later list can hold them.
  V.clear();
  for (EditorObject* o : visible(project)) {
    if (o->name != CLIENT_OBJECT && o->name != BRACKET_LIMIT_OBJECT) V.push_back(o);
  }
  // F, C, K, E and D are the hand-over lists themselves, so filling them here is what the front
  // passes see. P is scratch and reaches the hand-over only if the payment window may come to the
  // front.
  auto& F = front.friends_chat;
  auto& P = sc.p;
  auto& C = front.change_password;
  auto& K = front.purchase_confirm;
  auto& E = front.events_sure;
  auto& D = front.open_dropdowns;
  P.clear();
  for (EditorObject* o : V) {
    // The tests are not exclusive; an object may enter several lists.
    if (is_friends_or_chat_ui_object(*o)) F.push_back(o);
    if (is_purchase_ui_object(*o)) P.push_back(o);
    if (is_change_password_ui_object(*o)) C.push_back(o);
    if (in_events_confirmation(*o)) E.push_back(o);
    if (o->kind == model::KIND_LIST && list_is_dropdown(*o) && o->list_dropdown_open) D.push_back(o);
  }
  if (slots.purchase) {
    try {
      K = slots.purchase->collect_confirm_objects(project);
      // The slot's own list is preferred, and the object test fills in when it collects nothing.
      // If the slot raises, the list is emptied and the confirmation counts as closed in this
      // pass.
      if (K.empty()) {
        for (EditorObject* o : V) {
          if (is_purchase_confirm_object(*o, context)) K.push_back(o);
        }
      }
    } catch (...) {
      K.clear();
    }
  } else {
    for (EditorObject* o : V) {
      if (is_purchase_confirm_object(*o, context)) K.push_back(o);
    }
  }
  const bool cp_open = !C.empty(), confirm_open = !K.empty(), sure_open = !E.empty();
  // A password change or a purchase confirmation takes the place of the payment window. Its
  // objects are then drawn nowhere in this pass, because the base list leaves them out too.
  const bool payments_front = !P.empty() && !cp_open && !confirm_open;
  auto& front_list = front.payment;
  if (payments_front) {
    front_list = P;
    sort_by_purchase_tier(front_list, sc.keys);
  }
  // With the password change open the front redraw of the panel is suppressed, so drawing it in
  // the base is what keeps it on screen, beneath the dialog.
  const bool f_in_base = cp_open || sure_open;

  auto& B = sc.base;
  B.clear();
  for (EditorObject* o : V) {
    // Everything held back must be named here, or it would be drawn in the base and again in
    // front. The confirmation test stands beside K because the slot's list may lack an object that
    // the test recognizes.
    if (is_purchase_ui_object(*o) || is_change_password_ui_object(*o) || contains(K, o) || is_purchase_confirm_object(*o, context) ||
        in_events_confirmation(*o) || is_friends_delete_confirm_object(*o) || is_friends_incoming_request_object(*o) ||
        is_friends_or_chat_ui_object(*o) || is_chat_space_guide(*o) || contains(D, o))
      continue;
    B.push_back(o);
  }
  // Appended at the end, so within each of the two sweeps below the panel's objects are drawn over
  // the page's.
  if (f_in_base) B.insert(B.end(), F.begin(), F.end());

  for (int pass = 0; pass < 2; ++pass) {
    for (EditorObject* o : B) {
      // All shapes first, then all textboxes, so no later shape can cover a label drawn in the
      // base.
      if ((o->kind == model::KIND_TEXTBOX) != (pass == 1)) continue;
      // This comes before the opacity test, so a cover may take an object's place even when the
      // object itself is too faint to be drawn.
      if (draw_store_cover_if_any(renderer, project, context, *o, purchase_window)) continue;
      const double t = o->transparency;
      if (!draws_in_base(*o)) continue;
      if (cp_open && slots.profile) {
        bool hidden = false;
        try {
          hidden = slots.profile->is_profile_chrome_hidden_by_change_password(*o, project);
        } catch (...) {
          // A raise counts as not hidden: an object too many on screen is preferred to one
          // missing.
          hidden = false;
        }
        if (hidden) continue;
      }
      if (purchase_window) {
        if (o->kind == model::KIND_RECTANGLE && o->name.ends_with("Video [Cont]")) continue;
        if (o->name == "Purchase" || o->name == "Purchase 2" || o->name == "$ 5" || o->name == "$ 5 2") continue;
      }
      draw_base_object(renderer, *o, t, context);
    }
  }

  if (!front_list.empty()) {
    auto& sure_boxes = scratch().sure_boxes;
    sure_boxes.clear();
    for (EditorObject* o : E) {
      if (o->name == "Rect 185" || o->kind == model::KIND_RECTANGLE) sure_boxes.push_back(obj_aabb(*o));
    }
    auto& covers = scratch().covers;
    covers.clear();
    // With no panel object visible the list stays empty, so no text is hidden on its account.
    if (!F.empty()) friends_chat_cover_boxes(project, covers);
    for (EditorObject* o : front_list) {
      if (o->transparency <= MIN_OPACITY) continue;
      // Only texts are tested against the boxes, and a text that is covered is left out whole, not
      // clipped. Shapes of the payment window are drawn in any case.
      if (o->kind == model::KIND_TEXTBOX) {
        if (hidden_by_cover_boxes(*o, covers)) continue;
        if (sure_open) {
          bool over = false;
          const Aabb box = obj_aabb(*o);
          // Touching one confirmation box is enough to drop the text.
          for (const auto& s : sure_boxes) over = over || aabb_overlap(box, s);
          if (over) continue;
        }
      }
      draw_front_modal_object(renderer, *o, o->transparency, context);
    }
  }
  // Set before the return below because the client's frame, which asks for no dialogs, reads it in
  // redraw_friends_chat_front.
  front.suppress_friends_overlay = cp_open;
  if (!dialogs) return;
  if (confirm_open) draw_purchase_confirm_overlay(renderer, K, context);
  if (cp_open) draw_change_password_overlay(renderer, C, context);
  if (sure_open) draw_events_sure_overlay(renderer, E, context);
}

}  // namespace

void draw_scene(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  draw_scene_pass(renderer, project, context, true);
}

// The base pass must have run first in the frame: it fills the list and sets the flag tested here,
// which says that the panel is already drawn under the password change.
void redraw_friends_chat_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  if (project.front.suppress_friends_overlay) return;
  const auto& objects = handed_or_visible(project, project.front.friends_chat, project.scratch.f,
                                          [](const EditorObject& o) { return is_friends_or_chat_ui_object(o); });
  if (objects.empty()) return;
  engine::OverlayRedirect front(renderer);
  draw_friends_chat_overlay(front, project, objects, context);
}

void redraw_change_password_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  const auto& objects = handed_or_visible(project, project.front.change_password, project.scratch.c,
                                          [](const EditorObject& o) { return is_change_password_ui_object(o); });
  draw_change_password_overlay(renderer, objects, context);
}

void redraw_payment_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  const std::vector<EditorObject*>* objects = &project.front.payment;
  auto& fallback = project.scratch.sorted;
  // An empty list may mean that the base pass held the window back, so the fallback looks for the
  // dialogs that block it before drawing anything. The scan runs to the end because a blocking
  // object can stand after the payment ones.
  if (objects->empty()) {
    fallback.clear();
    bool blocked = false;
    for (EditorObject* o : visible(project)) {
      blocked = blocked || is_change_password_ui_object(*o) || is_purchase_confirm_object(*o, context) ||
                in_events_confirmation(*o);
      if (is_purchase_ui_object(*o)) fallback.push_back(o);
    }
    if (blocked) return;
    // The handed list was sorted by the base pass; the rebuilt one needs the same tier order.
    sort_by_purchase_tier(fallback, project.scratch.keys);
    objects = &fallback;
  }
  auto& covers = scratch().covers;
  friends_chat_cover_boxes(project, covers);
  for (EditorObject* o : *objects) {
    if (o->transparency <= MIN_OPACITY) continue;
    if (o->kind == model::KIND_TEXTBOX && hidden_by_cover_boxes(*o, covers)) continue;
    draw_front_modal_object(renderer, *o, o->transparency, context);
  }
}

void redraw_purchase_confirm_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  const std::vector<EditorObject*>* objects = &project.front.purchase_confirm;
  auto& fallback = project.scratch.k;
  if (objects->empty()) {
    fallback.clear();
    if (context.slots && context.slots->purchase) {
      try {
        fallback = context.slots->purchase->collect_confirm_objects(project);
      } catch (...) {
        // Here a raise leads on to the object test below, whereas in the base pass it closes the
        // confirmation.
        fallback.clear();
      }
    }
    if (fallback.empty()) {
      for (EditorObject* o : visible(project)) {
        if (is_purchase_confirm_object(*o, context)) fallback.push_back(o);
      }
    }
    objects = &fallback;
  }
  draw_purchase_confirm_overlay(renderer, *objects, context);
}

void redraw_events_sure_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  const auto& objects = handed_or_visible(project, project.front.events_sure, project.scratch.e,
                                          [](const EditorObject& o) { return in_events_confirmation(o); });
  draw_events_sure_overlay(renderer, objects, context);
}

void draw_client_frame(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  ScreenSlots none;
  ScreenSlots& slots = context.slots ? *context.slots : none;
  draw_scene_pass(renderer, project, context, false);
  // The slot's answer is taken when there is one; otherwise the list left by the base pass
  // decides. This is why the base pass has to come before these lines.
  const bool cp_open = slots.profile ? slots.profile->change_password_active(project) : !project.front.change_password.empty();
  const bool confirm_up =
      slots.purchase ? slots.purchase->purchase_confirm_active(project) : !project.front.purchase_confirm.empty();
  const bool sure_up = slots.events ? slots.events->events_sure_active(project) : !project.front.events_sure.empty();
  // Each dialog the base pass held back is drawn here, once, whichever of the two saw it up.
  const bool cp_drawn = cp_open || !project.front.change_password.empty();
  const bool confirm_drawn = confirm_up || !project.front.purchase_confirm.empty();
  const bool sure_drawn = sure_up || !project.front.events_sure.empty();
  const bool payment_menu = purchase_overlay_active(project) && !cp_open && !confirm_up;
  // The Events screen draws its own content only while no dialog is up, and before the payment
  // window and the panel so that those lie over it.
  if (!cp_open && !confirm_up && !sure_up && slots.events) slots.events->draw(renderer, project);
  if (payment_menu && !sure_up) redraw_payment_front(renderer, project, context);
  engine::OverlayRedirect front(renderer);
  if (!cp_open) {
    redraw_friends_chat_front(renderer, project, context);
    if (slots.chat) slots.chat->draw(front, project);
    if (slots.text_fields) {
      // The same scratch list that redraw_payment_front uses, filled again here after that pass is
      // done. The fields object refers to it until the block ends.
      auto& panel = scratch().covers;
      friends_chat_cover_boxes(project, panel);
      PageFieldsBelow fields(renderer, panel);
      slots.text_fields->draw(fields, project);
    }
    if (slots.friends) {
      slots.friends->draw_friends_status(renderer, project);
      slots.friends->draw_delete_confirm(renderer, project);
      slots.friends->draw_incoming_request(renderer, project);
    }
  }
  // From here the order is the stacking order: the Events confirmation, the password change with
  // its fields, the purchase confirmation, the form error and finally the open dropdowns.
  if (sure_drawn) redraw_events_sure_front(renderer, project, context);
  if (cp_drawn) redraw_change_password_front(renderer, project, context);
  // These fields go through the plain redirect, not PageFieldsBelow, which would put those outside
  // the chat panel a layer beneath the dialog they belong to.
  if (cp_open && slots.text_fields) slots.text_fields->draw(front, project);
  if (confirm_drawn) redraw_purchase_confirm_front(renderer, project, context);
  if (slots.form_error) slots.form_error->draw_form_error(renderer, project);
  redraw_open_dropdowns_front(renderer, project, context);
}

}  // namespace morlo::runtime
