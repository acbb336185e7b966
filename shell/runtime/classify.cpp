// shell/runtime/classify.cpp — the object groups and cover tests that the passes, the hit test and
// the click routing share.
#include <algorithm>

#include "shell/runtime/classify.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

namespace {

// Shared by the object tags and the model's active conditions, so both sides agree on what counts
// as a purchase dialog.
bool starts_with_any_purchase_prefix(std::string_view tag) {
  for (std::string_view p : PURCHASE_TAG_PREFIXES) {
    if (tag.starts_with(p)) return true;
  }
  return false;
}

template <std::size_t N>
bool any_tag_in(const EditorObject& o, const std::array<std::string_view, N>& names) {
  for (const auto& t : o.condition_tags) {
    if (name_in(names, t)) return true;
  }
  return false;
}

bool has_tag(const EditorObject& o, std::string_view tag) {
  return std::find(o.condition_tags.begin(), o.condition_tags.end(), tag) != o.condition_tags.end();
}

// The root test comes first, so the current state is asked for only below the forest root.
bool any_active_prefix(EditorModel& m) {
  if (m.at_forest_root()) return false;
  for (const auto& c : m.current().conditions) {
    if (c.active && starts_with_any_purchase_prefix(c.name)) return true;
  }
  return false;
}

}  // namespace

bool is_purchase_ui_object(const EditorObject& o) { return !modal_condition_name(o).empty(); }

// The first matching tag in the object's own order wins, and empty means no match. The view points
// into the object's tag, so it must not outlive or survive a change to that tag list.
std::string_view modal_condition_name(const EditorObject& o) {
  for (const auto& t : o.condition_tags) {
    if (starts_with_any_purchase_prefix(t)) return t;
  }
  return {};
}

bool is_change_password_ui_object(const EditorObject& o) { return any_tag_in(o, CHANGE_PASSWORD_CONDITION_TAGS); }

// The purchase slot has the first say. When it gives no answer the name and tag lists decide, but
// when it throws the result is false without consulting them.
bool is_purchase_confirm_object(const EditorObject& o, ClientContext& context) {
  if (context.slots && context.slots->purchase) {
    try {
      if (auto answer = context.slots->purchase->is_purchase_confirm_object(o)) return *answer;
    } catch (...) {
      return false;
    }
  }
  return name_in(PURCHASE_CONFIRM_NAMES, o.name) || has_tag(o, PURCHASE_SURE_CONDITION);
}

bool is_events_sure_object(const EditorObject& o) {
  return name_in(EVENTS_SURE_NAMES, o.name) || has_tag(o, EVENTS_SURE_CONDITION);
}

bool is_friends_delete_confirm_object(const EditorObject& o) {
  return name_in(FRIENDS_DELETE_CONFIRM_NAMES, o.name) || has_tag(o, "Friends: Delete Confirm");
}

bool is_friends_incoming_request_object(const EditorObject& o) {
  return name_in(FRIENDS_INCOMING_REQUEST_NAMES, o.name) || has_tag(o, "Friends: Incoming Request");
}

bool is_chat_space_guide(const EditorObject& o) { return name_in(CHAT_SPACE_GUIDE_NAMES, o.name); }

// The space guide is left out even when it carries one of the friends or chat tags.
bool is_friends_or_chat_ui_object(const EditorObject& o) {
  return !is_chat_space_guide(o) && any_tag_in(o, FRIENDS_CHAT_CONDITION_TAGS);
}

bool is_friends_chat_toggle_object(const EditorObject& o) { return name_in(FRIENDS_CHAT_TOGGLE_NAMES, o.name); }

// Higher tiers sort later. The order of the tests matters: "Purchase Complete" also starts with
// "Purchase", so tier 2 must be tried before tier 1 or it would never be reached for that name.
int purchase_stack_tier(const EditorObject& o) {
  if (is_change_password_ui_object(o)) return 4;
  const std::string_view m = modal_condition_name(o);
  if (m.starts_with("Add Payment Method") || m.starts_with("Edit Payment Method")) return 3;
  if (m == "Purchase Complete" || (m.starts_with("Purchase") && m.ends_with("Complete"))) return 2;
  if (m.starts_with("Payment Methods") || m.starts_with("Purchase")) return 1;
  return 0;
}

// Sorts the objects by ascending tier. The caller lends `keys` as scratch space, and each entry is
// swapped in step with its object so the two lists stay aligned.
void sort_by_purchase_tier(std::vector<EditorObject*>& objects, std::vector<std::pair<int, std::size_t>>& keys) {
  keys.clear();
  for (std::size_t i = 0; i < objects.size(); ++i) keys.emplace_back(purchase_stack_tier(*objects[i]), i);
  // Stable insertion sort on (tier, position): few objects, and no buffer to allocate per frame.
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // The strict comparison keeps equal tiers in their original order. Objects A, B, C with tiers
    // 2, 1, 1 become B, A, C and then B, C, A; B and C are not swapped because 1 < 1 is false.
    for (std::size_t j = i; j > 0 && keys[j].first < keys[j - 1].first; --j) {
      std::swap(keys[j], keys[j - 1]);
      std::swap(objects[j], objects[j - 1]);
    }
  }
}

Aabb obj_aabb(const EditorObject& o) {
  double w, h;
  if (o.kind == model::KIND_RECTANGLE) {
    w = o.rect_w;
    h = o.rect_h;
  } else {
    // A zero text box size means unset, so the rectangle size stands in, separately for width and
    // height.
    w = o.box_width != 0 ? o.box_width : o.rect_w;
    h = o.box_height != 0 ? o.box_height : o.rect_h;
  }
  // An object without a usable size still gets a box: at (100, 50) with no size it spans 60 to 140
  // across and 35 to 65 down.
  if (w < 1) w = 80;
  if (h < 1) h = 30;
  return {o.x - w / 2, o.y - h / 2, o.x + w / 2, o.y + h / 2};
}

// The box an object hides others with. The scene's own measurement is preferred, and the stored
// sizes serve only when that throws. Unlike obj_aabb(), this fallback invents no default size:
// below 1 in either direction the object covers nothing.
std::optional<Aabb> cover_aabb(EditorObject& o) {
  if (o.kind == model::KIND_LINE) return std::nullopt;
  try {
    return scene::object_aabb(o);
  } catch (...) {
  }
  double w, h;
  if (o.kind == model::KIND_LIST) {
    w = o.list_w != 0 ? o.list_w : o.rect_w;
    h = o.list_h != 0 ? o.list_h : o.rect_h;
  } else if (o.kind == model::KIND_RECTANGLE) {
    w = o.rect_w;
    h = o.rect_h;
  } else {
    w = o.box_width != 0 ? o.box_width : o.rect_w;
    h = o.box_height != 0 ? o.box_height : o.rect_h;
  }
  if (w < 1 || h < 1) return std::nullopt;
  return Aabb{o.x - w / 2, o.y - h / 2, o.x + w / 2, o.y + h / 2};
}

bool aabb_overlap(const Aabb& a, const Aabb& b) {
  // Touching edges do not overlap: a box ending at x = 10 and one starting at 10 compare 10 > 10,
  // which is false.
  return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

bool purchase_overlay_active(PlayProject& project) {
  if (!project.model) return false;
  try {
    return any_active_prefix(*project.model);
  } catch (...) {
    return false;
  }
}

bool change_password_overlay_active(PlayProject& project) {
  EditorModel& m = *project.model;
  if (m.at_forest_root()) return false;
  for (const auto& c : m.current().conditions) {
    // Matches whole condition names, where the purchase test above matches prefixes.
    if (c.active && name_in(CHANGE_PASSWORD_CONDITION_TAGS, c.name)) return true;
  }
  return false;
}

bool friends_chat_covers_point(PlayProject& project, double sx, double sy) {
  if (!project.model) return false;
  try {
    for (EditorObject* o : visible(project)) {
      // Despite its name, `transparency` is compared as an opacity: at or below the minimum the
      // object is too faint to cover anything.
      if (!is_friends_or_chat_ui_object(*o) || o->transparency <= MIN_OPACITY) continue;
      auto box = cover_aabb(*o);
      if (!box) continue;
      // Corners may come in either order, so they are sorted before the test. Points exactly on an
      // edge count as covered.
      const double x0 = std::min(box->x0, box->x1), x1 = std::max(box->x0, box->x1);
      const double y0 = std::min(box->y0, box->y1), y1 = std::max(box->y0, box->y1);
      if (sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1) return true;
    }
  } catch (...) {
    return false;
  }
  return false;
}

void friends_chat_cover_boxes(PlayProject& project, std::vector<Aabb>& out) {
  out.clear();
  if (!project.model) return;
  try {
    for (EditorObject* o : visible(project)) {
      if (!is_friends_or_chat_ui_object(*o) || o->transparency <= MIN_OPACITY) continue;
      if (auto box = cover_aabb(*o)) out.push_back(*box);
    }
  } catch (...) {
    // A failure midway drops the boxes already gathered, so callers see no covers rather than a
    // partial list.
    out.clear();
  }
}

// Only text boxes are hidden this way, and a partial overlap with one cover hides the whole text.
// Its box comes from obj_aabb(), so unsized text is tested at the default size.
bool hidden_by_cover_boxes(const EditorObject& o, const std::vector<Aabb>& covers) {
  if (o.kind != model::KIND_TEXTBOX) return false;
  const Aabb box = obj_aabb(o);
  for (const auto& c : covers) {
    if (aabb_overlap(box, c)) return true;
  }
  return false;
}

}  // namespace morlo::runtime
