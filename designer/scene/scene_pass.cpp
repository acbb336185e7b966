// designer/scene/scene_pass.cpp — the designer's per-frame scene pass with its selection chrome and
// the caret of an open inline text edit.
#include "designer/scene/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/utf8.h"
#include "designer/model/geometry.h"
#include "designer/model/object_ops.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/scene/scene_log.h"
#include "designer/scene/shape_draw.h"
#include "designer/scene/textbox_draw.h"

namespace morlo::scene {

namespace {

bool is_kind(const EditorObject& o, std::string_view kind) { return o.kind == kind; }

std::string name_or_unknown(const EditorObject& o) { return o.name.empty() ? std::string("?") : o.name; }

EditorObject* resolve(EditorModel& model, std::string_view reference) {
  if (reference.empty()) return nullptr;
  try {
    return model::get_object(model, reference);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// An outline frame about a centre: fill off, colour and border colour the frame colour.
void frame(engine::DrawApi& renderer, double cx, double cy, double w, double h, double rotation_z, double radius,
           const engine::Color& color, double width) {
  renderer.draw_rectangle({.color = color,
                           .fill = false,
                           .width = width,
                           .center = engine::Vec3{cx, cy, 0},
                           .lengths = engine::RectLengths{w, h},
                           .rotation_z = rotation_z,
                           .border_color = color,
                           .corner_radius = radius});
}

void triangle_frame(engine::DrawApi& renderer, const EditorObject& o, const engine::Color& color, double width) {
  renderer.draw_triangle({.color = color,
                          .fill = false,
                          .width = width,
                          .points = std::array<engine::Vec3, 3>{engine::Vec3{o.tx0, o.ty0, 0},
                                                                engine::Vec3{o.tx1, o.ty1, 0},
                                                                engine::Vec3{o.tx2, o.ty2, 0}},
                          .border_color = color,
                          .corner_radius = std::max(0.0, o.corner_radius)});
}

double clamp_radius(double radius, double w, double h) {
  return std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::max(0.0, std::min(w, h) / 2.0));
}

double list_width(const EditorObject& o) {
  return std::max(1.0, o.list_w != 0 ? o.list_w : (o.rect_w != 0 ? o.rect_w : 480.0));
}
double list_height(const EditorObject& o) {
  return std::max(1.0, o.list_h != 0 ? o.list_h : (o.rect_h != 0 ? o.rect_h : 560.0));
}

void draw_object_body(engine::DrawApi& renderer, EditorObject& o) {
  if (is_kind(o, model::KIND_RECTANGLE)) {
    draw_rectangle(renderer, o);
  } else if (is_kind(o, model::KIND_TRIANGLE)) {
    draw_triangle(renderer, o);
  } else if (is_kind(o, model::KIND_LINE)) {
    draw_line(renderer, o);
  } else if (is_kind(o, model::KIND_TEXTURE)) {
    draw_texture(renderer, o);
  } else if (is_kind(o, model::KIND_LIST)) {
    draw_list(renderer, o);
  }
}

// Whether `reference` names the object without the model's help: its bare name, or a key that
// ends with the separator and its name.
bool names_by_text(std::string_view reference, const EditorObject& o) {
  if (reference == o.name) return true;
  const std::string tail = std::string(model::OBJECT_KEY_SEP) + o.name;
  return reference.size() >= tail.size() && reference.substr(reference.size() - tail.size()) == tail;
}

// The selection of one frame resolved against the current state. Which objects are selected does
// not depend on the object being looked at, so one walk over the state's objects, asking a hash
// table of the references' names, finds them all (a reference finds the first object, in list
// order, with its name and, when it names one, its kind: get_object's rule; an object is also
// selected when its own key is a reference) instead of one walk per reference and object. The
// references are views into the session's set, which the frame does not change; they are not read
// again after the frame.
class SelectionLookup {
 public:
  void resolve(EditorModel& model, const Session* session, const EditorObject* primary) {
    references_.clear();
    found_.clear();
    bool any_key_form = false;
    if (session != nullptr) {
      for (const std::string& text : session->multi_objects) {
        if (text.empty()) continue;  // an empty reference finds nothing
        const model::ObjectKeyView parsed = model::parse_object_key_view(text);
        // Only the separator form can equal an object key; an ObjectRef or a bare name cannot.
        const bool key_form = text.find(model::OBJECT_KEY_SEP) != std::string::npos;
        references_.push_back({.kind = parsed.kind, .name = parsed.name, .key_form = key_form});
        any_key_form = any_key_form || key_form;
      }
    }
    index_names();
    std::size_t unresolved = references_.size();
    if (unresolved > 0) {
      try {
        for (const model::ObjectPtr& object : model.current().objects) {
          if (selects(*object, *session, unresolved)) found_.push_back(object.get());
          // Only a key can still select an object further down once every reference found one.
          if (unresolved == 0 && !any_key_form) break;
        }
      } catch (const std::exception&) {
        // A state that cannot be read resolves nothing, as a failing lookup finds nothing.
      }
    }
    if (primary != nullptr) found_.push_back(primary);
    std::sort(found_.begin(), found_.end());
  }

  bool contains(const EditorObject& o) const { return std::binary_search(found_.begin(), found_.end(), &o); }

 private:
  // is_selected's rule for one object of the walk: a reference not yet resolved finds it, or its
  // key is one of the references.
  bool selects(const EditorObject& o, const Session& session, std::size_t& unresolved) {
    bool selected = false;
    for (Reference& reference : named(o.name)) {
      if (!reference.resolved && (!reference.kind || *reference.kind == o.kind)) {
        reference.resolved = true;
        --unresolved;
        selected = true;
      }
      // kind + separator + name splits back into exactly that kind (absent when empty) and name.
      if (reference.key_form && reference.kind.value_or(std::string_view()) == o.kind) selected = true;
    }
    if (!selected && o.kind.find(model::OBJECT_KEY_SEP) != std::string::npos) {
      // Such a key splits at the kind's own separator, so no parsed reference shows it.
      key_.assign(o.kind);
      key_ += model::OBJECT_KEY_SEP;
      key_ += o.name;
      selected = session.multi_objects.contains(key_);
    }
    return selected;
  }

  struct Reference {
    std::optional<std::string_view> kind;
    std::string_view name;
    bool key_form = false;
    bool resolved = false;
  };
  // The references of one name: references_[first, last).
  struct Run {
    std::size_t hash = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };

  // Sorts the references by name and fills an open-addressing table (linear probing, at most half
  // full) from each name's hash to its run.
  void index_names() {
    std::sort(references_.begin(), references_.end(),
              [](const Reference& a, const Reference& b) { return a.name < b.name; });
    runs_.clear();
    for (std::uint32_t i = 0; i < references_.size(); ++i) {
      if (i > 0 && references_[i].name == references_[i - 1].name) {
        runs_.back().last = i + 1;
      } else {
        runs_.push_back({.hash = std::hash<std::string_view>{}(references_[i].name), .first = i, .last = i + 1});
      }
    }
    std::size_t size = 16;
    while (size < 2 * runs_.size()) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (std::uint32_t run = 0; run < runs_.size(); ++run) {
      std::size_t slot = runs_[run].hash & mask_;
      while (slots_[slot] != 0) slot = (slot + 1) & mask_;
      slots_[slot] = run + 1;
    }
  }

  std::span<Reference> named(std::string_view name) {
    if (runs_.empty()) return {};
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t slot = hash & mask_; slots_[slot] != 0; slot = (slot + 1) & mask_) {
      const Run& run = runs_[slots_[slot] - 1];
      if (run.hash == hash && references_[run.first].name == name) {
        return std::span<Reference>(references_).subspan(run.first, run.last - run.first);
      }
    }
    return {};
  }

  std::vector<Reference> references_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> slots_;  // run index + 1; 0 is an empty slot
  std::size_t mask_ = 0;
  std::vector<const EditorObject*> found_;
  std::string key_;
};

// Kept between frames so a steady selection allocates nothing; main thread only.
SelectionLookup& frame_selection() {
  thread_local SelectionLookup lookup;
  return lookup;
}

}  // namespace

void draw_sel_handle(engine::DrawApi& renderer, double px, double py) {
  const double half = SEL_HANDLE_SIZE / 2.0;
  renderer.draw_rectangle({.color = SEL_HANDLE_COLOR,
                           .fill = true,
                           .corner_0 = engine::Vec3{px - half, py - half, 0},
                           .corner_3 = engine::Vec3{px + half, py + half, 0}});
}

void draw_selection_chrome(engine::DrawApi& renderer, EditorObject& o, HitboxFrame hitbox) {
  const bool show_hitbox = hitbox == HitboxFrame::Show;
  if (is_kind(o, model::KIND_LINE)) {
    draw_sel_handle(renderer, o.x0, o.y0);
    draw_sel_handle(renderer, o.x1, o.y1);
    if (show_hitbox) {
      const Aabb box = object_aabb(o);
      frame(renderer, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, std::max(1.0, box.x1 - box.x0),
            std::max(1.0, box.y1 - box.y0), 0.0, 0.0, HB_MAGENTA, HB_FRAME_WIDTH);
    }
  } else if (is_kind(o, model::KIND_TRIANGLE)) {
    draw_sel_handle(renderer, o.tx0, o.ty0);
    draw_sel_handle(renderer, o.tx1, o.ty1);
    draw_sel_handle(renderer, o.tx2, o.ty2);
    triangle_frame(renderer, o, SEL_GREEN, SEL_FRAME_WIDTH);
    if (show_hitbox) triangle_frame(renderer, o, HB_MAGENTA, HB_FRAME_WIDTH);
  } else if (is_kind(o, model::KIND_LIST)) {
    const double w = list_width(o), h = list_height(o);
    const double radius = clamp_radius(o.corner_radius, w, h);
    draw_sel_handle(renderer, o.x - w / 2, o.y - h / 2);
    draw_sel_handle(renderer, o.x + w / 2, o.y - h / 2);
    draw_sel_handle(renderer, o.x + w / 2, o.y + h / 2);
    draw_sel_handle(renderer, o.x - w / 2, o.y + h / 2);
    frame(renderer, o.x, o.y, w + 4, h + 4, 0.0, radius, SEL_GREEN, SEL_FRAME_WIDTH);
    if (show_hitbox) {
      if (o.list_title_btn) {
        // The hitbox of a list with a title button is the button.
        if (const auto button = list_title_btn_geom(o)) {
          frame(renderer, button->cx, button->cy, button->size, button->size, 0.0, button->corner_radius, HB_MAGENTA,
                HB_FRAME_WIDTH);
        }
      } else {
        frame(renderer, o.x, o.y, w, h, 0.0, radius, HB_MAGENTA, HB_FRAME_WIDTH);
      }
    }
  } else if (is_kind(o, model::KIND_RECTANGLE)) {
    const double w = std::max(1.0, o.rect_w != 0 ? o.rect_w : 100.0);
    const double h = std::max(1.0, o.rect_h != 0 ? o.rect_h : 100.0);
    const double radius = clamp_radius(o.corner_radius, w, h);
    constexpr double SIGNS[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& sign : SIGNS) {
      const Point2 off = local_to_screen_offset(sign[0] * w / 2, sign[1] * h / 2, o.rotation);
      draw_sel_handle(renderer, o.x + off.x, o.y + off.y);
    }
    const double rz = gpu_rotation_z(o.rotation);
    frame(renderer, o.x, o.y, w + 4, h + 4, rz, radius, SEL_GREEN, SEL_FRAME_WIDTH);
    if (show_hitbox) frame(renderer, o.x, o.y, w, h, rz, radius, HB_MAGENTA, HB_FRAME_WIDTH);
  } else if (is_kind(o, model::KIND_TEXTBOX)) {
    repair_border_pads(o);
    const CenteredBox box = textbox_border_box(o);
    const double radius = o.border && box.w > 0 && box.h > 0 ? clamp_radius(o.corner_radius, box.w, box.h) : 0.0;
    const double rz = gpu_rotation_z(o.rotation);
    frame(renderer, box.cx, box.cy, box.w + 4, box.h + 4, rz, radius, SEL_GREEN, SEL_FRAME_WIDTH);
    if (show_hitbox) frame(renderer, box.cx, box.cy, box.w, box.h, rz, radius, HB_MAGENTA, HB_FRAME_WIDTH);
  }
}

bool is_selected(EditorModel& model, const Session* session, const EditorObject& o) {
  if (session != nullptr && !session->multi_objects.empty()) {
    if (session->multi_objects.contains(model::object_key(o))) return true;
    for (const std::string& reference : session->multi_objects) {
      if (resolve(model, reference) == &o) return true;
    }
  }
  return model.selected_object && !model.selected_object->empty() && resolve(model, *model.selected_object) == &o;
}

void draw_textbox_edit_caret(engine::DrawApi& renderer, const EditorObject& o, const Session* session,
                             EditorModel* model) {
  if (session == nullptr || !session->editing_text || !session->caret_visible) return;
  if (!is_kind(o, model::KIND_TEXTBOX) || !edit_target_names_textbox(session->edit_target)) return;
  const std::string_view reference = textbox_edit_reference(session->edit_target);
  const bool resolves_here = model != nullptr && resolve(*model, reference) == &o;
  if (!resolves_here && reference != o.name && reference != model::object_key(o)) return;

  const std::string& text = session->edit_buffer;
  const long long length = static_cast<long long>(utf8_length(text));
  const long long caret = std::clamp<long long>(session->edit_caret, 0, length);
  const double fs = textbox_font_size(o);
  const CaretOptions options{.font_type = o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type),
                             .bold = o.bold,
                             .y_down = true,
                             .anchor = "center"};
  double x = o.x, y0 = o.y - 0.55 * fs, y1 = o.y + 0.55 * fs;
  try {
    const double local_x = caret_local_x(text, caret, fs, options);
    const engine::InkBounds ink = text_ink_bounds_local(text.empty() ? std::string_view(" ") : std::string_view(text),
                                                        fs, options);
    x = o.x + local_x;
    if (ink.max_y - ink.min_y < 0.35 * fs) {
      y0 = o.y - fs / 2;
      y1 = o.y + fs / 2;
    } else {
      y0 = o.y + ink.min_y - 1;
      y1 = o.y + ink.max_y + 1;
    }
    // A textbox text may hold line breaks: the caret then spans the ink of its own line (a line of
    // blanks borrows the span of the first inked line, moved to its own baseline), as the text edit
    // controller places it, instead of the whole block.
    const LineMetrics lines = text_line_metrics(text, fs, options);
    if (lines.lines > 1) {
      const CaretPlace place = caret_local_place(text, caret, fs, options);
      const auto span_from = [&](int line) -> std::optional<std::pair<double, double>> {
        const LineInk line_ink = line_ink_local(text, line, fs, options);
        if (!line_ink.has_ink || line_ink.max_y - line_ink.min_y < 0.35 * fs) return std::nullopt;
        const double shift = (place.line - line) * lines.pitch;
        return std::make_pair(o.y + line_ink.min_y + shift - 1, o.y + line_ink.max_y + shift + 1);
      };
      std::optional<std::pair<double, double>> span = span_from(place.line);
      for (int line = 0; !span && line < lines.lines; ++line) span = span_from(line);
      if (span) std::tie(y0, y1) = *span;
    }
  } catch (const std::exception&) {
    x = o.x;  // the caret then stands at the textbox's centre
  }
  try {
    renderer.draw_line({.color = CARET_COLOR, .width = 1.0, .p0 = engine::Vec3{x, y0, 0}, .p1 = engine::Vec3{x, y1, 0}});
  } catch (const std::exception&) {
    try {
      renderer.draw_rectangle({.color = CARET_COLOR,
                               .fill = true,
                               .corner_0 = engine::Vec3{x - 1, y0, 0},
                               .corner_3 = engine::Vec3{x + 1, y1, 0}});
    } catch (const std::exception& e) {
      scene_log("scene_geom", std::string("caret: ") + e.what());
    }
  }
}

void draw_scene_geometry(engine::DrawApi& renderer, EditorModel* model, const Session* session,
                         const model::EditorSettings* settings) {
  draw_scene_background(renderer, settings);
  if (model == nullptr || model->at_forest_root()) return;

  std::vector<EditorObject*> objects;
  try {
    objects = model->visible_objects();
  } catch (const std::exception&) {
    objects.clear();
    for (const model::ObjectPtr& o : model->current().objects) objects.push_back(o.get());
  }

  // The open inline edit of a textbox, if any: its typed text replaces the stored one.
  std::optional<std::string_view> live_text;
  std::string_view live_reference;
  EditorObject* live_object = nullptr;
  if (session != nullptr && session->editing_text && edit_target_names_textbox(session->edit_target)) {
    live_text = std::string_view(session->edit_buffer);
    live_reference = textbox_edit_reference(session->edit_target);
    live_object = resolve(*model, live_reference);
  }

  // Every other kind first, then every textbox, each group in list order.
  for (const bool textboxes : {false, true}) {
    for (EditorObject* o : objects) {
      if (o == nullptr || is_kind(*o, model::KIND_TEXTBOX) != textboxes) continue;
      try {
        if (!textboxes) {
          draw_object_body(renderer, *o);
          continue;
        }
        const bool live =
            live_text && (live_object == o || (live_object == nullptr && live_reference == o->name));
        draw_textbox(renderer, *o, live ? live_text : std::nullopt);
        if (live || (live_object != nullptr && live_object == o)) draw_textbox_edit_caret(renderer, *o, session, model);
      } catch (const std::exception& e) {
        scene_log("scene_geom", name_or_unknown(*o) + ": " + e.what());
      }
    }
  }

  if (session != nullptr && !session->edit_mode) return;
  const std::string_view primary_ref =
      model->selected_object ? std::string_view(*model->selected_object) : std::string_view();
  EditorObject* primary = resolve(*model, primary_ref);
  SelectionLookup& selection = frame_selection();
  selection.resolve(*model, session, primary);
  for (EditorObject* o : objects) {
    if (o == nullptr) continue;
    try {
      if (selection.contains(*o)) {
        draw_selection_chrome(renderer, *o, o->has_hitbox ? HitboxFrame::Show : HitboxFrame::Hide);
      }
    } catch (const std::exception& e) {
      scene_log("scene_geom", "sel chrome " + name_or_unknown(*o) + ": " + e.what());
    }
    const bool is_primary =
        !primary_ref.empty() && (primary != nullptr ? primary == o : names_by_text(primary_ref, *o));
    if (!is_primary) continue;
    try {
      const bool rotating = session != nullptr && session->rotate_active;
      draw_rotation_handle(renderer, *o, rotating, rotating ? std::optional<double>(o->rotation) : std::nullopt);
      draw_resize_handles(renderer, *o);
    } catch (const std::exception& e) {
      scene_log("scene_geom", std::string("rotate/resize handle: ") + e.what());
    }
  }
}

}  // namespace morlo::scene
