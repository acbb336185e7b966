// designer/interaction/router_branches.h — the branches of the press router, one per region of the
// editor window, and the small rules they share. Only the router and its tests include this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "designer/actions/list_clicks.h"
#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/hitboxes.h"

namespace morlo::interaction::detail {

using actions::approx_caret_at;

using actions::EditorModel;
using actions::EditorObject;
using actions::Session;
using model::EditorSettings;
using sprites::HitBox;
using sprites::HitList;

// Everything a branch may need of one press.
struct Press {
  EditorModel& model;
  EditorSettings& settings;
  Session& session;
  const HitList& hits;
  const HitBox& hit;
  double mx = 0.0;
  double my = 0.0;
  int mods = 0;
};

// Commits the open inline edit, when there is one.
void commit_open_edit(Press& p);

// An index read from an id: whole decimal text whose value lies within int, checked as a double
// before it becomes an integer, so a huge or fractional id never wraps into a valid index.
std::optional<int> id_index(std::string_view id);
// The same, also held to [0, size).
std::optional<int> id_index_below(std::string_view id, size_t size);

// "(r, g, b)", as console lines show a 0..255 colour.
std::string rgb_text(const scene::Rgb255& rgb);

// Each returns whether the press was taken; `handled` is false when the kind is none of the
// branch's, so the chain goes on.
struct Outcome {
  bool handled = false;
  bool result = false;
};
inline Outcome taken(bool result = true) { return {true, result}; }
inline Outcome not_mine() { return {}; }

// The "Store as Background" button, which the RGB Values dialog and the top bar share.
void store_background_press(Press& p);

Outcome route_modal(Press& p);
Outcome route_top(Press& p);
Outcome route_strip(Press& p);
Outcome route_scene(Press& p);
Outcome route_selected(Press& p);

}  // namespace morlo::interaction::detail
