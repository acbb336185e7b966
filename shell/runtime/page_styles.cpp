// shell/runtime/page_styles.cpp — restyles the tabs, titles and hide-when objects from the active
// conditions every frame, gates the Events surfaces on the tournament flag, and switches the
// display mode.
//
// Whatever the style pass or the gate hides keeps a note of its opacity and hitbox in the object's
// extras, so both come back exactly when the rule stops applying.
#include <cmath>

#include "designer/model/text_rules.h"
#include "designer/scene/object_geometry.h"
#include "shell/runtime/page_styles.h"

namespace morlo::runtime {

namespace {

// Strictly less than: y = 129.9 is in the band, y = 130 is not.
bool in_top_band(const EditorObject& o) { return o.y < TOP_BAND_Y; }

// An empty page is what tab_page returns for a text that names no page, so it must count as
// inactive rather than be looked up as a condition name.
bool any_page_active(EditorModel& m, std::string_view page) { return !page.empty() && cond_on(m, page); }

// A rule that throws counts as "not hidden", so a bad hide-when list cannot make a navigation tab
// vanish.
bool hide_suppressed(EditorModel& m, const EditorObject& o, const model::ActiveNames& active) {
  try {
    return m.object_is_hide_suppressed(o, &active);
  } catch (...) {
    return false;
  }
}

// Hides an object for a rule, remembering its opacity and hitbox under the rule's mark.
void hide_with_mark(EditorObject& o, std::string_view mark) {
  // The rules run every frame, so the values are recorded only on the first hide. Recording again
  // on the second frame would store opacity 0 and no hitbox, and the object could not come back as
  // it was.
  if (!o.extras.contains(mark)) {
    o.extras.emplace(std::string(mark), Json{{"opacity", o.transparency}, {"hitbox", o.has_hitbox}});
  }
  // The transparency field works as an opacity: 0 is invisible and 1 is fully shown.
  o.transparency = 0.0;
  o.has_hitbox = false;
}

// Gives back what the rule's mark remembered; nothing when the rule had not hidden the object.
void show_from_mark(EditorObject& o, std::string_view mark) {
  auto it = o.extras.find(mark);
  if (it == o.extras.end()) return;
  const Json& saved = it->second;
  const double opacity = saved.value("opacity", 1.0);
  // An object whose remembered opacity was 0 comes back at 1.0, while 0.4 comes back as 0.4.
  o.transparency = opacity > 0.0 ? opacity : 1.0;
  o.has_hitbox = saved.value("hitbox", o.has_hitbox);
  // Erased last, because saved refers into this entry. Once it is gone, the next hide records
  // fresh values.
  o.extras.erase(it);
}

// Built once and shared, so comparing a tab's outer layer does not build a ColorSpec each frame.
const ColorSpec& outer_spec() {
  static const ColorSpec spec = ColorSpec::solid(NAV_OUTER);
  return spec;
}

// The tab look with one fill; written only where it differs, so a steady frame allocates nothing.
void apply_tab_style(EditorObject& o, const Rgb& fill) {
  o.rect_layers = 2;
  o.rect_fill = true;
  // The size is tested first, so the indexing after it stays in range; likewise stops[0] is read
  // only when there is exactly one stop.
  const bool colors_ok = o.rect_layer_colors.size() == 2 && o.rect_layer_colors[0] == outer_spec() &&
                         !o.rect_layer_colors[1].is_fade() && o.rect_layer_colors[1].stops.size() == 1 &&
                         o.rect_layer_colors[1].stops[0] == fill;
  if (!colors_ok) o.rect_layer_colors = {outer_spec(), ColorSpec::solid(fill)};
  // Two layers have one gap between them, hence a single value.
  if (o.rect_layer_gaps.size() != 1 || o.rect_layer_gaps[0] != 4.0) o.rect_layer_gaps = {4.0};
}

std::string_view tab_page(const EditorObject& o) { return lookup(NAV_TEXT_TO_COND, model::trim(o.text)); }

// The table is keyed by the light name, so finding a twin means scanning the values.
bool is_dark_twin(std::string_view name) {
  for (const auto& [light, dark] : NAV_LIGHT_TO_DARK) {
    if (dark == name) return true;
  }
  return false;
}

// Name to object over the current state, a later object winning. The project's index serves the
// first root state, which is the played state; any other state gets a fresh map.
EditorObject* find_current(PlayProject& project, std::string_view name) {
  EditorModel& m = *project.model;
  // The project's index is used only when the current state is the first root state; for another
  // one it would return objects of the wrong state.
  if (!m.states.empty() && &m.current() == m.states.front().get()) return project.find(name);
  EditorObject* hit = nullptr;
  for (auto& o : m.current().objects) {
    // No early exit: a later object with the same name replaces the earlier hit.
    if (o->name == name) hit = o.get();
  }
  return hit;
}

// The result alone cannot tell "windowed" from "could not be read"; ok carries that difference. A
// missing or non-boolean "fullscreen" entry is a successful read that gives false.
bool read_fullscreen(ClientContext& context, bool* ok = nullptr) {
  if (ok) *ok = false;
  if (!context.services.get_settings) return false;
  try {
    const Json s = context.services.get_settings();
    if (ok) *ok = true;
    auto it = s.find("fullscreen");
    return it != s.end() && it->is_boolean() && it->get<bool>();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Copies place, box, padding, font and border from light to dark, so the twin covers the same spot
// when the light tab is hidden. A pair with either object missing is skipped.
void sync_nav_dark_positions(PlayProject& project) {
  for (const auto& [light_name, dark_name] : NAV_LIGHT_TO_DARK) {
    EditorObject* light = project.find(light_name);
    EditorObject* dark = project.find(dark_name);
    if (!light || !dark) continue;
    dark->x = light->x;
    dark->y = light->y;
    dark->box_width = light->box_width;
    dark->box_height = light->box_height;
    dark->pad_left = light->pad_left;
    dark->pad_right = light->pad_right;
    dark->pad_top = light->pad_top;
    dark->pad_bottom = light->pad_bottom;
    dark->font_size = light->font_size;
    if (dark->font_type != light->font_type) dark->font_type = light->font_type;
    dark->corner_radius = light->corner_radius;
    dark->border_width = light->border_width;
  }
}

// The order matters: twins are aligned first, then light tabs and hide-when objects are hidden or
// shown, then fills are set, and the gate runs last so that it can hide Events objects these
// passes have just shown.
void apply_active_page_styles(PlayProject& project, ClientContext& context) {
  EditorModel& m = *project.model;
  if (m.at_forest_root() || m.states.empty()) return;
  sync_nav_dark_positions(project);
  // The active names once per frame, into kept storage.
  model::ActiveNames& active = project.scratch.active;
  active.clear();
  for (const auto& c : m.current().conditions) {
    if (c.active) active.push_back(c.name);
  }

  if (EditorObject* brand = find_current(project, CLIENT_TITLE_OBJECT)) {
    // The text and its padding are touched only when the project's text differs, so a steady frame
    // does no layout work here.
    if (brand->text != BRAND_TEXT) {
      brand->text = std::string(BRAND_TEXT);
      try {
        scene::apply_textbox_border_padding(*brand);
      } catch (...) {
      }
    }
    brand->has_hitbox = true;
    brand->hitbox_defaults_seeded = true;
  }

  for (std::string_view tab_name : LIGHT_TABS) {
    EditorObject* tab = find_current(project, tab_name);
    // Tabs with condition tags are left to the visibility rules; this loop handles only untagged
    // ones in the top band.
    if (!tab || !tab->condition_tags.empty() || !in_top_band(*tab)) continue;
    const std::string_view page = tab_page(*tab);
    const std::string_view dark = lookup(NAV_LIGHT_TO_DARK, tab_name);
    // The light tab gives way only if its twin exists, otherwise the active page would have no
    // tab. With Home on, "Home" is hidden and "Home 3" stands in its place.
    bool hidden = any_page_active(m, page) && !dark.empty() && find_current(project, dark) != nullptr;
    hidden = hidden || (!tab->hide_when_conditions.empty() && hide_suppressed(m, *tab, active));
    if (hidden) {
      hide_with_mark(*tab, HB_BEFORE_HIDE_MARK);
    } else {
      show_from_mark(*tab, HB_BEFORE_HIDE_MARK);
      // A gated tab has opacity 0 on purpose, so it is exempt from being raised to 1.0.
      if (!tab->extras.contains(GATED_MARK)) tab->transparency = tab->transparency > 0 ? tab->transparency : 1.0;
    }
  }

  for (auto& op : m.current().objects) {
    EditorObject& o = *op;
    if (o.hide_when_conditions.empty()) continue;
    // The loop above has already weighed these tabs' hide-when lists together with the twin rule.
    // Judging them again by the list alone would show a tab that was hidden for its twin.
    if (name_in(LIGHT_TABS, o.name) && in_top_band(o)) continue;
    bool hidden = false;
    try {
      hidden = m.object_is_hide_suppressed(o, &active);
    } catch (...) {
      // When the rule fails, the object keeps whatever state the last frame gave it.
      continue;
    }
    if (hidden) {
      hide_with_mark(o, HB_BEFORE_HIDE_MARK);
    } else {
      show_from_mark(o, HB_BEFORE_HIDE_MARK);
    }
  }

  for (auto& op : m.current().objects) {
    EditorObject& o = *op;
    if (o.kind != model::KIND_TEXTBOX || !o.border) continue;
    if (o.condition_tags.empty() && in_top_band(o)) {
      const std::string_view page = tab_page(o);
      if (page.empty()) continue;
      const bool active = any_page_active(m, page);
      const bool light_with_twin = has_key(NAV_LIGHT_TO_DARK, o.name);
      // A light tab with a twin stays idle even on its own page, because the twin shows the active
      // look.
      apply_tab_style(o, active && !light_with_twin ? NAV_FILL_ACTIVE : NAV_FILL_IDLE);
    } else if (name_in(PAGE_TITLE_NAMES, o.name)) {
      apply_tab_style(o, NAV_FILL_ACTIVE);
    } else if (!o.condition_tags.empty() && in_top_band(o) && !tab_page(o).empty()) {
      // A dark twin takes the active fill at all times; another tagged tab takes it while any of
      // its tags is on.
      bool any = is_dark_twin(o.name);
      for (const auto& t : o.condition_tags) any = any || cond_on(m, t);
      apply_tab_style(o, any ? NAV_FILL_ACTIVE : NAV_FILL_IDLE);
    }
  }

  apply_feature_gates(project, context);
}

void apply_feature_gates(PlayProject& project, ClientContext& context) {
  EditorModel& m = *project.model;
  if (m.at_forest_root()) return;
  // Without a tournament service the feature counts as on.
  bool enabled = true;
  if (context.services.tournaments_enabled) {
    try {
      enabled = context.services.tournaments_enabled();
    } catch (...) {
      enabled = true;  // the service cannot be reached: nothing is gated
    }
  }
  if (enabled) {
    // Tournaments are on (again): give back whatever the gate hid.
    for (auto& o : m.current().objects) {
      if (!o->extras.empty()) show_from_mark(*o, GATED_MARK);
    }
    return;
  }
  bool events_page_on = false;
  for (std::string_view c : EVENT_PAGE_CONDS) events_page_on = events_page_on || cond_on(m, c);
  if (events_page_on) {
    const std::vector<std::string> home = {"Home"};
    try {
      m.set_active_conditions(home);
    } catch (...) {
      // The fallback writes the flags directly, so it turns off everything but Home, the
      // Friends/Chat mode included.
      for (auto& c : m.current().conditions) c.active = c.name == "Home";
    }
  }
  for (auto& o : m.current().objects) {
    // Matches by name, or by the label "Events" in the top band, which catches a tab with an
    // unlisted name.
    if (name_in(EVENTS_GATED_NAMES, o->name) || (model::trim(o->text) == "Events" && in_top_band(*o)))
      hide_with_mark(*o, GATED_MARK);
  }
}

void sync_settings_labels(PlayProject& project, ClientContext& context) {
  bool ok = false;
  const bool fullscreen = read_fullscreen(context, &ok);
  // If the setting cannot be read, the labels keep their look rather than show a guess.
  if (!ok || project.model->states.empty()) return;
  for (auto& o : project.model->states.front()->objects) {
    if (o->name != "Full Screen" && o->name != "Windowed") continue;
    // With fullscreen false, "Full Screen" gives true == false and stays idle, while "Windowed"
    // gives false == false and is highlighted.
    const bool match = (o->name == "Full Screen") == fullscreen;
    apply_tab_style(*o, match ? NAV_FILL_ACTIVE : NAV_FILL_IDLE);
    o->border = true;
  }
}

bool is_fullscreen(ClientContext& context, ClientWindow* window) {
  if (read_fullscreen(context)) return true;
  if (!window) return false;
  try {
    return window->attached_full_screen();
  } catch (...) {
    return false;
  }
}

std::optional<std::string> set_display_mode_from_button(std::string_view obj_name, PlayProject& project,
                                                        ClientContext& context, ClientWindow* window) {
  const std::string_view name = model::trim(obj_name);
  // nullopt means the object is not a display-mode button. Otherwise the result is the button's
  // name on success or a failure message.
  if (name != "Full Screen" && name != "Windowed") return std::nullopt;
  const bool full = name == "Full Screen";
  // The setting is saved only once the window really is in the new mode.
  auto save = [&]() -> std::optional<std::string> {
    try {
      // A missing set_setting service counts as success.
      if (context.services.set_setting) context.services.set_setting("fullscreen", Json(full));
      return std::nullopt;
    } catch (const std::exception& e) {
      return std::string("Display mode failed: ") + e.what();
    }
  };
  if (!window) {
    if (auto failed = save()) return failed;
    return std::string(name);
  }
  try {
    if (full) {
      try {
        auto [x, y] = window->position();
        auto [w, h] = window->size();
        // Remembers where to return to when full screen ends. A zero size is not kept, and a
        // failure to read the geometry does not stop the switch.
        if (w > 0 && h > 0) context.windowed_geom = ClientContext::WindowGeom{x, y, w, h};
      } catch (...) {
      }
      const auto mode = window->primary_video_mode();
      // Returns before the save, so the stored setting keeps its old value.
      if (!mode) return std::string("Full Screen failed: no monitor");
      window->enter_full_screen(*mode);
    } else {
      if (!context.windowed_geom) {
        // With no remembered geometry, the width is the view's, capped at 1400, and the height
        // follows the view's proportions with a floor of 400. A 1920 x 1080 view gives 1400 x
        // 787.5, rounded to 788. The max with 1.0 prevents a division by zero.
        const int w = std::min(1400, static_cast<int>(std::nearbyint(project.view.w)));
        const int h = std::max(400, static_cast<int>(std::nearbyint(w * project.view.h / std::max(1.0, project.view.w))));
        context.windowed_geom = ClientContext::WindowGeom{120, 80, w, h};
      }
      const auto g = *context.windowed_geom;
      window->leave_full_screen(g.x, g.y, g.w, g.h);
    }
  } catch (const std::exception& e) {
    return std::string("Display mode failed: ") + e.what();
  }
  if (auto failed = save()) return failed;
  return std::string(name);
}

void apply_display_mode_from_settings(PlayProject& project, ClientContext& context, ClientWindow* window) {
  if (!window) return;
  try {
    // Only a stored full-screen choice is acted on; otherwise the window stays as it was created.
    if (read_fullscreen(context)) (void)set_display_mode_from_button("Full Screen", project, context, window);
  } catch (const std::exception& e) {
    context.print(std::string("[client] apply display mode: ") + e.what());
  }
}

void apply_vsync_from_settings(ClientContext& context, ClientWindow* window) {
  context.print("[client] apply VSync: a Vulkan window has no swap interval");
}

}  // namespace morlo::runtime
