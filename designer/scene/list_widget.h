// designer/scene/list_widget.h — drawing one list object as a panel: title band with its text and
// optional square button, the friends-search toolbar, the column header band, zebra body rows with
// their fitted cell text, dividers, the outer border, a status line above the panel and a scroll bar.
//
// Every size comes from list_metrics, so the panel drawn here is the one that layout, bounds and hit
// tests use. Drawing normalises the object in place (colour slots, friend codes, the size that
// list_metrics writes back) and clamps a `list_scroll` that points past the last page.
#pragma once

#include <optional>

#include "designer/model/editor_model.h"
#include "designer/model/records.h"
#include "designer/scene/list_layout.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorObject;

// Lists at or below this opacity are not drawn (the panel has no transparency of its own).
inline constexpr double LIST_MIN_OPACITY = 0.001;
// A friend picked or selected in a friends-search list: a clear tint of the client's green, which no
// zebra colour is, so a pick shows at a glance.
inline constexpr Rgb FRIEND_PICKED_RGB = {0.16, 0.42, 0.27};

struct ListDrawOptions {
  // The monotonic time in seconds that the query caret blinks by; absent: the steady clock.
  std::optional<double> now_seconds = std::nullopt;
  // Whether the focused query shows its caret this frame; absent: it blinks by the clock above.
  // The client gives its own blink phase (friends_search_caret_on).
  std::optional<bool> caret_on = std::nullopt;
};

void draw_list(engine::DrawApi& renderer, EditorObject& o, const ListDrawOptions& options = {});

// True when the model is not at the forest root and one of its visible objects is a friends-search
// list whose query field has the keyboard; false for null and on any failure.
bool friends_search_query_focused(model::EditorModel* model);

// The client's blink phase of the query caret, which the client hands to draw_list as caret_on.
void set_friends_search_caret_on(bool visible);
bool friends_search_caret_on();

}  // namespace morlo::scene
